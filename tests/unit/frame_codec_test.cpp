// SerialFrame codec: wire bytes of requests, the reader's checksum rule, group decoding.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "main/FrameCodec.h"
#include "support/FrameTestText.h"

using namespace rq;
using rqtest::WithChecksum;

namespace {

std::vector<std::uint8_t> Encode(char command, std::uint8_t address, const std::vector<std::uint8_t>& data,
                                 unsigned length)
{
    std::vector<std::uint8_t> out(FrameTxBufferSize);
    // The encoder reads whole groups of three, so data must hold length rounded up to a multiple
    // of 3, even where length is 1. A refused frame returns 0 and becomes an empty vector.
    const std::size_t n = EncodeFrame(static_cast<std::uint8_t>(command), address, length, data.data(), out);
    out.resize(n);
    return out;
}

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The text the reader gets: without "#" and CR.
std::string TextOf(const std::vector<std::uint8_t>& frame) { return std::string(frame.begin() + 1, frame.end() - 1); }

}  // namespace

TEST(FrameCodec, ExampleFramesEncodeToTheirBytesAndDecodeBack)
{
    struct Case {
        char command;
        std::uint8_t address;
        std::vector<std::uint8_t> payload;  // completed to a whole group by the caller
        unsigned length;
        std::vector<std::uint8_t> wire;
    };
    // For 'v' the sum is 0x23 + 0x61 + 0x76 = 250. Its upper part 250 / 64 = 3 and its lower six
    // bits 58 are each raised by 61, giving 0x40 and 0x77. The payload 01 00 00 splits into the
    // digits 0, 16, 0, 0 and so into 3D 4D 3D 3D.
    const Case cases[] = {
        {'v', 0, {}, 0, {0x23, 0x61, 0x76, 0x40, 0x77, 0x0D}},
        {'R', 0, {}, 0, {0x23, 0x61, 0x52, 0x40, 0x53, 0x0D}},
        {'g', 1, {0x01, 0x00, 0x00}, 1, {0x23, 0x62, 0x67, 0x3D, 0x4D, 0x3D, 0x3D, 0x44, 0x6D, 0x0D}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const auto wire = Encode(c.command, c.address, c.payload, c.length);
        EXPECT_EQ(wire, c.wire);
        const std::string text = TextOf(wire);
        EXPECT_TRUE(CheckFrameChecksum(text));
        std::array<std::uint8_t, FramePayloadSize> out{};
        // The decoder cannot know the length that was sent: for 'g' it was 1, but a whole group of
        // three bytes comes back.
        EXPECT_EQ(DecodeFramePayload(text, out), c.payload.size());
        EXPECT_TRUE(std::equal(c.payload.begin(), c.payload.end(), out.begin()));
    }
}

TEST(FrameCodec, WholeGroupsCarryTheCallersTrailingBytes)
{
    // The caller's buffer: the bytes after length complete the last group and go out with it.
    const std::vector<std::uint8_t> buffer{0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    // Groups are length / 3 rounded up. The six other characters of a frame are "#", address,
    // command, two for the checksum and CR.
    const std::pair<unsigned, std::size_t> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}};
    for (const auto [length, groups] : cases) {
        SCOPED_TRACE(length);
        const auto wire = Encode('h', 0, buffer, length);
        ASSERT_EQ(wire.size(), 6 + 4 * groups);
        EXPECT_EQ(wire.size(), FrameSize(length));
        // Length 1 therefore sends 10 20 30, and length 4 sends all six bytes.
        const std::vector<std::uint8_t> sent(buffer.begin(), buffer.begin() + 3 * groups);
        EXPECT_EQ(TextOf(wire), WithChecksum(std::string("ah") + rqtest::Groups(sent)));
    }
}

TEST(FrameCodec, AddressCharacterIsLowerAPlusAddress)
{
    const std::pair<std::uint8_t, char> cases[] = {{0, 'a'}, {1, 'b'}, {26, '{'}};
    for (const auto [address, ch] : cases)
        EXPECT_EQ(Encode('g', address, {0, 0, 0}, 1)[1], static_cast<std::uint8_t>(ch));
    // Modulo 256 beyond the used range.
    EXPECT_EQ(Encode('g', 200, {0, 0, 0}, 1)[1], static_cast<std::uint8_t>('a' + 200));
}

