// The main window's stored settings (section "Setup"): a value struct with defaults.
// A missing or malformed value keeps its default.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "firmware-crypto/HcxKeys.h"
#include "platform/SettingsStore.h"

namespace rq {

inline constexpr const char* SetupSection = "Setup";
inline constexpr int MaxRecentFiles = 10;

struct SetupSettings {
    std::string ComPort1_Port = "COM1";
    int ComPort1_BaudRate = 12;  // baud code: 57600
    int ComComboBox1_Tag = 0;
    bool CBCloseComport_Checked = false;
    std::string OpenDialog1_InitialDir;
    std::string OpenDialog2_InitialDir;
    bool CBVerify_Checked = true;
    bool CBAutoReload_Checked = true;
    bool AutoUpdate1_Checked = false;
    bool STRxspeedup1_Checked = false;
    int CBDisplay_Tag = 0;
    bool RBzweizeilig_Checked = true;
    bool RBvierzeilig_Checked = false;
    bool CBBetriebsart_Checked = false;
    int SEAdresse_Value = 0;
    int SEaltAdr_Value = 1;
    int SEneuAdr_Value = 2;
    bool CBCheckForUpdates_Checked = true;
    int SECheckDaysForUpdate_Value = 5;

    std::string InstallerVersion = "0";
    double LastUpdateCheck = 0.0;
    std::vector<std::string> RecentFiles;  // newest first, at most MaxRecentFiles

    // Window placement: the stored top-left corner (none: centred on the screen) and whether the
    // window was minimised.
    std::optional<int> Left;
    std::optional<int> Top;
    bool Minimized = false;

    // Program texts that are settings with built-in defaults (Windows-1252 in memory).
    std::string CaptionNotice;
    std::string BannerAddress;
    std::string PlcCaptionNotice;  // the PLC identity's caption ends with it
    std::string PlcBannerAddress;  // the web address in the PLC identity's banner

    void load(const SettingsStore& store);
    void save(SettingsStore& store) const;
};

// The built-in defaults of the caption's copyright notice and the banner's web address.
std::string DefaultCaptionNotice();
std::string DefaultBannerAddress();
// The same two texts of the PLC identity.
std::string DefaultPlcCaptionNotice();
std::string DefaultPlcBannerAddress();

// The .hcx key texts from the "Setup" values HcxOuterKey and HcxInnerKey (UTF-8 text), each the built-in
// default when absent or empty. Only read, never saved, never shown.
HcxKeys LoadHcxKeys(const SettingsStore& store);

}  // namespace rq
