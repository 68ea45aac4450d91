/*
 * Packs bytes into printable frames and unpacks requests by the same rules. Three bytes become
 * four characters of six bits each, and a 12-bit sum over everything before it, "#" included,
 * closes the text as two more characters. Both directions share the helpers for the six-bit
 * characters and the sum.
 */
#include "devsim/SimFrames.h"

namespace rq::devsim {

namespace {

constexpr int Base = '=';  // 61: each character carries six bits above it

char SixBits(unsigned v) { return static_cast<char>(Base + (v & 0x3F)); }
unsigned BitsOf(char c) { return static_cast<unsigned>(static_cast<std::uint8_t>(c) - Base) & 0x3F; }

unsigned SumOf(std::string_view bytes)
{
    unsigned s = 0;
    for (const char c : bytes)
        s += static_cast<std::uint8_t>(c);
    return s & 0xFFF;
}

}  // namespace

std::string BuildSimFrame(char addressChar, char letter, std::span<const std::uint8_t> payload,
                          const ReplyShape& shape)
{
    // Rounded up to whole groups: 4 payload bytes take 2 groups, and the natural text length is 4
    // + 8 = 12 (address, letter, groups, two checksum characters).
    std::size_t groups = (payload.size() + 2) / 3;
    std::size_t fill = 0;
    const std::size_t natural = 4 + 4 * groups;
    if (shape.textLength > natural) {
        // A length of 201 leaves 197 characters after those four: 49 groups and 1 fill character.
        groups = (shape.textLength - 4) / 4;
        fill = (shape.textLength - 4) % 4;
    }
    std::string f;
    f.reserve(6 + 4 * groups + fill);
    f += '#';
    f += addressChar;
    f += letter;
    for (std::size_t g = 0; g < groups; ++g) {
        unsigned v = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t i = 3 * g + k;
            v = (v << 8) | (i < payload.size() ? payload[i] : 0u);
        }
        f += SixBits(v >> 18);
        f += SixBits(v >> 12);
        f += SixBits(v >> 6);
        f += SixBits(v);
    }
    f.append(fill, '=');
    // The sum is taken after stretching, so a stretched reply still has a matching checksum.
    unsigned s = SumOf(f);
    if (shape.corruptChecksum)
        s = (s + 1) & 0xFFF;
    f += SixBits(s >> 6);
    f += SixBits(s);
    f += '\r';
    return f;
}

std::optional<SimRequest> ParseSimRequest(std::string_view text)
{
    if (text.size() < 4)
        return std::nullopt;
    const std::string_view body = text.substr(0, text.size() - 2);
    // The splitter has removed the "#", but the sender counted it, so it is added back here.
    const unsigned s = (SumOf(body) + '#') & 0xFFF;
    if (text[text.size() - 2] != SixBits(s >> 6) || text[text.size() - 1] != SixBits(s))
        return std::nullopt;
    SimRequest r;
    r.addressChar = text[0];
    r.letter = text[1];
    const std::string_view groups = body.substr(2);
    for (std::size_t g = 0; g + 4 <= groups.size(); g += 4) {
        const unsigned v = BitsOf(groups[g]) << 18 | BitsOf(groups[g + 1]) << 12 | BitsOf(groups[g + 2]) << 6 |
                           BitsOf(groups[g + 3]);
        r.payload.push_back(static_cast<std::uint8_t>(v >> 16));
        r.payload.push_back(static_cast<std::uint8_t>(v >> 8));
        r.payload.push_back(static_cast<std::uint8_t>(v));
    }
    return r;
}

}  // namespace rq::devsim
