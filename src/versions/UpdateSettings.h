// The version window's stored settings (section "Update") and the release list's hosts.
// A missing or malformed value keeps its default.
#pragma once
#include <string>
#include <string_view>

#include "platform/SettingsStore.h"

namespace rq {

inline constexpr const char* UpdateSection = "Update";
// The key of the HTTP password in the credential store (never in the settings).
inline constexpr const char* HttpPasswordKey = "Update/HttpCli1.Password";

struct UpdateSettings {
    // The HTTP user name (UTF-8, as stored); not empty: Basic authentication and beta entries.
    std::string HttpCli1_Username;

    // Window placement; a left/top of -1 means "centred on the screen".
    int Left = -1;
    int Top = -1;
    int WindowState = 0;  // 0 normal, 1 minimised, 2 maximised

    // Read-only settings with built-in defaults (Windows-1252 in memory).
    std::string ReleaseListHost;
    std::string ReleaseLookupHost;

    void load(const SettingsStore& store);
    // Writes the user name and the placement; the hosts are only read.
    void save(SettingsStore& store) const;
};

inline constexpr const char* ReleaseListFileName = "RQ-Versions.txt";

// The release list lives on the project's web host "rotorquadra.de" (the domain of the banner's web
// address); the name looked up first is the same with "www." in front, "www.rotorquadra.de".
// Both can be set in the section ("ReleaseListHost", "ReleaseLookupHost": a mirror, a test server);
// with only ReleaseListHost set, the name looked up is its own host name (without a port).
std::string DefaultReleaseListHost();
std::string ReleaseListUrl(const std::string& host);  // "http://" + host + "/files/RQ-Versions.txt"

// The stored HTTP login goes only to the release list's own host: true when url is an http or https
// URL whose host (with its port, as written) is releaseListHost, letters compared without case. The
// list names further hosts; none of them may receive the user's name and password.
bool SendsCredentialsTo(std::string_view url, std::string_view releaseListHost);

}  // namespace rq
