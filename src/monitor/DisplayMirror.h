// The display mirror's texts: decoding of the device's display lines and the monitor's own line texts.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace rq {

inline constexpr std::size_t DisplayLineCount = 4;   // LCD_Zeile1..LCD_Zeile4
inline constexpr std::size_t DisplayLineLength = 20; // characters per line

inline constexpr std::uint8_t DeviceModePlc = 0;
inline constexpr std::uint8_t DeviceModeMulticopter = 1;

// Texts of LCD_Zeile1..LCD_Zeile4, Windows-1252.
using DisplayLines = std::array<std::string, DisplayLineCount>;

inline constexpr const char* DisplayBanner = "--= Rotorquadra  =--";
inline constexpr const char* PlcDisplayBanner = "--=== Voltrino ===--";
inline constexpr const char* DisplayTextLayout = " keine Displaydaten"; // line 3 as the layout has it
inline constexpr const char* DisplayTextNoData = " keine Displaydaten ";
inline constexpr const char* DisplayTextNoConnection = "  Keine Verbindung  ";
inline constexpr const char* DisplayTextConnecting = " Verbinde...        ";

// The situations in which the monitor itself writes its display lines.
enum class DisplaySituation {
    Created,        // the window's layout
    Shown,          // the monitor was shown
    NoConnection,   // the link was lost
    AddressChanged, // the bus address changed
};

// The banner of line 1 for the identity.
const char* IdentityBanner(std::uint8_t deviceMode);

// All four lines for a situation.
DisplayLines SituationLines(DisplaySituation situation, std::uint8_t deviceMode);

// One byte of the display's character code in Windows-1252; bytes without a mapping pass unchanged.
std::uint8_t MapDisplayChar(std::uint8_t displayByte);

struct DisplayLineUpdate {
    std::size_t line = 0; // 0 is LCD_Zeile1
    std::string text;     // DisplayLineLength characters, Windows-1252
    bool operator==(const DisplayLineUpdate&) const = default;
};

// A display-line reply ('0'..'3'): the line to set and its text; nothing for an index of 4 or more.
// Bytes the payload does not hold count as blanks.
std::optional<DisplayLineUpdate> ReceiveDisplayLine(std::uint8_t line, std::span<const std::uint8_t> payload);

} // namespace rq
