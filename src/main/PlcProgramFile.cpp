#include "main/PlcProgramFile.h"

#include <algorithm>

namespace rq {

namespace {

constexpr char PlcQuote = '"';
constexpr char PlcSeparator = ':';
constexpr char PlcComment = ';';

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string PlcProgramTooLargeText(std::string_view shownPath)
{
    return "SPS-Datei zu gro\xDF (max. " + std::to_string(PlcProgramFileLimit / (1024u * 1024u)) +
           " MB): " + std::string(shownPath);
}

bool IsPlcDataLine(std::string_view line)
{
    return !line.empty() && line.front() != PlcComment;
}

PlcProgramFile ReadPlcProgramText(std::string_view fileBytes)
{
    PlcProgramFile file;
    std::size_t start = 0;
    while (start < fileBytes.size()) {
        std::size_t end = start;
        while (end < fileBytes.size() && fileBytes[end] != '\r' && fileBytes[end] != '\n')
            ++end;
        file.Memo1.emplace_back(fileBytes.substr(start, end - start));
        if (end < fileBytes.size() && fileBytes[end] == '\r' && end + 1 < fileBytes.size() &&
            fileBytes[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    for (std::size_t i = 0; i < file.Memo1.size(); ++i)
        if (IsPlcDataLine(file.Memo1[i])) {
            file.Memo2.push_back(file.Memo1[i]);
            file.Memo2Lines.push_back(i + 1);
        }
    return file;
}

// The words are views into line and stay valid only as long as its characters do. "::10:20:" gives
// "10" and "20".
std::vector<std::string_view> SplitPlcWords(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == PlcSeparator)
            ++i;
        const std::size_t begin = i;
        while (i < line.size() && line[i] != PlcSeparator)
            ++i;
        if (i > begin)
            words.push_back(line.substr(begin, i - begin));
    }
    return words;
}

std::optional<std::uint32_t> ParsePlcHex(std::string_view word)
{
    if (!word.empty() && word.front() == '$')
        word.remove_prefix(1);
    if (word.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : word) {
        const int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16u + static_cast<unsigned>(d);
        // The test runs after each digit, so value is at most 0xFFFFFFFF before the next
        // multiplication and the 64-bit sum cannot wrap, however long the word is.
        if (value > 0xFFFFFFFFu)
            return std::nullopt; // does not fit 32 bits: not such a number
    }
    return static_cast<std::uint32_t>(value);
}

PlcHeader ReadPlcHeader(const std::vector<std::string>& dataLines)
{
    PlcHeader header;
    if (dataLines.empty())
        return header;
    // With "$40:10:4" the header becomes 64, 16 and 4, and signalBytes gives 16 / 8 + 1 + 2 * 4 =
    // 11.
    const auto words = SplitPlcWords(dataLines.front());
    auto value = [&](std::size_t index) -> std::uint32_t {
        if (index >= words.size())
            return 0;
        const auto word = words[index];
        if (const auto v = ParsePlcHex(word))
            return *v;
        // A well-formed hexadecimal word that only overflows counts as the largest value.
        std::string_view digits = word;
        if (!digits.empty() && digits.front() == '$')
            digits.remove_prefix(1);
        const bool allHex =
            !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return HexDigit(c) >= 0; });
        return allHex ? 0xFFFFFFFFu : 0u;
    };
    header.bufferSize = value(0);
    header.oneBitSignals = value(1);
    header.twoByteSignals = value(2);
    return header;
}

std::uint8_t PlcTextByte(std::uint8_t pcChar)
{
    // Apply this once per byte: 0xB0 becomes 0xDF, and a second pass would turn that into 0xE2.
    switch (pcChar) {
    case 0xE4: // ä
        return 0xE1;
    case 0xF6: // ö
        return 0xEF;
    case 0xFC: // ü
        return 0xF5;
    case 0xDF: // ß
        return 0xE2;
    case 0xB0: // degree sign
        return 0xDF;
    default:
        return pcChar;
    }
}

std::uint32_t BuildPlcImage(const std::vector<std::string>& dataLines, std::span<std::uint8_t> image,
                            const std::function<bool()>& pumpAndCheckTerminating)
{
    std::optional<std::size_t> overflowLine;
    return BuildPlcImage(dataLines, image, pumpAndCheckTerminating, overflowLine);
}

std::uint32_t BuildPlcImage(const std::vector<std::string>& dataLines, std::span<std::uint8_t> image,
                            const std::function<bool()>& pumpAndCheckTerminating,
                            std::optional<std::size_t>& overflowLine)
{
    overflowLine.reset();
    const std::size_t area = std::min(image.size(), PlcImageSize);
    std::fill_n(image.begin(), area, std::uint8_t{0xFF});
    if (area > 0)
        image[0] = PlcImageMarker;
    std::uint32_t next = PlcImageHeaderSize;
    auto store = [&](std::uint8_t byte) {
        if (next < area)
            image[next] = byte;
        ++next; // counted even past the area, so the size test sees the real length
    };
    for (std::size_t l = 0; l < dataLines.size(); ++l) {
        const auto words = SplitPlcWords(dataLines[l]);
        for (std::size_t w = 0; w < words.size(); ++w) {
            if (words[w].front() != PlcQuote) {
                const auto value = ParsePlcHex(words[w]);
                store(value ? static_cast<std::uint8_t>(*value & 0xFFu) : std::uint8_t{0});
                continue;
            }
            std::string text(words[w]);
            // A text without its closing quote ends at the end of its line instead of reading past it.
            while (text.back() != PlcQuote && w + 1 < words.size()) {
                text += PlcSeparator;
                text += words[++w];
                if (pumpAndCheckTerminating && pumpAndCheckTerminating())
                    return 0;
            }
            for (char c : text)
                store(PlcTextByte(static_cast<std::uint8_t>(c)));
        }
        if (next > PlcImageSize && !overflowLine)
            overflowLine = l;
    }
    return next;
}

std::uint32_t ClampPlcMemorySize(std::uint32_t plcMemorySize)
{
    return std::clamp<std::uint32_t>(plcMemorySize, 10u, static_cast<std::uint32_t>(PlcImageSize));
}

std::uint16_t PlcChecksum(std::span<const std::uint8_t> image, std::uint32_t plcMemorySize)
{
    const std::size_t end = std::min<std::size_t>(ClampPlcMemorySize(plcMemorySize), image.size());
    std::uint16_t sum = 0;
    // Bytes 0 to 2 are left out, so storing the sum in bytes 1 and 2 does not change it. For a
    // size of 10 and an image still filled with 0xFF, bytes 3 to 9 add up to 7 * 255 = 0x06F9.
    // Larger sums wrap at 16 bits.
    for (std::size_t i = 3; i < end; ++i)
        sum = static_cast<std::uint16_t>(sum + image[i]);
    return sum;
}

} // namespace rq
