/*
 * Loads the version window's settings from one section of the settings store, with a default for
 * each, and saves the user name and window placement back. The two hosts are only read, so save
 * leaves them alone.
 */
#include "versions/UpdateSettings.h"

#include "platform/Cp1252.h"

namespace rq {

std::string DefaultReleaseListHost()
{
    return "rotorquadra.de";
}

std::string ReleaseListUrl(const std::string& host)
{
    return "http://" + host + "/files/RQ-Versions.txt";
}

void UpdateSettings::load(const SettingsStore& s)
{
    const char* S = UpdateSection;
    HttpCli1_Username = s.text(S, "HttpCli1.Username", "");
    Left = s.integerIn(S, "FUpdate.Left", -100000, 100000, -1);
    Top = s.integerIn(S, "FUpdate.Top", -100000, 100000, -1);
    WindowState = s.integerIn(S, "FUpdate.WindowState", 0, 2, 0);
    ReleaseListHost = Cp1252FromUtf8(s.text(S, "ReleaseListHost", DefaultReleaseListHost()));
    ReleaseLookupHost = Cp1252FromUtf8(s.text(S, "ReleaseLookupHost", "www." + Utf8FromCp1252(ReleaseListHost)));
}

void UpdateSettings::save(SettingsStore& s) const
{
    const char* S = UpdateSection;
    s.setValue(S, "HttpCli1.Username", HttpCli1_Username);
    s.setInteger(S, "FUpdate.Left", Left);
    s.setInteger(S, "FUpdate.Top", Top);
    s.setInteger(S, "FUpdate.WindowState", WindowState);
    s.sync();
}

}  // namespace rq
