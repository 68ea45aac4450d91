// The installer version check's rules: when it is due, its URL, the host it looks up, how the
// script's answer reads, and which link in it may be opened.
#pragma once
#include <string>
#include <string_view>

namespace rq {

inline constexpr const char* InstallerUserAgent = "Voltrino-Installer";
inline constexpr const char* InstallerAcceptTypes = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
inline constexpr const char* InstallerQuestionCaption = "UPDATE-Information";
inline constexpr const char* InstallerCurrentMarker = "AKTUELL";
// The script's answer is a few short lines; a longer body is no answer and fails the check.
inline constexpr std::size_t MaxInstallerAnswerBytes = 64 * 1024;

// The setting of the version script's host in section "Setup"; it may carry a port ("host:port").
inline constexpr const char* PlcVersionHostKey = "PlcVersionHost";
// The project's web host, which serves the script under /php/spsexample/.
std::string DefaultPlcVersionHost();

// The current local date and time as a day count with fraction since 30 December 1899, 00:00.
double LocalDateTimeNow();

// Due at the first show: checking is on and the days since the last check (with fraction) are more
// than the day count cut to whole days; an age equal to the count is not due.
bool InstallerCheckDue(bool checkEnabled, double lastCheck, double now, double days);

// "http://" + host + "/php/spsexample/check_version.php?current_version=" (the host as set, port included).
std::string VersionCheckUrlFor(std::string_view versionHost);
// The name to look up: the host part of "host", "host:port" or "[v6 address]:port".
std::string LookupHostOf(std::string_view versionHost);

// The script's answer, read as a text of lines (a line ends at CR, LF or CR LF).
struct InstallerAnswer {
    bool current = false;  // "AKTUELL" anywhere: the installed version is current
    std::string package;   // line 1: the newer package's name
    std::string link;      // line 2 without blanks and control characters at either end; empty: nothing to open
};
InstallerAnswer ParseInstallerAnswer(std::string_view body);

// "Neue <package> des Voltrino-Installer verfügbar! ..." (Windows-1252).
std::string InstallerQuestionText(std::string_view package);

// The link comes from the network: only an absolute http or https address with a host and no blank
// or control character is handed to the system to open. Anything else (a path, file:, a program
// name) would have the shell run or open a local thing.
bool IsWebLink(std::string_view link);
// The message box that refuses any other link; the link is shown shortened and without control characters.
inline constexpr const char* RefusedLinkCaption = "WARNUNG";
std::string RefusedLinkText(std::string_view link);

}  // namespace rq
