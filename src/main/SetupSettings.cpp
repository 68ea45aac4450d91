#include "main/SetupSettings.h"

#include <algorithm>

#include "platform/Cp1252.h"

namespace rq {

std::string DefaultCaptionNotice()
{
    return " - (c) Rotorquadra project, open source";
}

std::string DefaultBannerAddress()
{
    return "www.rotorquadra.de";
}

std::string DefaultPlcCaptionNotice()
{
    return " - (c) Rotorquadra project, Voltrino PLC, open source";
}

std::string DefaultPlcBannerAddress()
{
    return "www.rotorquadra.de/voltrino";
}

void SetupSettings::load(const SettingsStore& s)
{
    const SetupSettings d;
    const char* S = SetupSection;
    ComPort1_Port = s.text(S, "ComPort1.Port", d.ComPort1_Port);
    ComPort1_BaudRate = s.integerIn(S, "ComPort1.BaudRate", 0, 15, d.ComPort1_BaudRate);
    ComComboBox1_Tag = s.integerIn(S, "ComComboBox1.Tag", -1000000, 1000000, d.ComComboBox1_Tag);
    CBCloseComport_Checked = s.boolean(S, "CBCloseComport.Checked", d.CBCloseComport_Checked);
    OpenDialog1_InitialDir = s.text(S, "OpenDialog1.InitialDir", d.OpenDialog1_InitialDir);
    OpenDialog2_InitialDir = s.text(S, "OpenDialog2.InitialDir", d.OpenDialog2_InitialDir);
    CBVerify_Checked = s.boolean(S, "CBVerify.Checked", d.CBVerify_Checked);
    CBAutoReload_Checked = s.boolean(S, "CBAutoReload.Checked", d.CBAutoReload_Checked);
    AutoUpdate1_Checked = s.boolean(S, "AutoUpdate1.Checked", d.AutoUpdate1_Checked);
    STRxspeedup1_Checked = s.boolean(S, "STRxspeedup1.Checked", d.STRxspeedup1_Checked);
    CBDisplay_Tag = s.integerIn(S, "CBDisplay.Tag", -1000000, 1000000, d.CBDisplay_Tag);
    RBzweizeilig_Checked = s.boolean(S, "RBzweizeilig.Checked", d.RBzweizeilig_Checked);
    RBvierzeilig_Checked = s.boolean(S, "RBvierzeilig.Checked", d.RBvierzeilig_Checked);
    CBBetriebsart_Checked = s.boolean(S, "CBBetriebsart.Checked", d.CBBetriebsart_Checked);
    SEAdresse_Value = s.integerIn(S, "SEAdresse.Value", 0, 26, d.SEAdresse_Value);
    SEaltAdr_Value = s.integerIn(S, "SEaltAdr.Value", 0, 25, d.SEaltAdr_Value);
    SEneuAdr_Value = s.integerIn(S, "SEneuAdr.Value", 1, 25, d.SEneuAdr_Value);
    CBCheckForUpdates_Checked = s.boolean(S, "CBCheckForUpdates.Checked", d.CBCheckForUpdates_Checked);
    SECheckDaysForUpdate_Value =
        s.integerIn(S, "SECheckDaysForUpdate.Value", 1, 14, d.SECheckDaysForUpdate_Value);
    InstallerVersion = s.text(S, "InstallerVersion", d.InstallerVersion);
    LastUpdateCheck = s.real(S, "LastUpdateCheck", d.LastUpdateCheck);
    RecentFiles = s.list(S, "MRUManager1.Files");
    if (RecentFiles.size() > static_cast<std::size_t>(MaxRecentFiles))
        RecentFiles.resize(MaxRecentFiles);
    // A coordinate that is missing or out of range leaves the window centred.
    const auto coordinate = [&](const char* key) -> std::optional<int> {
        constexpr int Unset = 100001;
        const int v = s.integerIn(S, key, -100000, 100000, Unset);
        return v == Unset ? std::nullopt : std::optional<int>(v);
    };
    Left = coordinate("FMain.Left");
    Top = coordinate("FMain.Top");
    Minimized = s.boolean(S, "FMain.Minimized", false);
    CaptionNotice = Cp1252FromUtf8(s.text(S, "CaptionNotice", Utf8FromCp1252(DefaultCaptionNotice())));
    BannerAddress = Cp1252FromUtf8(s.text(S, "BannerAddress", Utf8FromCp1252(DefaultBannerAddress())));
    PlcCaptionNotice = Cp1252FromUtf8(s.text(S, "PlcCaptionNotice", Utf8FromCp1252(DefaultPlcCaptionNotice())));
    PlcBannerAddress = Cp1252FromUtf8(s.text(S, "PlcBannerAddress", Utf8FromCp1252(DefaultPlcBannerAddress())));
}

void SetupSettings::save(SettingsStore& s) const
{
    const char* S = SetupSection;
    s.setValue(S, "ComPort1.Port", ComPort1_Port);
    s.setInteger(S, "ComPort1.BaudRate", ComPort1_BaudRate);
    s.setInteger(S, "ComComboBox1.Tag", ComComboBox1_Tag);
    s.setBoolean(S, "CBCloseComport.Checked", CBCloseComport_Checked);
    s.setValue(S, "OpenDialog1.InitialDir", OpenDialog1_InitialDir);
    s.setValue(S, "OpenDialog2.InitialDir", OpenDialog2_InitialDir);
    s.setBoolean(S, "CBVerify.Checked", CBVerify_Checked);
    s.setBoolean(S, "CBAutoReload.Checked", CBAutoReload_Checked);
    s.setBoolean(S, "AutoUpdate1.Checked", AutoUpdate1_Checked);
    s.setBoolean(S, "STRxspeedup1.Checked", STRxspeedup1_Checked);
    s.setInteger(S, "CBDisplay.Tag", CBDisplay_Tag);
    s.setBoolean(S, "RBzweizeilig.Checked", RBzweizeilig_Checked);
    s.setBoolean(S, "RBvierzeilig.Checked", RBvierzeilig_Checked);
    s.setBoolean(S, "CBBetriebsart.Checked", CBBetriebsart_Checked);
    s.setInteger(S, "SEAdresse.Value", SEAdresse_Value);
    s.setInteger(S, "SEaltAdr.Value", SEaltAdr_Value);
    s.setInteger(S, "SEneuAdr.Value", SEneuAdr_Value);
    s.setBoolean(S, "CBCheckForUpdates.Checked", CBCheckForUpdates_Checked);
    s.setInteger(S, "SECheckDaysForUpdate.Value", SECheckDaysForUpdate_Value);
    s.setValue(S, "InstallerVersion", InstallerVersion);
    s.setReal(S, "LastUpdateCheck", LastUpdateCheck);
    std::vector<std::string> recent = RecentFiles;
    if (recent.size() > static_cast<std::size_t>(MaxRecentFiles))
        recent.resize(MaxRecentFiles);
    s.setList(S, "MRUManager1.Files", recent);
    if (Left && Top) {
        s.setInteger(S, "FMain.Left", *Left);
        s.setInteger(S, "FMain.Top", *Top);
    }
    s.setBoolean(S, "FMain.Minimized", Minimized);
    s.sync();
}

HcxKeys LoadHcxKeys(const SettingsStore& s)
{
    HcxKeys keys;
    const std::string outer = s.text(SetupSection, "HcxOuterKey", "");
    const std::string inner = s.text(SetupSection, "HcxInnerKey", "");
    // The two keys are independent: one may be replaced by its stored text while the other keeps
    // the value HcxKeys starts with.
    if (!outer.empty())
        keys.HcxOuterKey = Cp1252FromUtf8(outer);
    if (!inner.empty())
        keys.HcxInnerKey = Cp1252FromUtf8(inner);
    return keys;
}

}  // namespace rq
