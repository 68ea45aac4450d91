// CRC-16/IBM-3740 (polynomial 0x1021, start 0xFFFF, not reflected, no final XOR) behind each STR91x block.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace rq {

inline constexpr std::uint16_t Crc16Polynomial = 0x1021;
inline constexpr std::uint16_t Crc16Initial = 0xFFFF;

// The standard 256-entry table of the polynomial, most significant bit first.
inline constexpr std::array<std::uint16_t, 256> Crc16Table = [] {
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned v = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 0x8000) ? (v << 1) ^ Crc16Polynomial : v << 1;
        t[i] = static_cast<std::uint16_t>(v);
    }
    return t;
}();

// One data byte into the running value.
constexpr std::uint16_t Crc16Update(std::uint8_t byte, std::uint16_t running)
{
    return static_cast<std::uint16_t>(Crc16Table[((running >> 8) ^ byte) & 0xFF] ^ (running << 8));
}

constexpr std::uint16_t Crc16(const std::uint8_t* data, std::size_t size)
{
    std::uint16_t crc = Crc16Initial;
    for (std::size_t i = 0; i < size; ++i)
        crc = Crc16Update(data[i], crc);
    return crc;
}

}  // namespace rq
