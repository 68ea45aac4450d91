// One parameter set of the flight controller: 83 bytes, as on the serial link and behind the parameter file.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rq {

struct ParamSetRecord {
    static constexpr std::size_t Size = 83;

    // Receiver channel numbers of the functions, bytes 0..7.
    static constexpr std::size_t ChannelNick = 0;
    static constexpr std::size_t ChannelRoll = 1;
    static constexpr std::size_t ChannelGas = 2;
    static constexpr std::size_t ChannelGier = 3;
    static constexpr std::size_t ChannelPoti1 = 4;  // Poti 1..4 at 4..7
    static constexpr std::size_t ChannelCount = 8;
    static constexpr std::size_t GlobalConfig = 8;  // bit i = configuration item i
    // The 56 value bytes: entry i of the control table at FirstValue + i.
    static constexpr std::size_t FirstValue = 9;
    static constexpr std::size_t ValueCount = 56;
    static constexpr std::size_t Ausrichtung = 27;  // value of a page that is never shown
    static constexpr std::size_t J16Bitmask = 52;
    static constexpr std::size_t J17Bitmask = 54;
    static constexpr std::size_t LoopConfig = 65;       // bit 0 up, 1 down, 2 left, 3 right
    static constexpr std::size_t ServoNickInvert = 66;  // 1 = inverted
    // Four bytes that no control shows; they travel back to the controller as they came.
    static constexpr std::size_t Hidden = 67;
    static constexpr std::size_t HiddenCount = 4;
    static constexpr std::size_t Name = 71;  // up to 11 characters, padded with zero bytes
    static constexpr std::size_t NameLength = 11;
    static constexpr std::size_t NameEnd = 82;  // always written 0

    // Value codes of the value bytes: 0..250 the value, 251..254 "Poti 1".."Poti 4", 255 read as 250.
    static constexpr std::uint8_t MaxValue = 250;
    static constexpr std::uint8_t FirstPotiCode = 251;
    static constexpr std::uint8_t PotiCount = 4;

    std::array<std::uint8_t, Size> bytes{};

    std::uint8_t& operator[](std::size_t i) { return bytes[i]; }
    std::uint8_t operator[](std::size_t i) const { return bytes[i]; }
    bool operator==(const ParamSetRecord&) const = default;

    // Bytes 71.. up to the first zero byte, at most 11 characters.
    std::string name() const;
    // The first 11 characters into bytes 71..81, the rest of them zero; byte 82 := 0.
    void setName(std::string_view name);
};

}  // namespace rq
