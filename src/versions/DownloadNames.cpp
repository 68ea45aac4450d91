/*
 * Derives file names from URLs and decides which names may be stored. DocumentName and
 * ToolFileName only cut out the last path part; neither checks it, so IsSafeDownloadName has to be
 * asked before a name is used as a file. UnsafeNameText words the refusal.
 */
#include "versions/DownloadNames.h"

#include <array>

namespace rq {

namespace {

char upper(char c)
{
    // Changes ASCII letters only, whatever the locale; other Windows-1252 bytes pass unchanged.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool isDeviceName(std::string_view name)
{
    // The device names apply with any extension ("nul.txt" is the device too).
    const std::string_view stem = name.substr(0, name.find('.'));
    std::string u;
    for (char c : stem)
        u += upper(c);
    // Blanks before the extension do not hide a device: "nul .txt" is reduced to "NUL".
    while (!u.empty() && u.back() == ' ')
        u.pop_back();
    static constexpr std::array<std::string_view, 6> plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (std::string_view d : plain)
        if (u == d)
            return true;
    // Exactly one character may follow the prefix, so "COM1" is a device and "COM10" is not.
    if (u.size() == 4 && (u.compare(0, 3, "COM") == 0 || u.compare(0, 3, "LPT") == 0)) {
        // A digit, or the superscript one, two or three of Windows-1252.
        const unsigned char d = static_cast<unsigned char>(u[3]);
        return (d >= '0' && d <= '9') || d == 0xB9 || d == 0xB2 || d == 0xB3;
    }
    return false;
}

}  // namespace

// Example: "host/files/tool.exe?v=2" gives the path "/files/tool.exe" and the name "tool.exe", or
// "tool.htm" when the response is "text/html".
std::string DocumentName(std::string_view url, std::string_view contentType)
{
    // The path begins at the first "/" after the host (a URL without a scheme starts with the host).
    std::string_view rest = url;
    const std::size_t scheme = rest.find("://");
    if (scheme != std::string_view::npos)
        rest = rest.substr(scheme + 3);
    const std::size_t slash = rest.find('/');
    std::string_view path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    const std::size_t query = path.find('?');
    if (query != std::string_view::npos)
        path = path.substr(0, query);
    // One slash only: "/a/" gives "a", while "/a//" leaves an empty last part and so
    // "document.htm".
    if (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    const std::size_t last = path.rfind('/');
    std::string name(last == std::string_view::npos ? path : path.substr(last + 1));
    if (name.empty())
        return "document.htm";
    if (name.size() > MaxDocumentNameLength)
        name.resize(MaxDocumentNameLength);
    // Both comparisons are exact and respect letter case. The replacement has the same length, so
    // the limit still holds.
    if (contentType == "text/html" && name.size() >= 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.replace(name.size() - 4, 4, ".htm");
    return name;
}

std::string ToolFileName(std::string_view line)
{
    // All trailing slashes go, unlike in DocumentName: "a/b//" gives "b", and a line of slashes
    // alone gives an empty name.
    std::size_t end = line.size();
    while (end > 0 && line[end - 1] == '/')
        --end;
    const std::string_view head = line.substr(0, end);
    const std::size_t slash = head.rfind('/');
    return std::string(slash == std::string_view::npos ? head : head.substr(slash + 1));
}

bool IsSafeDownloadName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up are negative; without the cast, accented
        // letters would count as control characters.
        if (static_cast<unsigned char>(c) < 32 || c == 127 || c == '/' || c == '\\' || c == ':')
            return false;
    }
    if (name.back() == '.' || name.back() == ' ')
        return false;
    return !isDeviceName(name);
}

std::string UnsafeNameText(std::string_view name)
{
    std::string shown;
    for (const char c : name)
        shown += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
    return "Unsafe file name refused: \"" + shown + "\"";
}

}  // namespace rq
