#include "versions/UpdateSettings.h"

#include <optional>

#include "platform/Cp1252.h"
#include "versions/InstallerVersion.h"

namespace rq {

std::string DefaultReleaseListHost()
{
    return "rotorquadra.de";
}

std::string ReleaseListUrl(const std::string& host)
{
    return "http://" + host + "/files/RQ-Versions.txt";
}

bool SendsCredentialsTo(std::string_view url, std::string_view releaseListHost)
{
    auto lower = [](std::string_view t) {
        std::string out(t);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    };
    const std::string u = lower(url);
    std::size_t start = 0;
    if (u.rfind("http://", 0) == 0)
        start = 7;
    else if (u.rfind("https://", 0) == 0)
        start = 8;
    else
        return false;
    const std::size_t end = u.find_first_of("/?#\\", start);
    const std::string authority = u.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A user part ("name@host") is never the list's host.
    return !authority.empty() && authority.find('@') == std::string::npos && authority == lower(releaseListHost);
}

void UpdateSettings::load(const SettingsStore& s)
{
    const char* S = UpdateSection;
    HttpCli1_Username = s.text(S, "HttpCli1.Username", "");
    Left = s.integerIn(S, "FUpdate.Left", -100000, 100000, -1);
    Top = s.integerIn(S, "FUpdate.Top", -100000, 100000, -1);
    WindowState = s.integerIn(S, "FUpdate.WindowState", 0, 2, 0);
    const std::optional<std::string> listHost = s.value(S, "ReleaseListHost");
    ReleaseListHost = Cp1252FromUtf8(listHost.value_or(DefaultReleaseListHost()));
    // A list host of its own (a mirror, a test server, often with a port) is looked up by its own name.
    const std::string lookupHost = listHost ? LookupHostOf(*listHost) : "www." + DefaultReleaseListHost();
    ReleaseLookupHost = Cp1252FromUtf8(s.text(S, "ReleaseLookupHost", lookupHost));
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
