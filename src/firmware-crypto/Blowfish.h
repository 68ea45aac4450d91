// The Blowfish block cipher: key schedule and the enciphering of one 8-byte block.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace rq {

class Blowfish {
public:
    static constexpr std::size_t BlockSize = 8;
    static constexpr std::size_t MaxKeySize = 56;
    // P-array and four S-boxes, 18 + 4 * 256 words.
    static constexpr std::size_t KeyScheduleSize = (18 + 4 * 256) * 4;

    // Key schedule from the start values and key bytes (at most MaxKeySize used; 0 bytes allowed).
    void Init(const std::uint8_t* key, std::size_t size);
    // Bytes 0..3 are the left half, 4..7 the right half, each first byte most significant.
    void Encode(std::uint8_t* block) const;
    void Decode(std::uint8_t* block) const;
    // Deciphers count consecutive blocks in place, several at a time (the blocks do not depend on each other).
    void DecodeBlocks(std::uint8_t* data, std::size_t count) const;
    // Overwrites the key schedule.
    void Wipe(std::uint8_t value);

private:
    std::uint32_t F(std::uint32_t x) const
    {
        return ((S_[0][x >> 24] + S_[1][(x >> 16) & 0xFF]) ^ S_[2][(x >> 8) & 0xFF]) + S_[3][x & 0xFF];
    }
    void EncodeHalves(std::uint32_t& l, std::uint32_t& r) const;
    void DecodeFour(std::uint8_t* data) const;

    std::array<std::uint32_t, 18> P_{};
    std::array<std::array<std::uint32_t, 256>, 4> S_{};
};

}  // namespace rq
