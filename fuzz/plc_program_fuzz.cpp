// Arbitrary bytes as a .vts file: no crash, no write outside the image area, a consistent image.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "main/PlcProgramFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto file = rq::ReadPlcProgramText(text);
    const auto header = rq::ReadPlcHeader(file.Memo2);
    (void)header.signalBytes();
    // A guard area behind the image catches any store past its 8,192 bytes.
    std::array<std::uint8_t, rq::PlcImageSize + 64> buffer{};
    buffer.fill(0x5A);
    const std::uint32_t n = rq::BuildPlcImage(file.Memo2, std::span<std::uint8_t>(buffer).first(rq::PlcImageSize));
    if (n < rq::PlcImageHeaderSize || n > size + rq::PlcImageHeaderSize + 1 || buffer[0] != rq::PlcImageMarker)
        __builtin_trap();
    for (std::size_t i = rq::PlcImageSize; i < buffer.size(); ++i)
        if (buffer[i] != 0x5A)
            __builtin_trap();
    (void)rq::PlcChecksum(buffer, static_cast<std::uint32_t>(size));
    return 0;
}
