#include "versions/UpdateSettings.h"

#include "platform/Cp1252.h"

namespace rq {

namespace {
int clampInt(long long v, int lo, int hi, int def)
{
    if (v < lo || v > hi)
        return def;
    return static_cast<int>(v);
}
}  // namespace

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
    Left = clampInt(s.integer(S, "FUpdate.Left", -1), -100000, 100000, -1);
    Top = clampInt(s.integer(S, "FUpdate.Top", -1), -100000, 100000, -1);
    WindowState = clampInt(s.integer(S, "FUpdate.WindowState", 0), 0, 2, 0);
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
