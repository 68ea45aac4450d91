// The Voltrino's program memory size and program start address (section "Plc"), checked as they are read.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SettingsStore.h"

namespace rq {

inline constexpr const char* PlcSection = "Plc";
inline constexpr std::uint32_t PlcMemorySizeMin = 10;
inline constexpr std::uint32_t PlcMemorySizeMax = 8192;

struct PlcSettings {
    std::uint32_t MemorySize = PlcMemorySizeMax;
    std::uint16_t StartAddress = 0;
    // Empty when both values were usable; otherwise the terminal line (Windows-1252) that names the
    // refused value. A refused value keeps its default, and no transfer runs with it.
    std::string error;
};

// A decimal number, or hexadecimal after "0x" / "0X"; blanks around it are allowed, nothing else.
std::optional<std::uint32_t> ParsePlcSettingNumber(std::string_view text);

// Reads [Plc] MemorySize (10..8,192, default 8,192) and [Plc] StartAddress (16 bits, default 0).
PlcSettings LoadPlcSettings(const SettingsStore& store);

} // namespace rq
