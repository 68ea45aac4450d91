// Blowfish start values (P-array and S-boxes) before any key is mixed in.
#pragma once
#include <array>
#include <cstdint>

namespace rq {

extern const std::array<std::uint32_t, 18> BlowfishInitialP;
extern const std::array<std::array<std::uint32_t, 256>, 4> BlowfishInitialS;

}  // namespace rq
