/*
 * Moves the monitor's settings between a DebugSettings object and the store. load and save spell
 * their keys separately, so a key renamed in one must be renamed in the other or its value is lost
 * between runs. load works field by field with the present content as fallback, so one unusable
 * entry does not disturb the others. WebLinkTarget stands apart and turns an address into a link.
 */
#include "monitor/DebugSettings.h"

#include <limits>

#include "platform/Cp1252.h"

namespace rq {

namespace {

// A missing or out-of-range value keeps the field's value.
void LoadInt(const SettingsStore& s, const char* key, int lo, int hi, int& field)
{
    field = s.integerIn(DebugSection, key, lo, hi, field);
}

void LoadBool(const SettingsStore& s, const char* key, bool& field)
{
    field = s.boolean(DebugSection, key, field);
}

} // namespace

void DebugSettings::load(const SettingsStore& s)
{
    LoadInt(s, "SEAnzahlPunkte.Value", PointsMin, PointsMax, SEAnzahlPunkte_Value);
    LoadInt(s, "REDebugIntervall.Value", IntervalMinMs, IntervalMaxMs, REDebugIntervall_Value);
    LoadInt(s, "RERemoteDisplayIntervall.Value", IntervalMinMs, IntervalMaxMs, RERemoteDisplayIntervall_Value);
    LoadBool(s, "RBAnalog.Checked", RBAnalog_Checked);
    LoadBool(s, "RBDigital.Checked", RBDigital_Checked);
    LoadInt(s, "SEAdresse.Value", 0, BusAddressMax, SEAdresse_Value);
    LoadInt(s, "SEAnzahlSPS.Value", BusDevicesMin, BusDevicesMax, SEAnzahlSPS_Value);
    LoadInt(s, "An4.Value", 0, ControlValueMax, An4_Value);
    LoadInt(s, "An5.Value", 0, ControlValueMax, An5_Value);
    LoadInt(s, "An6.Value", 0, ControlValueMax, An6_Value);
    LoadInt(s, "An7.Value", 0, ControlValueMax, An7_Value);

    // A 32-bit mask; stored as a signed number, so bit 31 set reads back negative.
    const auto missing = std::numeric_limits<long long>::min();
    // Zero is a valid mask (no series visible), so the marker for a missing entry has to lie
    // outside the 32-bit range.
    const long long mask = s.integer(DebugSection, "ActiveSeries", missing);
    // Both the signed and the unsigned spelling are accepted: -1 and 4294967295 each become
    // 0xFFFFFFFF.
    if (mask != missing && mask >= std::numeric_limits<std::int32_t>::min() &&
        mask <= std::numeric_limits<std::uint32_t>::max())
        ActiveSeries = static_cast<std::uint32_t>(mask);

    // The range includes negative numbers, so the -1 default survives a save and a load.
    LoadInt(s, "FDebug.Left", -100000, 100000, Left);
    LoadInt(s, "FDebug.Top", -100000, 100000, Top);
    const std::string web = Cp1252FromUtf8(s.text(DebugSection, "WebAddress", ""));
    if (!web.empty())
        WebAddress = web;
}

void DebugSettings::save(SettingsStore& s) const
{
    const char* S = DebugSection;
    s.setInteger(S, "SEAnzahlPunkte.Value", SEAnzahlPunkte_Value);
    s.setInteger(S, "REDebugIntervall.Value", REDebugIntervall_Value);
    s.setInteger(S, "RERemoteDisplayIntervall.Value", RERemoteDisplayIntervall_Value);
    s.setBoolean(S, "RBAnalog.Checked", RBAnalog_Checked);
    s.setBoolean(S, "RBDigital.Checked", RBDigital_Checked);
    s.setInteger(S, "SEAdresse.Value", SEAdresse_Value);
    s.setInteger(S, "SEAnzahlSPS.Value", SEAnzahlSPS_Value);
    s.setInteger(S, "An4.Value", An4_Value);
    s.setInteger(S, "An5.Value", An5_Value);
    s.setInteger(S, "An6.Value", An6_Value);
    s.setInteger(S, "An7.Value", An7_Value);
    // The cast keeps the bits: 0x80000000 is stored as -2147483648, and load converts it back
    // modulo 2^32.
    s.setInteger(S, "ActiveSeries", static_cast<std::int32_t>(ActiveSeries));
    s.setInteger(S, "FDebug.Left", Left);
    s.setInteger(S, "FDebug.Top", Top);
    s.sync();
}

std::string WebLinkTarget(const std::string& address)
{
    return address.find("://") != std::string::npos ? address : "http://" + address;
}

} // namespace rq
