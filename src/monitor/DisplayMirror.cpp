/*
 * Produces the texts of the mirrored display from two sources: fixed lines chosen by situation and
 * device mode, and single lines decoded from the device's replies. Nothing is kept between calls,
 * so the caller has to store and show the results.
 */
#include "monitor/DisplayMirror.h"

namespace rq {

const char* IdentityBanner(std::uint8_t deviceMode)
{
    return deviceMode == DeviceModePlc ? PlcDisplayBanner : DisplayBanner;
}

DisplayLines SituationLines(DisplaySituation situation, std::uint8_t deviceMode)
{
    switch (situation) {
    case DisplaySituation::Created:
        return {"", "", DisplayTextLayout, ""};
    case DisplaySituation::Shown:
        return {IdentityBanner(deviceMode), "", DisplayTextNoData, ""};
    case DisplaySituation::NoConnection:
        return {IdentityBanner(deviceMode), "", DisplayTextNoConnection, ""};
    case DisplaySituation::AddressChanged:
        return {IdentityBanner(deviceMode), "", DisplayTextConnecting, ""};
    }
    // Reached only for a value outside the enumerators; the result is four empty strings.
    return {};
}

std::uint8_t MapDisplayChar(std::uint8_t displayByte)
{
    switch (displayByte) {
    case 0xDF:
        return 0xB0; // degree sign
    case 0xE1:
        return 0xE4; // a with diaeresis
    case 0xE2:
        return 0xDF; // sharp s
    case 0xEF:
        return 0xF6; // o with diaeresis
    case 0xF5:
        return 0xFC; // u with diaeresis
    default:
        return displayByte;
    }
}

std::optional<DisplayLineUpdate> ReceiveDisplayLine(std::uint8_t line, std::span<const std::uint8_t> payload)
{
    if (line >= DisplayLineCount)
        return std::nullopt;
    DisplayLineUpdate update;
    update.line = line;
    update.text.assign(DisplayLineLength, ' ');
    // A 5-byte payload gives 5 mapped characters and leaves 15 blanks; bytes after the 20th are
    // ignored.
    for (std::size_t i = 0; i < DisplayLineLength && i < payload.size(); ++i)
        update.text[i] = static_cast<char>(MapDisplayChar(payload[i]));
    return update;
}

} // namespace rq
