#include "versions/InstallerVersion.h"

#include <cmath>
#include <ctime>

#include "platform/LocalTime.h"
#include "versions/ReleaseList.h"

namespace rq {

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar).
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

constexpr long long DaysFrom1899To1970 = 25569;

bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

std::string DefaultPlcVersionHost()
{
    return "www.rotorquadra.de";
}

double LocalDateTimeNow()
{
    const std::tm local = LocalTimeOf(std::time(nullptr));
    const long long days = daysFromCivil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                                         static_cast<unsigned>(local.tm_mday)) +
                           DaysFrom1899To1970;
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    return static_cast<double>(days) + seconds / 86400.0;
}

bool InstallerCheckDue(bool checkEnabled, double lastCheck, double now, double days)
{
    return checkEnabled && now - lastCheck > std::trunc(days);
}

std::string VersionCheckUrlFor(std::string_view versionHost)
{
    return "http://" + std::string(versionHost) + "/php/spsexample/check_version.php?current_version=";
}

std::string LookupHostOf(std::string_view versionHost)
{
    if (!versionHost.empty() && versionHost.front() == '[') {
        const std::size_t close = versionHost.find(']');
        return std::string(close == std::string_view::npos ? versionHost.substr(1) : versionHost.substr(1, close - 1));
    }
    const std::size_t colon = versionHost.find(':');
    // More than one colon: an IPv6 address without a port.
    if (colon == std::string_view::npos || versionHost.find(':', colon + 1) != std::string_view::npos)
        return std::string(versionHost);
    return std::string(versionHost.substr(0, colon));
}

InstallerAnswer ParseInstallerAnswer(std::string_view body)
{
    InstallerAnswer a;
    a.current = body.find(InstallerCurrentMarker) != std::string_view::npos;
    std::string* line[2] = {&a.package, &a.link};
    std::size_t pos = 0;
    for (int i = 0; i < 2 && pos < body.size(); ++i) {
        const std::size_t end = body.find_first_of("\r\n", pos);
        const std::size_t stop = end == std::string_view::npos ? body.size() : end;
        *line[i] = std::string(body.substr(pos, stop - pos));
        pos = stop;
        if (pos < body.size() && body[pos] == '\r')
            ++pos;
        if (pos < body.size() && body[pos] == '\n')
            ++pos;
    }
    // Servers often end the line with a blank; inside the link a blank still refuses it.
    a.link = TrimBlanks(a.link);
    return a;
}

std::string InstallerQuestionText(std::string_view package)
{
    return "Neue " + std::string(package) +
           " des Voltrino-Installer verf\xFC"
           "gbar!\n\r\nWollen Sie diese Datei jetzt herunterladen und den Downlaoder beeenden ?";
}

bool IsWebLink(std::string_view link)
{
    std::size_t hostStart = 0;
    if (startsWithNoCase(link, "http://"))
        hostStart = 7;
    else if (startsWithNoCase(link, "https://"))
        hostStart = 8;
    else
        return false;
    for (unsigned char c : link)
        if (c <= 0x20 || c == 0x7F)
            return false;
    // A host must follow: "http:///x" and "http://" name none.
    return hostStart < link.size() && link[hostStart] != '/' && link[hostStart] != '?' && link[hostStart] != '#';
}

std::string RefusedLinkText(std::string_view link)
{
    constexpr std::size_t MaxShown = 200;
    std::string shown;
    for (std::size_t i = 0; i < link.size() && i < MaxShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(link[i]);
        shown += (c < 0x20 || c == 0x7F) ? '?' : link[i];
    }
    if (link.size() > MaxShown)
        shown += "...";
    return "Der Download-Link des Updates ist keine http- oder https-Adresse und wird nicht ge\xF6"
           "ffnet:\n" +
           shown + "\n\nThe update's download link is not an http or https address and is not opened.";
}

}  // namespace rq
