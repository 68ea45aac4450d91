// Test helpers: received frame texts (between "#" and CR) built independently of the codec.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rqtest {

// body + the two checksum characters of the reader's rule: "#" + body summed as signed bytes.
inline std::string WithChecksum(std::string body)
{
    int s = '#';
    for (const char c : body)
        s += static_cast<signed char>(c);
    s = ((s % 4096) + 4096) % 4096;
    body += static_cast<char>((s >> 6) + 61);
    body += static_cast<char>((s & 0x3F) + 61);
    return body;
}

// Groups of bytes (completed with zeros), written out bit by bit.
inline std::string Groups(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    std::vector<std::uint8_t> b = bytes;
    while (b.size() % 3)
        b.push_back(0);
    for (std::size_t i = 0; i < b.size(); i += 3) {
        const unsigned v = b[i] * 65536u + b[i + 1] * 256u + b[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            out += static_cast<char>(((v >> shift) % 64) + 61);
    }
    return out;
}

// A reply text: address character, letter, payload groups, checksum.
inline std::string ReplyText(char address, char letter, const std::vector<std::uint8_t>& payload)
{
    return WithChecksum(std::string{address, letter} + Groups(payload));
}

// The same as it travels: "#" ... CR.
inline std::string ReplyFrame(char address, char letter, const std::vector<std::uint8_t>& payload)
{
    return "#" + ReplyText(address, letter, payload) + "\r";
}

}  // namespace rqtest
