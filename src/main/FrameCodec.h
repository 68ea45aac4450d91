// SerialFrame codec: "#", address character, command letter, 6-bit payload groups, 12-bit checksum, CR.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace rq {

inline constexpr std::size_t FrameTxBufferSize = 8202;  // the writer's buffer (FrameTxBuffer)
inline constexpr std::size_t FramePayloadSize = 2048;   // the reader's buffer (FramePayload)
inline constexpr std::size_t MaxFrameText = 200;        // longest received text between "#" and CR
inline constexpr std::uint8_t FrameCharBase = 61;       // "=": every group and checksum character is 6 bits + 61
inline constexpr std::uint8_t FrameStart = '#';
inline constexpr std::uint8_t FrameEnd = 0x0D;
inline constexpr std::uint8_t FrameAddressBase = 'a';

// Payload groups of a request of length bytes (whole 3-byte groups).
constexpr std::size_t FrameGroupCount(std::size_t length) { return (length + 2) / 3; }
// Bytes on the wire of a request of length payload bytes: 6 + 4G.
constexpr std::size_t FrameSize(std::size_t length) { return 6 + 4 * FrameGroupCount(length); }
// Largest payload whose frame fits FrameTxBuffer (2,049 groups).
inline constexpr std::size_t MaxFramePayloadLength = (FrameTxBufferSize - 6) / 4 * 3;

// Three bytes into four characters, most significant bits first.
void EncodeFrameGroup(const std::uint8_t* in, std::uint8_t* out);

// Writes "#", "a" + address, the command and the groups of data[0 .. 3G - 1] into out (the bytes
// after length complete the last group and are read from data). Returns n = 3 + 4G, or 0 when
// the frame would not fit out (nothing written then).
std::size_t BuildFrameBody(std::uint8_t command, std::uint8_t address, std::size_t length, const std::uint8_t* data,
                           std::span<std::uint8_t> out);

// Appends the two checksum characters of frame[0 .. count - 1] (unsigned byte sum modulo 4096)
// and the CR. Returns count + 3, or 0 when they would not fit (nothing written then).
std::size_t AppendFrameChecksum(std::span<std::uint8_t> frame, std::size_t count);

// BuildFrameBody and AppendFrameChecksum in one: the whole frame, its size, or 0 when it does not fit.
std::size_t EncodeFrame(std::uint8_t command, std::uint8_t address, std::size_t length, const std::uint8_t* data,
                        std::span<std::uint8_t> out);

// True when the received text (without "#" and CR) is 2..200 characters long and its last two
// characters are the checksum of "#" and the others, the others summed as signed bytes.
bool CheckFrameChecksum(std::string_view text);

// Decodes the group at the 1-based character position of text into out[offset .. offset + 2].
// Characters outside "=".."|" are decoded by the modulo rules, never rejected. Returns false and
// writes nothing when the group or the three bytes lie outside text or out.
bool DecodeFrameGroup(std::string_view text, std::size_t position, std::span<std::uint8_t> out, std::size_t offset);

// Decodes every whole group of text ((L - 2) / 4 of them, from position 3) into out from offset 0;
// out's other bytes keep their values. Groups that would not fit out are left out. Returns the
// number of bytes written (3 per group).
std::size_t DecodeFramePayload(std::string_view text, std::span<std::uint8_t> out);

}  // namespace rq