TEST(FrameCodec, EveryByteValueSurvivesAGroup)
{
    for (int v = 0; v < 256; ++v) {
        // The three bytes differ for every v, so a mix-up of their places cannot go unnoticed.
        const std::uint8_t in[3] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v),
                                    static_cast<std::uint8_t>(v ^ 0x5A)};
        std::uint8_t chars[4];
        EncodeFrameGroup(in, chars);
        // A digit of 0 to 63 plus 61 lies between '=' and '|', so "#" and CR, which frame the
        // text, never occur inside a group.
        for (const auto c : chars) {
            EXPECT_GE(c, '=');
            EXPECT_LE(c, '|');
        }
        std::array<std::uint8_t, 3> out{};
        ASSERT_TRUE(DecodeFrameGroup(std::string_view(reinterpret_cast<char*>(chars), 4), 1, out, 0));
        EXPECT_EQ(out[0], in[0]);
        EXPECT_EQ(out[1], in[1]);
        EXPECT_EQ(out[2], in[2]);
    }
}

TEST(FrameCodec, ChecksumRuleAcceptsAndRefuses)
{
    // 147 payload bytes: 49 groups, the longest text of 200 characters.
    std::vector<std::uint8_t> longest(147);
    for (std::size_t i = 0; i < longest.size(); ++i)
        longest[i] = static_cast<std::uint8_t>(i * 7);
    const std::string t200 = TextOf(Encode('D', 0, longest, 147));
    ASSERT_EQ(t200.size(), 200u);
    // The old checksum is cut off and a new one made after adding a character, so only the length
    // can be the reason for refusal.
    const std::string t201 = WithChecksum(t200.substr(0, 198) + "=");

    std::string wrong = t200;
    // Moves the last checksum character to a neighbouring valid one, wrapping at the end of the
    // range.
    wrong.back() = wrong.back() == '|' ? '=' : static_cast<char>(wrong.back() + 1);

    // A body character of 0x80 or above counts as its value - 256.
    const std::string highSigned = WithChecksum("aZ\xE4\xE4\xE4\xE4");
    // Each 0xE4 counts 228 here but -28 in the signed sum, a difference of 256. Four of them shift
    // the sum by 1024. Sixteen would shift it by 4096 and make both checksums equal, so their
    // number matters.
    std::string highUnsigned = "aZ\xE4\xE4\xE4\xE4";
    {
        unsigned s = '#';
        for (const char c : highUnsigned)
            s += static_cast<unsigned char>(c);
        s %= 4096;
        highUnsigned += static_cast<char>((s >> 6) + 61);
        highUnsigned += static_cast<char>((s & 0x3F) + 61);
    }

    // Positions 198 and 199 are the two checksum characters. They are compared as full bytes, so a
    // set top bit is not ignored.
    std::string highCheck1 = t200, highCheck2 = t200;
    highCheck1[198] = static_cast<char>(static_cast<unsigned char>(highCheck1[198]) + 0x80);
    highCheck2[199] = static_cast<char>(static_cast<unsigned char>(highCheck2[199]) + 0x80);

    // In the modulo case ten characters of -128 and "#" add up to 35 - 1280 = -1245, which counts
    // as 2851.
    const struct {
        const char* what;
        std::string text;
        bool ok;
    } cases[] = {
        {"200 characters", t200, true},
        {"201 characters with a good checksum", t201, false},
        {"wrong checksum", wrong, false},
        {"empty", "", false},
        {"one character", "=", false},
        {"two characters: checksum of the '#' alone", WithChecksum(""), true},
        {"signed sum of high characters", highSigned, true},
        {"unsigned sum of high characters", highUnsigned, false},
        {"negative signed sum, taken modulo 4096", WithChecksum(std::string(10, '\x80')), true},
        {"first checksum character + 0x80", highCheck1, false},
        {"second checksum character + 0x80", highCheck2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckFrameChecksum(c.text), c.ok) << c.what;
}

TEST(FrameCodec, DecodingUsesTheModuloRulesForAnyCharacter)
{
    std::array<std::uint8_t, 3> out{};
    // A digit is the character minus 61 modulo 256 and is not cut to six bits, so surplus bits
    // reach the neighbouring fields. In the last row 195 * 4 leaves 0C in a byte and 194 / 16 is
    // 0C too; joined by OR they stay 0C, where adding would give 18.
    const struct {
        std::string chars;
        std::array<std::uint8_t, 3> bytes;
    } cases[] = {
        {"====", {0x00, 0x00, 0x00}},
        {"||||", {0xFF, 0xFF, 0xFF}},
        {"<<<<", {0xFF, 0xFF, 0xFF}},  // 60 - 61 = 255
        {"}}}}", {0x04, 0x10, 0x40}},  // 125 - 61 = 64
        {std::string("\x00\xFF\x3D\x3D", 4), {0x0C, 0x20, 0x00}},  // d0 = 195, d1 = 194
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chars);
        ASSERT_TRUE(DecodeFrameGroup(c.chars, 1, out, 0));
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(FrameCodec, DecodeTakesWholeGroupsOnlyAndLeavesTheRestOfTheBuffer)
{
    const struct {
        // The first two characters are skipped, then each full four give three bytes: 9 leaves 7,
        // one group; 10 leaves 8, two groups. The two checksum characters need no special care, as
        // they are too few to form a group.
        std::size_t length;
        std::size_t decoded;
    } cases[] = {{0, 0}, {2, 0}, {5, 0}, {6, 3}, {7, 3}, {9, 3}, {10, 6}, {200, 147}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::array<std::uint8_t, 160> out;
        // A filler that the decoded bytes never equal, so a write past the result shows.
        out.fill(0xEE);
        const std::string text(c.length, '>');  // each group decodes to 04 10 41
        EXPECT_EQ(DecodeFramePayload(text, out), c.decoded);
        for (std::size_t i = 0; i < c.decoded; ++i)
            EXPECT_EQ(out[i], (std::array<std::uint8_t, 3>{0x04, 0x10, 0x41}[i % 3]));
        for (std::size_t i = c.decoded; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << i;
    }
}

TEST(FrameCodec, DecodeNeverWritesBeyondTheOutputBuffer)
{
    std::array<std::uint8_t, 8> out;
    out.fill(0xEE);
    // Four groups in the text, but only two fit the eight bytes.
    EXPECT_EQ(DecodeFramePayload(std::string(18, '>'), std::span(out).first(7)), 6u);
    // The third group would need bytes 6 to 8 of a span of seven. It is left out whole, so byte 6
    // keeps the filler.
    EXPECT_EQ(out[6], 0xEE);
    EXPECT_FALSE(DecodeFrameGroup("aX>>>", 3, out, 0));  // group runs past the text
    EXPECT_FALSE(DecodeFrameGroup(">>>>", 1, out, 6));    // bytes run past the buffer
}

TEST(FrameCodec, PayloadsBeyondTheTransmitBufferAreRefused)
{
    // The three extra bytes let the encoder read a whole last group even for the length that is
    // one too large.
    std::vector<std::uint8_t> data(MaxFramePayloadLength + 3, 0x42);
    std::vector<std::uint8_t> out(FrameTxBufferSize);
    EXPECT_EQ(MaxFramePayloadLength, 6147u);
    // 6147 bytes are 2049 groups, or 8196 characters, and with the six others they fill the buffer
    // to the last byte. One more byte opens another group, and the result is 0 instead of a cut
    // frame.
    EXPECT_EQ(EncodeFrame('p', 0, MaxFramePayloadLength, data.data(), out), FrameTxBufferSize);
    EXPECT_EQ(EncodeFrame('p', 0, MaxFramePayloadLength + 1, data.data(), out), 0u);
}
