#include "main/FirmwareFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "firmware-crypto/HcxFile.h"
#include "main/FirmwareFileError.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/LocalTime.h"

namespace rq {

namespace {

// Terminal texts of the reader.
constexpr const char* ReadingFileText = "\n\rReading file...";
constexpr const char* UnexpectedCharacterText = "\r\nUnexpected character (%c) in line %lld - Abort!\r\n";
constexpr const char* ChecksumErrorText = "\r\n Checksum error in line %lld - FEHLER!";
constexpr const char* UnknownRecordText = "\n\rUnknown record type %d in line %lld ignored.\n\r";
constexpr const char* DecodingFailedText = "Fehler bei Dekodierung!";
// A record line too short for its fields, a record outside the image, an .rqx file with too many values.
constexpr const char* IncompleteRecordText = "\r\nIncomplete record in line %lld - Abort!\r\n";
constexpr const char* OutsideImageText = "\r\nAddress out of range in line %lld - Abort!\r\n";
constexpr const char* TooManyValuesText = "\r\nToo many values in line %lld - Abort!\r\n";

constexpr std::size_t FormatBufferSize = 250;

template <typename... Args> std::string Format(const char* format, Args... args)
{
    char buffer[FormatBufferSize];
    int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n < 0)
        return {};
    return std::string(buffer, std::min<std::size_t>(std::size_t(n), sizeof buffer - 1));
}

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// One pair of hex digits as the record format reads it: '0'..'9' are code - 48, every other character
// code - 55, in 8-bit arithmetic. Only upper-case digits give right values; the checksum catches the rest.
inline std::uint8_t Pair(const char* p)
{
    auto d = [](char c) {
        const unsigned u = static_cast<unsigned char>(c);
        return u >= '0' && u <= '9' ? u - 48u : u - 55u;
    };
    return static_cast<std::uint8_t>(16u * d(p[0]) + d(p[1]));
}

inline int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::filesystem::path PathFromUtf8(const std::string& path)
{
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
}

[[noreturn]] void ThrowFileError(const std::string& path, const std::string& reason)
{
    throw FirmwareFileError("Cannot open file \"" + Cp1252FromUtf8(path) + "\". " + Cp1252FromUtf8(reason), path);
}

std::tm LocalTime(std::filesystem::file_time_type time)
{
    const auto sys = std::chrono::file_clock::to_sys(time);
    const std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
    return LocalTimeOf(t);
}

constexpr const char* FileTooLargeText = "\r\nFile too large (more than %llu bytes) - Abort!\r\n";

// The file's bytes; nothing (after a message) for a file too large to hold any image.
std::optional<std::string> LoadFile(const std::filesystem::path& file, const std::string& path,
                                    TerminalOut& terminal)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        ThrowFileError(path, ec ? ec.message() : "Not a regular file.");
    ReadFailure failure = ReadFailure::None;
    std::optional<std::string> text = ReadWholeFile(file, MaxFirmwareFileBytes, &failure);
    switch (failure) {
    case ReadFailure::None: break;
    case ReadFailure::TooLarge:
        terminal.put(Format(FileTooLargeText, static_cast<unsigned long long>(MaxFirmwareFileBytes)), InfoColour);
        return std::nullopt;
    case ReadFailure::CannotOpen:
        ThrowFileError(path, std::make_error_code(std::errc::permission_denied).message());
    case ReadFailure::ReadError:
        ThrowFileError(path, std::make_error_code(std::errc::io_error).message());
    }
    return text;
}

}  // namespace

std::string FormatFileTime(const std::tm& local)
{
    // The platform's "c" format of a German desktop: short date "dd.mm.yyyy", long time "hh:mm:ss".
    return Format("%02d.%02d.%04d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour,
                  local.tm_min, local.tm_sec);
}

