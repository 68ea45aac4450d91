#include "platform/IniFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

// Byte strings in and out (no wide-character conversion); the implementation lives in this unit.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/IntegerText.h"

namespace rq {

// SimpleIni reads the text: CSimpleIniA compares names without regard to ASCII case, and with
// multi-key on a repeated key keeps every value in file order, so GetValue gives the first one.
// SimpleIni cannot write a file back as it was: its Save drops lines it does not understand and
// blank lines and merges repeated sections. So the text is kept here line by line, edits change
// single lines, and the reader is handed a copy of the text in which the few lines its parser
// mishandles are blanked: a '[' line without ']' (it takes the next line's key into a garbled
// section, or with nothing after the '[' swallows the next line) and lines that are neither
// section, key nor comment. Zero bytes are handed over as blanks, since the parser stops at the
// first one. With that, a line means the same to the reader and to the editor below.
struct IniFile::Index {
    CSimpleIniA ini{false, true, false};
};

namespace {

enum class LineKind { Blank, Comment, Section, Key, Other };

struct LineInfo {
    LineKind kind = LineKind::Blank;
    std::size_t nameBegin = 0;   // section or key name
    std::size_t nameEnd = 0;
    std::size_t valueBegin = 0;  // key lines: after '=' and the blanks that follow it
};

// The reader's blanks; a zero byte is handed to it as a blank.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\0';
}

char fold(char c)
{
    if (c == '\0')
        return ' ';
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

std::size_t trimRight(std::string_view s, std::size_t begin, std::size_t end)
{
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return end;
}

LineInfo classify(std::string_view line)
{
    LineInfo info;
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i == line.size())
        return info;
    if (line[i] == ';' || line[i] == '#') {
        info.kind = LineKind::Comment;
        return info;
    }
    if (line[i] == '[') {
        const std::size_t close = line.find(']', i + 1);
        if (close == std::string_view::npos) {
            info.kind = LineKind::Other;
            return info;
        }
        std::size_t b = i + 1;
        while (b < close && isBlank(line[b]))
            ++b;
        info.kind = LineKind::Section;
        info.nameBegin = b;
        info.nameEnd = trimRight(line, b, close);
        return info;
    }
    const std::size_t eq = line.find('=', i);
    if (eq == std::string_view::npos || eq == i) {
        info.kind = LineKind::Other;
        return info;
    }
    info.kind = LineKind::Key;
    info.nameBegin = i;
    info.nameEnd = trimRight(line, i, eq);
    std::size_t v = eq + 1;
    while (v < line.size() && isBlank(line[v]))
        ++v;
    info.valueBegin = v;
    return info;
}


bool validSectionName(std::string_view s)
{
    if (s.empty() || isBlank(s.front()) || isBlank(s.back()))
        return false;
    return s.find_first_of(std::string_view("]\r\n\0", 4)) == std::string_view::npos;
}

bool validKeyName(std::string_view k)
{
    if (k.empty() || isBlank(k.front()) || isBlank(k.back()))
        return false;
    if (k.front() == ';' || k.front() == '#' || k.front() == '[')
        return false;
    return k.find_first_of(std::string_view("=\r\n\0", 4)) == std::string_view::npos;
}

std::filesystem::path pathFromUtf8(const std::string& path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

const std::string kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

IniFile::IniFile() = default;
IniFile::IniFile(std::string_view text)
{
    parse(text);
}
IniFile::IniFile(const IniFile&) = default;
IniFile& IniFile::operator=(const IniFile&) = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;
IniFile::~IniFile() = default;

IniFile::Line IniFile::makeLine(std::string content, std::string eol)
{
    const LineInfo info = classify(content);
    Line line{std::move(content), std::move(eol)};
    line.kind = static_cast<int>(info.kind);
    line.nameBegin = info.nameBegin;
    line.nameEnd = info.nameEnd;
    line.valueBegin = info.valueBegin;
    return line;
}

void IniFile::parse(std::string_view text)
{
    bom_.clear();
    lines_.clear();
    index_.reset();
    if (text.substr(0, 3) == kUtf8Bom) {
        bom_ = kUtf8Bom;
        text.remove_prefix(3);
    }
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t brk = text.find_first_of("\r\n", start);
        if (brk == std::string_view::npos) {
            lines_.push_back(makeLine(std::string(text.substr(start)), {}));
            break;
        }
        const std::size_t eolLength = (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? 2 : 1;
        lines_.push_back(makeLine(std::string(text.substr(start, brk - start)), std::string(text.substr(brk, eolLength))));
        start = brk + eolLength;
    }
}

std::string IniFile::text() const
{
    std::string out = bom_;
    for (const Line& l : lines_) {
        out += l.content;
        out += l.eol;
    }
    return out;
}

const IniFile::Index& IniFile::index() const
{
    if (!index_) {
        std::string feed;
        for (const Line& l : lines_) {
            const auto kind = static_cast<LineKind>(l.kind);
            if (kind == LineKind::Comment || kind == LineKind::Section || kind == LineKind::Key) {
                std::string copy = l.content;
                std::replace(copy.begin(), copy.end(), '\0', ' ');
                feed += copy;
            }
            feed += '\n';
        }
        auto built = std::make_shared<Index>();
        built->ini.LoadData(feed);
        index_ = std::move(built);
    }
    return *index_;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const
{
    const std::string s(section), k(key);
    const char* v = index().ini.GetValue(s.c_str(), k.c_str(), nullptr);
    if (!v)
        return std::nullopt;
    return std::string(v);
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view def) const
{
    auto v = value(section, key);
    return v ? *v : std::string(def);
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key, std::int32_t def) const
{
    auto v = value(section, key);
    if (!v)
        return def;
    return ParseInteger(*v).value_or(def);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::sections() const
{
    CSimpleIniA::TNamesDepend names;
    index().ini.GetAllSections(names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    for (const auto& e : names)
        out.emplace_back(e.pItem);
    return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const
{
    const std::string s(section);
    CSimpleIniA::TNamesDepend names;
    index().ini.GetAllKeys(s.c_str(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    for (const auto& e : names)
        if (std::none_of(out.begin(), out.end(), [&](const std::string& k) { return sameName(k, e.pItem); }))
            out.emplace_back(e.pItem);
    return out;
}

std::string IniFile::lineBreak() const
{
    for (const Line& l : lines_)
        if (!l.eol.empty())
            return l.eol;
    return "\r\n";  // the parameter and settings files come from Windows
}

void IniFile::insertLine(std::size_t at, std::string content)
{
    const std::string eol = lineBreak();
    if (at > 0 && lines_[at - 1].eol.empty())
        lines_[at - 1].eol = eol;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), makeLine(std::move(content), eol));
}

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    if (!validSectionName(section) || !validKeyName(key))
        return false;
    std::string v(value);
    std::replace_if(v.begin(), v.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    index_.reset();

    // The key's first line in any block of the section, as the reader finds it.
    bool inSection = false;
    std::optional<std::size_t> firstHeader;
    std::optional<std::size_t> lastKeyOfFirstBlock;
    bool inFirstBlock = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        const auto kind = static_cast<LineKind>(l.kind);
        const std::string_view name = std::string_view(l.content).substr(l.nameBegin, l.nameEnd - l.nameBegin);
        if (kind == LineKind::Section) {
            inSection = sameName(name, section);
            inFirstBlock = inSection && !firstHeader;
            if (inFirstBlock)
                firstHeader = i;
        } else if (kind == LineKind::Key && inSection) {
            if (sameName(name, key)) {
                lines_[i] = makeLine(l.content.substr(0, l.valueBegin) + v, l.eol);
                return true;
            }
            if (inFirstBlock)
                lastKeyOfFirstBlock = i;
        }
    }

    std::string line = std::string(key) + "=" + v;
    if (firstHeader) {
        insertLine((lastKeyOfFirstBlock ? *lastKeyOfFirstBlock : *firstHeader) + 1, std::move(line));
        return true;
    }
    // A new section at the end, after a blank line.
    if (!lines_.empty() && static_cast<LineKind>(lines_.back().kind) != LineKind::Blank)
        insertLine(lines_.size(), "");
    insertLine(lines_.size(), "[" + std::string(section) + "]");
    insertLine(lines_.size(), std::move(line));
    return true;
}

bool IniFile::writeInteger(std::string_view section, std::string_view key, std::int64_t value)
{
    return writeString(section, key, std::to_string(value));
}

bool IniFile::writeBool(std::string_view section, std::string_view key, bool value)
{
    return writeString(section, key, value ? "1" : "0");
}

std::string IniFile::ReadErrorText(const std::string& path)
{
    return "Unable to read " + Cp1252FromUtf8(path);
}

std::string IniFile::WriteErrorText(const std::string& path)
{
    return "Unable to write to " + Cp1252FromUtf8(path);
}

IniStatus IniFile::loadFile(const std::string& path)
{
    namespace fs = std::filesystem;
    const IniStatus failed{false, ReadErrorText(path)};
    const fs::path p = pathFromUtf8(path);
    std::error_code ec;
    const fs::file_status st = fs::status(p, ec);
    if (st.type() == fs::file_type::not_found) {
        parse({});
        return {};
    }
    if (ec || fs::is_directory(st))
        return failed;
    const std::optional<std::string> data = ReadWholeFile(p, MaxFileBytes);
    if (!data)
        return failed;
    parse(*data);
    return {};
}

IniStatus IniFile::saveFile(const std::string& path) const
{
    namespace fs = std::filesystem;
    const IniStatus failed{false, WriteErrorText(path)};
    fs::path target = pathFromUtf8(path);
    std::error_code ec;
    // Through a symbolic link to the file it names, so that the link stays a link.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        target = fs::weakly_canonical(target, ec);
        if (ec)
            return failed;
    }
    const fs::file_status st = fs::status(target, ec);
    const bool exists = st.type() != fs::file_type::not_found;
    if (exists) {
        if (ec || !fs::is_regular_file(st))
            return failed;
        // The rename would replace a file that may not be written (read-only) all the same.
        std::FILE* probe = OpenFile(target, "r+b");
        if (!probe)
            return failed;
        std::fclose(probe);
    }

    if (!WriteFileAtomically(target, text()))
        return failed;
    return {};
}

}  // namespace rq
