// The firmware image that the last firmware file was read into, and its size.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace rq {

struct FirmwareImageState {
    static constexpr std::size_t FirmwareImageSize = 563200;
    // Indexed by flash address (HEX, .hcx) or by value position (.rqx). Zero at start and never cleared:
    // bytes a file does not set keep what an earlier load put there. Large: keep the object on the heap.
    std::array<std::uint8_t, FirmwareImageSize> FirmwareImage{};
    // HEX: largest end index of all data records; .rqx: number of values read. Never above FirmwareImageSize.
    std::uint32_t ProgramSize = 0;
};

}  // namespace rq
