// Arbitrary bytes as a .vts file: no crash, no write outside the image area, a consistent image.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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
    std::optional<std::size_t> overflowLine;
    const std::uint32_t n =
        rq::BuildPlcImage(file.Memo2, std::span<std::uint8_t>(buffer).first(rq::PlcImageSize), {}, overflowLine);
    if (n < rq::PlcImageHeaderSize || n > size + rq::PlcImageHeaderSize + 1 || buffer[0] != rq::PlcImageMarker)
        __builtin_trap();
    // The line reported for an oversized program is one of the data lines, and only such a program has one.
    if (overflowLine.has_value() != (n > rq::PlcImageSize) || (overflowLine && *overflowLine >= file.Memo2.size()))
        __builtin_trap();
    if (file.Memo2Lines.size() != file.Memo2.size())
        __builtin_trap();
    for (std::size_t i = 0; i < file.Memo2Lines.size(); ++i)
        if (file.Memo2Lines[i] < 1 || file.Memo2Lines[i] > file.Memo1.size() ||
            file.Memo1[file.Memo2Lines[i] - 1] != file.Memo2[i])
            __builtin_trap();
    for (std::size_t i = rq::PlcImageSize; i < buffer.size(); ++i)
        if (buffer[i] != 0x5A)
            __builtin_trap();
    (void)rq::PlcChecksum(buffer, static_cast<std::uint32_t>(size));
    return 0;
}
