// Terminal colours of the device operations, as 0xRRGGBB.
#pragma once
#include <cstdint>

namespace rq {

using Rgb = std::uint32_t;

inline constexpr Rgb InfoColour = 0x00FF00;   // green: progress, status, information
inline constexpr Rgb OkColour = 0xFFFF00;     // yellow: "OK", file information
inline constexpr Rgb AlertColour = 0xFF5050;  // light red: headings, "ERROR", "ABBRUCH."
inline constexpr Rgb PlainColour = 0xFFFFFF;  // white: received text, everything else

}  // namespace rq
