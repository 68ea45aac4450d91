// The monitor's stored settings (section "Debug"): a value struct with named keys and defaults.
#pragma once
#include <cstdint>
#include <string>

#include "platform/SettingsStore.h"

namespace rq {

inline constexpr const char* DebugSection = "Debug";

// Ranges of the stored spin edits.
inline constexpr int PointsMin = 10, PointsMax = 1000;          // SEAnzahlPunkte
inline constexpr int IntervalMinMs = 50, IntervalMaxMs = 10000; // REDebugIntervall, RERemoteDisplayIntervall
inline constexpr int IntervalStepMs = 50;
inline constexpr int BusAddressMax = 26;                    // SEAdresse 0..26
inline constexpr int BusDevicesMin = 1, BusDevicesMax = 26; // SEAnzahlSPS
inline constexpr int ControlValueMax = 255;                 // An4..An7 0..255
inline constexpr std::uint32_t DefaultActiveSeries = 65535; // series 0..15 visible

struct DebugSettings {
    int SEAnzahlPunkte_Value = 200;
    int REDebugIntervall_Value = 100;
    int RERemoteDisplayIntervall_Value = 150;
    bool RBAnalog_Checked = true; // the constructor checks "Analog-Ein"
    bool RBDigital_Checked = false;
    int SEAdresse_Value = 0;
    int SEAnzahlSPS_Value = 1;
    int An4_Value = 0;
    int An5_Value = 0;
    int An6_Value = 0;
    int An7_Value = 0;
    std::uint32_t ActiveSeries = DefaultActiveSeries; // bit k: chart series k visible

    // Window placement; -1 means "centred on the screen".
    int Left = -1;
    int Top = -1;

    // The maker's web address shown as a link in the monitor (a setting; not written back).
    std::string WebAddress = DefaultWebAddress();

    // Like the form storage, a stored value replaces the field; a missing, malformed or out-of-range
    // value leaves the field as it is (the control keeps its present value).
    void load(const SettingsStore& store);
    void save(SettingsStore& store) const;

    static std::string DefaultWebAddress() { return "www.rotorquadra.de"; }
};

// The link target of a web address: the address itself when it names a scheme, else http://address.
std::string WebLinkTarget(const std::string& address);

} // namespace rq