bool ReadIntelHexRecords(std::string_view text, FirmwareImageState& state, TerminalOut& terminal)
{
    constexpr std::size_t imageSize = FirmwareImageState::FirmwareImageSize;
    const char* const begin = text.data();
    const std::size_t size = text.size();
    std::uint32_t base = 0;
    long long lineNumber = 0;
    std::size_t pos = 0;
    // Lines end at CR LF, LF or CR; the empty rest after a final line break is no line.
    while (pos < size) {
        std::size_t end = pos;
        while (end < size && begin[end] != '\n' && begin[end] != '\r')
            ++end;
        const char* const line = begin + pos;
        const std::size_t length = end - pos;
        pos = end;
        if (pos < size)
            pos += (begin[pos] == '\r' && pos + 1 < size && begin[pos + 1] == '\n') ? 2 : 1;
        ++lineNumber;

        if (length == 0 || line[0] != ':') {
            std::string message = Format(UnexpectedCharacterText, length == 0 ? '\0' : line[0], lineNumber);
            if (length == 0) // an empty line shows no character between the brackets
                message.erase(message.find('\0'), 1);
            terminal.put(message, InfoColour);
            return false;
        }
        // Count, address and type: characters 2 to 9. A line too short for its fields ends the read
        // instead of reading past its end.
        if (length < 9) {
            terminal.put(Format(IncompleteRecordText, lineNumber), InfoColour);
            return false;
        }
        const std::uint8_t count = Pair(line + 1);
        const std::uint8_t addressHigh = Pair(line + 3);
        const std::uint8_t addressLow = Pair(line + 5);
        const std::uint8_t type = Pair(line + 7);
        std::uint8_t sum = static_cast<std::uint8_t>(count + addressHigh + addressLow + type);
        std::size_t checksumAt = 0;
        switch (type) {
        case 0x00: {
            checksumAt = 9 + 2 * std::size_t(count);
            if (length < checksumAt + 2) {
                terminal.put(Format(IncompleteRecordText, lineNumber), InfoColour);
                return false;
            }
            const std::size_t index = std::size_t(base) + addressHigh * 256u + addressLow;
            // A record that would reach past the image is refused whole, before any byte of it is written;
            // so ProgramSize never exceeds the image and the writer never reads beyond it.
            if (index + count > imageSize) {
                terminal.put(Format(OutsideImageText, lineNumber), InfoColour);
                return false;
            }
            // The bytes reach the image, and ProgramSize covers them, before the checksum is tested; after a
            // checksum error both describe what was read up to and including the failing record.
            std::uint8_t* out = state.FirmwareImage.data() + index;
            for (std::size_t k = 0; k < count; ++k) {
                const std::uint8_t b = Pair(line + 9 + 2 * k);
                out[k] = b;
                sum = static_cast<std::uint8_t>(sum + b);
            }
            state.ProgramSize = std::max(state.ProgramSize, static_cast<std::uint32_t>(index + count));
            break;
        }
        case 0x01: // end of file: only checked; the lines after it are read as well
            checksumAt = 9;
            if (length < checksumAt + 2) {
                terminal.put(Format(IncompleteRecordText, lineNumber), InfoColour);
                return false;
            }
            break;
        case 0x02: { // extended segment address; its two bytes are found without the count field
            checksumAt = 13;
            if (length < checksumAt + 2) {
                terminal.put(Format(IncompleteRecordText, lineNumber), InfoColour);
                return false;
            }
            const std::uint8_t high = Pair(line + 9), low = Pair(line + 11);
            sum = static_cast<std::uint8_t>(sum + high + low);
            base = (std::uint32_t(high) * 256u + low) * 16u;
            break;
        }
        default:
            terminal.write(Format(UnknownRecordText, int(type), lineNumber));
            continue;
        }
        sum = static_cast<std::uint8_t>(sum + Pair(line + checksumAt));
        if (sum != 0) {
            terminal.put(Format(ChecksumErrorText, lineNumber), InfoColour);
            return false;
        }
    }
    return true;
}

bool ReadRqxValues(std::string_view text, FirmwareImageState& state, TerminalOut& terminal)
{
    constexpr std::size_t imageSize = FirmwareImageState::FirmwareImageSize;
    const std::size_t size = text.size();
    std::size_t pos = 0;
    std::size_t count = 0;
    long long lineNumber = 1;
    bool ok = true;
    for (;;) {
        // White space before a value: blank, tab, CR, LF, vertical tab, form feed. Lines are counted for
        // the message only (CR LF, LF or CR ends one).
        while (pos < size) {
            const char c = text[pos];
            if (c == '\n' || (c == '\r' && (pos + 1 >= size || text[pos + 1] != '\n')))
                ++lineNumber;
            else if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f')
                break;
            ++pos;
        }
        if (pos >= size)
            break;
        int value = HexDigit(text[pos]);
        if (value < 0)
            break; // the first thing that is no number ends the values
        ++pos;
        if (pos < size && HexDigit(text[pos]) >= 0)
            value = value * 16 + HexDigit(text[pos++]);
        // A value beyond the image ends the read with a message; the image holds the first 563,200 values.
        if (count >= imageSize) {
            terminal.put(Format(TooManyValuesText, lineNumber), InfoColour);
            ok = false;
            break;
        }
        state.FirmwareImage[count++] = static_cast<std::uint8_t>(value);
    }
    state.ProgramSize = static_cast<std::uint32_t>(count);
    return ok;
}

bool ReadFirmwareText(std::string_view path, std::string_view fileText, FirmwareImageState& state,
                      TerminalOut& terminal, bool portOpen, const HcxKeys& keys)
{
    state.ProgramSize = 0;
    if (Contains(path, ".rqx") || Contains(path, ".RQX"))
        return ReadRqxValues(fileText, state, terminal); // no "OK" on this path

    // A plain file's text is taken whole, NUL bytes included (they fail as characters of a record); only a
    // deciphered text ends at its first NUL.
    std::string decoded;
    std::string_view hexText = fileText;
    if (Contains(path, ".hcx") || Contains(path, ".HCX")) {
        try {
            decoded = DecodeHcxText(fileText, keys);
        } catch (const std::exception&) {
            // A character outside the Base64 table, a group of four '=', a missing key, no memory.
            terminal.put(DecodingFailedText, InfoColour);
            return false;
        }
        hexText = decoded;
    }
    if (!ReadIntelHexRecords(hexText, state, terminal))
        return false;
    if (portOpen)
        terminal.put("OK", OkColour);
    return true;
}

bool ReadFirmwareFile(const std::string& path, FirmwareImageState& state, TerminalOut& terminal, bool portOpen,
                      const HcxKeys& keys)
{
    const std::filesystem::path file = PathFromUtf8(path);
    terminal.put("\n\r", InfoColour);
    terminal.put(Cp1252FromUtf8(path), InfoColour);
    terminal.put("\n\r", InfoColour);
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(file, ec);
    if (ec)
        ThrowFileError(path, ec.message());
    terminal.put(FormatFileTime(LocalTime(written)), InfoColour);
    terminal.put(ReadingFileText, InfoColour);
    state.ProgramSize = 0;
    const std::optional<std::string> text = LoadFile(file, path, terminal);
    if (!text)
        return false;
    return ReadFirmwareText(path, *text, state, terminal, portOpen, keys);
}

}  // namespace rq
