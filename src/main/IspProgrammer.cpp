#include "main/IspProgrammer.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <random>
#else
#include <stdlib.h>
#endif

#include "platform/Cp1252.h"
#include "platform/IniFile.h"

namespace rq {

namespace fs = std::filesystem;

namespace {

// Going through u8string makes the path read the bytes as UTF-8; a plain std::string would be
// taken in the platform's narrow encoding, which on Windows need not be UTF-8.
fs::path pathFromUtf8(const std::string& path)
{
    return fs::path(std::u8string(path.begin(), path.end()));
}

std::string utf8FromPath(const fs::path& p)
{
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

// The platform's profile reader drops one pair of quotes around a whole value.
std::string unquoted(std::string value)
{
    // The size test keeps a lone quote character from counting as both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool contains(const std::string& text, const char* marker)
{
    return text.find(marker) != std::string::npos;
}

const IspPartRow& partRowFor(const std::string& path)
{
    // The table's order decides when a path holds several markers, and folder names count as well
    // as the file name. The null test comes first because a null marker must not reach find.
    for (const IspPartRow& row : IspPartTable)
        if (!row.marker || contains(path, row.marker))
            return row;
    return IspPartTable.back();
}

const IspFuseRow& fuseRowFor(const std::string& path)
{
    const bool bootloader = contains(path, IspBootMarker);
    // Both values of the flag have a row without a marker, placed after the marked ones, so the
    // search ends inside the table. "/Boot/MEGA644P.hex" holds neither "MEGA8" nor "MEGA168" and
    // takes the third row, though partRowFor gives it the "MEGA644P" chip option.
    for (const IspFuseRow& row : IspFuseTable)
        if (row.bootloader == bootloader && (!row.marker || contains(path, row.marker)))
            return row;
    return IspFuseTable.back();
}

bool isExecutableFile(const fs::path& p)
{
    std::error_code ec;
    // status follows symbolic links, so a link to an executable file counts. A missing file or an
    // error ends in false, not in an exception.
    const fs::file_status st = fs::status(p, ec);
    if (ec || !fs::is_regular_file(st))
        return false;
#ifdef _WIN32
    return true;
#else
    using fs::perms;
    // One execute bit of the three is enough; whether it applies to the current user is not
    // tested.
    return (st.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
#endif
}

#ifdef _WIN32
constexpr char SearchPathSeparator = ';';
#else
constexpr char SearchPathSeparator = ':';
#endif

}  // namespace

IspSettings ReadIspSettings(const IniFile& file, const std::string& portSelectorText)
{
    IspSettings s;
    // Set before the reads because each key's present value serves as its default: without a
    // "Port" entry the selector's text stays.
    s.Port = portSelectorText;
    s.Programmer = unquoted(file.readString(IspSettingsSection, "Programmer", s.Programmer));
    s.Port = unquoted(file.readString(IspSettingsSection, "Port", s.Port));
    s.Parameter = unquoted(file.readString(IspSettingsSection, "Parameter", s.Parameter));
    return s;
}

IspSettings ReadIspSettingsFile(const std::string& programFolder, const std::string& portSelectorText)
{
    IniFile file;
    const std::string path = utf8FromPath(pathFromUtf8(programFolder) / IspSettingsFileName);
    // A file that cannot be read counts as missing: the run goes on with the defaults.
    if (!file.loadFile(path))
        file = IniFile();
    return ReadIspSettings(file, portSelectorText);
}

std::vector<std::string> SplitArguments(std::string_view text)
{
    std::vector<std::string> out;
    std::string current;
    // Kept apart from current being empty, so that "" still yields an argument. For example, -b "x
    // y"z "" gives three: -b, then x yz, then an empty one.
    bool inArgument = false;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inArgument)
                out.push_back(std::move(current));
            // A moved-from string has no specified content, so it is emptied before the next
            // argument is collected.
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        out.push_back(std::move(current));
    return out;
}

std::string BareFileName(const std::string& path)
{
    return utf8FromPath(pathFromUtf8(path).filename());
}

std::string FolderOf(const std::string& path)
{
    return utf8FromPath(pathFromUtf8(path).parent_path());
}

IspCommand IspCommandLine(const IspSettings& settings, const std::string& chosenFile, const std::string& flashFile)
{
    const IspPartRow& part = partRowFor(chosenFile);
    const IspFuseRow& fuse = fuseRowFor(chosenFile);
    const std::string flashed = flashFile + IspFlashFormat;

    IspCommand cmd;
    cmd.bootloader = fuse.bootloader;
    cmd.boardName = fuse.boardName;
    cmd.shownArguments = "-c " + settings.Programmer + " -P " + settings.Port + " " + settings.Parameter +
                         part.option + Cp1252FromUtf8(flashed) + fuse.option;

    // The same arguments, built from the same texts; only the outside values are kept whole.
    auto& a = cmd.arguments;
    a = {"-c", Utf8FromCp1252(settings.Programmer), "-P", Utf8FromCp1252(settings.Port)};
    for (std::string& p : SplitArguments(Utf8FromCp1252(settings.Parameter)))
        a.push_back(std::move(p));
    std::vector<std::string> chip = SplitArguments(part.option);
    chip.back() += flashed;  // "flash:w:" + the copy's path and format, one argument
    a.insert(a.end(), chip.begin(), chip.end());
    for (std::string& f : SplitArguments(fuse.option))
        a.push_back(std::move(f));
    return cmd;
}

std::optional<std::string> FindIspProgrammer(const std::vector<std::string>& folders, std::string_view searchPath)
{
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        const fs::path p = pathFromUtf8(folder) / IspProgramFileName;
        if (isExecutableFile(p))
            return utf8FromPath(p);
    }
    std::size_t start = 0;
    // The last entry has no separator behind it: end becomes the text's size, and start = end + 1
    // then ends the loop. An empty search path makes one pass with an empty entry, which is
    // skipped below.
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(SearchPathSeparator, start);
        if (end == std::string_view::npos)
            end = searchPath.size();
        std::string entry(searchPath.substr(start, end - start));
#ifdef _WIN32
        if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"')
            entry = entry.substr(1, entry.size() - 2);
#endif
        // Empty and relative entries would name the current folder: not a place to run programs from.
        const fs::path dir = pathFromUtf8(entry);
        if (!entry.empty() && dir.is_absolute() && isExecutableFile(dir / IspProgramFileName))
            return utf8FromPath(dir / IspProgramFileName);
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> CreatePrivateFolder()
{
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec)
        return std::nullopt;
#ifdef _WIN32
    // A new name in the user's own temporary folder, whose access list already keeps other users out.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "rq-isp-%08x", static_cast<unsigned>(random()));
        const fs::path folder = base / name;
        if (fs::create_directory(folder, ec))
            return utf8FromPath(folder);
    }
    return std::nullopt;
#else
    // mkdtemp creates the folder with mode 0700 under a name nobody had: no other user can put a file
    // or a link into it before or during the run.
    std::string pattern = (base / "rq-isp-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return std::nullopt;
    return pattern;
#endif
}

void RemovePrivateFolder(const std::string& folder)
{
    std::error_code ec;
    fs::remove_all(pathFromUtf8(folder), ec);
}

std::optional<std::string> CopyIntoFolder(const std::string& file, const std::string& folder)
{
    const fs::path source = pathFromUtf8(file);
    const fs::path name = source.filename();
    std::error_code ec;
    if (name.empty() || name == "." || name == ".." || !fs::is_regular_file(source, ec))
        return std::nullopt;
    const fs::path copy = pathFromUtf8(folder) / name;
    if (!fs::copy_file(source, copy, fs::copy_options::none, ec) || ec)
        return std::nullopt;
    return utf8FromPath(copy);
}

std::string WithCarriageReturns(std::string_view chunk, bool& afterCr)
{
    std::string out;
    out.reserve(chunk.size() + chunk.size() / 16);
    for (const char c : chunk) {
        if (c == '\n' && !afterCr)
            out += '\r';
        out += c;
        // Remembered across calls, so a pair split between chunks is not doubled: "a\r" followed
        // by "\nb\n" comes out as "a\r" and "\nb\r\n".
        afterCr = (c == '\r');
    }
    return out;
}

}  // namespace rq
