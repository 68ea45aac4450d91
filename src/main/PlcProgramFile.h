// PLC program files (.vts): data lines, header limits, and the conversion into the program image.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rq {

inline constexpr std::size_t PlcImageSize = 8192;        // the image area at the start of FrameTxBuffer
inline constexpr std::uint32_t PlcBufferLimit = 256;     // largest buffer size of the header
inline constexpr std::uint32_t PlcSignalByteLimit = 128; // largest signal byte count of the header
inline constexpr std::uint8_t PlcImageMarker = 0xAA;
inline constexpr std::size_t PlcImageHeaderSize = 6; // marker, checksum low, checksum high, three 0xFF
// Largest program file read: far above any program that fits the 8 KB image (comments included), so a
// huge file is refused unread.
inline constexpr std::uintmax_t PlcProgramFileLimit = 4u * 1024u * 1024u;

// The text of the box that refuses a file over PlcProgramFileLimit; it names the limit and the file.
std::string PlcProgramTooLargeText(std::string_view shownPath);

// The loaded file: Memo1 every line as read, Memo2 the data lines only, in file order.
struct PlcProgramFile {
    std::vector<std::string> Memo1;
    std::vector<std::string> Memo2;
    std::vector<std::size_t> Memo2Lines;  // the file line (from 1) of each line of Memo2
};

// Splits the file's bytes into lines (CR LF, LF or a lone CR end a line) and keeps the data lines:
// every line that is neither empty nor begins with ';'.
PlcProgramFile ReadPlcProgramText(std::string_view fileBytes);

// True for a line that enters Memo2.
bool IsPlcDataLine(std::string_view line);

// The words of a data line: separated by runs of ':'; colons at the start or end of the line separate
// nothing, so no empty words arise.
std::vector<std::string_view> SplitPlcWords(std::string_view line);

// A hexadecimal word ("$" in front allowed, digits in either case, nothing else, no blanks) that fits
// 32 bits (leading zeros do not count); nullopt for any other word.
std::optional<std::uint32_t> ParsePlcHex(std::string_view word);

// The header's three values; arithmetic on them never wraps (64-bit), so a huge value cannot pass a limit.
struct PlcHeader {
    std::uint32_t bufferSize = 0;
    std::uint32_t oneBitSignals = 0;
    std::uint32_t twoByteSignals = 0;

    std::uint64_t signalBytes() const
    {
        return oneBitSignals / 8u + 1u + 2u * static_cast<std::uint64_t>(twoByteSignals);
    }
};

// The header from the first data line; missing words and words that are not numbers give 0, a number
// too large for 32 bits gives 0xFFFFFFFF (so it fails the limits instead of passing as 0).
PlcHeader ReadPlcHeader(const std::vector<std::string>& dataLines);

// The display code of one text character (ä ö ü ß ° in the Voltrino display's codes).
std::uint8_t PlcTextByte(std::uint8_t pcChar);

// Builds the image from the data lines into image (at least PlcImageSize bytes are used) and returns n,
// the image length: data-line bytes + 6. Bytes past PlcImageSize are counted in n but never stored, so
// an oversized program is reported by the size test, not written over the buffer's end.
// pumpAndCheckTerminating runs after each join of a text word; when it returns true the build ends with 0.
std::uint32_t BuildPlcImage(const std::vector<std::string>& dataLines, std::span<std::uint8_t> image,
                            const std::function<bool()>& pumpAndCheckTerminating = {});
// The same; overflowLine receives the index in dataLines of the first line whose bytes pass the
// PlcImageSize area, nothing when the image fits it.
std::uint32_t BuildPlcImage(const std::vector<std::string>& dataLines, std::span<std::uint8_t> image,
                            const std::function<bool()>& pumpAndCheckTerminating,
                            std::optional<std::size_t>& overflowLine);

// PlcMemorySize is held within 10..8,192: below 10 the usable space (size - 10) would wrap to 4 GB and
// let any program pass; above 8,192 the checksum would read past the image area.
std::uint32_t ClampPlcMemorySize(std::uint32_t plcMemorySize);

// 16-bit sum of image bytes 3 .. PlcMemorySize - 1 (clamped as above).
std::uint16_t PlcChecksum(std::span<const std::uint8_t> image, std::uint32_t plcMemorySize);

} // namespace rq
