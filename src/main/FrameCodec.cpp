/*
 * Converts between raw bytes and serial frames in which three bytes travel as four characters of
 * six bits each, closed by a two-character checksum. EncodeFrame chains BuildFrameBody and
 * AppendFrameChecksum, passing the body's length on as the place where the checksum goes. The
 * receiving functions take the text without its start and end characters. Decoding does not test
 * the checksum, so CheckFrameChecksum has to be called separately. No state is kept between calls.
 */
#include "main/FrameCodec.h"

namespace rq {

namespace {

constexpr unsigned ChecksumModulus = 4096;

// The sum must be below 4096 so that each half fits six bits: 1000 splits into 15 and 40, sent as
// 76 and 101.
void PutChecksum(std::uint8_t* at, unsigned sum)
{
    at[0] = static_cast<std::uint8_t>((sum >> 6) + FrameCharBase);
    at[1] = static_cast<std::uint8_t>((sum & 0x3F) + FrameCharBase);
}

}  // namespace

// The 24 bits are cut into six-bit digits, high bits first: 0x12 0x34 0x56 gives 4, 35, 17, 22,
// sent as 65, 96, 78, 83.
void EncodeFrameGroup(const std::uint8_t* in, std::uint8_t* out)
{
    const std::uint8_t b0 = in[0], b1 = in[1], b2 = in[2];
    out[0] = static_cast<std::uint8_t>((b0 >> 2) + FrameCharBase);
    out[1] = static_cast<std::uint8_t>((((b0 & 0x03) << 4) | (b1 >> 4)) + FrameCharBase);
    out[2] = static_cast<std::uint8_t>((((b1 & 0x0F) << 2) | (b2 >> 6)) + FrameCharBase);
    out[3] = static_cast<std::uint8_t>((b2 & 0x3F) + FrameCharBase);
}

std::size_t BuildFrameBody(std::uint8_t command, std::uint8_t address, std::size_t length, const std::uint8_t* data,
                           std::span<std::uint8_t> out)
{
    const std::size_t groups = FrameGroupCount(length);
    const std::size_t n = 3 + 4 * groups;
    if (length > MaxFramePayloadLength || n > out.size())
        return 0;
    out[0] = FrameStart;
    out[1] = static_cast<std::uint8_t>(FrameAddressBase + address);
    out[2] = command;
    // Each group reads three whole bytes, so data must hold 3 * groups bytes even when length is
    // smaller.
    for (std::size_t g = 0; g < groups; ++g)
        EncodeFrameGroup(data + 3 * g, out.data() + 3 + 4 * g);
    return n;
}

std::size_t AppendFrameChecksum(std::span<std::uint8_t> frame, std::size_t count)
{
    // Comparing the room left, rather than count + 3, cannot wrap for a huge count.
    if (count > frame.size() || frame.size() - count < 3)
        return 0;
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += frame[i];
    PutChecksum(frame.data() + count, sum % ChecksumModulus);
    frame[count + 2] = FrameEnd;
    return count + 3;
}

std::size_t EncodeFrame(std::uint8_t command, std::uint8_t address, std::size_t length, const std::uint8_t* data,
                        std::span<std::uint8_t> out)
{
    const std::size_t n = BuildFrameBody(command, address, length, data, out);
    return n == 0 ? 0 : AppendFrameChecksum(out, n);
}

bool CheckFrameChecksum(std::string_view text)
{
    const std::size_t L = text.size();
    if (L > MaxFrameText || L < 2)
        return false;
    // The reader sums signed bytes; for 7-bit text this is the writer's sum.
    int sum = FrameStart;
    for (std::size_t i = 0; i + 2 < L; ++i)
        sum += static_cast<signed char>(text[i]);
    // Mathematical modulo, so a negative sum still gives 0..4095 (and characters of 61..124).
    const unsigned s = static_cast<unsigned>(((sum % 4096) + 4096) % 4096);
    std::uint8_t expected[2];
    PutChecksum(expected, s);
    // A checksum character of 0x80 or above never equals 61..124.
    return static_cast<std::uint8_t>(text[L - 2]) == expected[0] &&
           static_cast<std::uint8_t>(text[L - 1]) == expected[1];
}

bool DecodeFrameGroup(std::string_view text, std::size_t position, std::span<std::uint8_t> out, std::size_t offset)
{
    // position counts from 1, so the group's last character has index position + 2 and must lie
    // inside the text.
    if (position < 1 || position + 3 > text.size() || offset > out.size() || out.size() - offset < 3)
        return false;
    const std::uint8_t* c = reinterpret_cast<const std::uint8_t*>(text.data()) + (position - 1);
    const std::uint8_t d0 = static_cast<std::uint8_t>(c[0] - FrameCharBase);
    const std::uint8_t d1 = static_cast<std::uint8_t>(c[1] - FrameCharBase);
    const std::uint8_t d2 = static_cast<std::uint8_t>(c[2] - FrameCharBase);
    const std::uint8_t d3 = static_cast<std::uint8_t>(c[3] - FrameCharBase);
    // Reverses EncodeFrameGroup: digits 4, 35, 17, 22 give back 0x12 0x34 0x56.
    out[offset] = static_cast<std::uint8_t>((d0 << 2) | (d1 >> 4));
    out[offset + 1] = static_cast<std::uint8_t>(((d1 & 0x0F) << 4) | (d2 >> 2));
    out[offset + 2] = static_cast<std::uint8_t>(((d2 & 0x03) << 6) | d3);
    return true;
}

std::size_t DecodeFramePayload(std::string_view text, std::span<std::uint8_t> out)
{
    // Address and command precede the groups, hence the 2; the division drops the two checksum
    // characters, so 8 characters give (8 - 2) / 4 = 1 group.
    const std::size_t groups = text.size() < 6 ? 0 : (text.size() - 2) / 4;
    std::size_t written = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        if (!DecodeFrameGroup(text, 3 + 4 * g, out, 3 * g))
            break;
        written += 3;
    }
    // A multiple of three, since the frame carries no payload length; it is smaller than the
    // text's groups when out fills up first.
    return written;
}

}  // namespace rq
