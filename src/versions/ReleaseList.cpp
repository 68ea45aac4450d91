/*
 * Turns the lines of the release list into tab names, list rows and memo lines. Everything starts
 * from the marker lines: the name line follows its marker, and the other fields lie at fixed
 * offsets from the name line. Nothing is kept between calls; a row carries the index of its name
 * line, which is the index EntryMemoLines takes to reach the rest of the entry. Tabs and rows
 * apply the same visibility test, so both must be given the same userNameStored to agree.
 */
#include "versions/ReleaseList.h"

#include <algorithm>
#include <unordered_set>

namespace rq {

namespace {

bool isBlankOrControl(char c)
{
    // Without the cast, letters above 127 would be negative where char is signed and would count
    // as blanks.
    return static_cast<unsigned char>(c) <= 32;
}

// Letter case folding of Windows-1252: ASCII, the Latin-1 letters and the four extra pairs.
unsigned char foldCase(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    // 0xD7 is the multiplication sign, in the middle of the capitals; adding 32 would make it
    // equal to the division sign 0xF7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A:
        return 0x9A;
    case 0x8C:
        return 0x9C;
    case 0x8E:
        return 0x9E;
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

std::string folded(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(foldCase(static_cast<unsigned char>(c)));
    return out;
}

void moveTab(std::vector<std::string>& tabs, std::string_view name, std::size_t position)
{
    const auto it =
        std::find_if(tabs.begin(), tabs.end(), [name](const std::string& t) { return SameTextIgnoringCase(t, name); });
    if (it == tabs.end())
        return;
    std::string tab = std::move(*it);
    tabs.erase(it);
    // Clamped after the erase, so a position past the end appends: with two tabs and position 2,
    // one is left after the erase and the tab goes to index 1.
    const std::size_t target = std::min(position, tabs.size());
    tabs.insert(tabs.begin() + static_cast<std::ptrdiff_t>(target), std::move(tab));
}

}  // namespace

std::string TrimBlanks(std::string_view s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && isBlankOrControl(s[b]))
        ++b;
    while (e > b && isBlankOrControl(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(static_cast<unsigned char>(a[i])) != foldCase(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool ContainsText(std::string_view text, std::string_view needle)
{
    // find reports an empty needle at position 0, hence the separate test.
    return !needle.empty() && text.find(needle) != std::string_view::npos;
}

std::vector<std::size_t> MarkerLines(const VersionLineList& lines)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (ContainsText(lines.at(i), EntryMarker))
            out.push_back(i);
    return out;
}

bool IsBetaEntry(const VersionLineList& lines, std::size_t marker)
{
    return ContainsText(lines.at(marker + 1 + EntryLines::FileUrl), BetaUrlTag);
}

bool IsEntryVisible(const VersionLineList& lines, std::size_t marker, bool userNameStored)
{
    return userNameStored || !IsBetaEntry(lines, marker);
}

std::string TabNameOfNameLine(std::string_view nameLine)
{
    std::size_t begin = 0;
    // "VTorquix V1.2" skips one "V", finds the next at index 9 and gives "Torquix".
    while (begin < nameLine.size() && nameLine[begin] == 'V')
        ++begin;
    const std::size_t v = nameLine.find('V', begin);
    const std::string_view name =
        v == std::string_view::npos ? nameLine.substr(begin) : nameLine.substr(begin, v - begin);
    return TrimBlanks(name);
}

std::vector<std::string> BuildTabNames(const VersionLineList& lines, bool userNameStored)
{
    std::vector<std::string> tabs;
    std::unordered_set<std::string> seen;  // folded names, so that a long list stays linear
    for (const std::size_t m : MarkerLines(lines)) {
        if (!IsEntryVisible(lines, m, userNameStored))
            continue;
        std::string name = IsBetaEntry(lines, m) ? std::string(BetaTabName) : TabNameOfNameLine(lines.at(m + 1));
        if (seen.insert(folded(name)).second)
            tabs.push_back(std::move(name));
    }
    // The positions must be filled in rising order, so that a later move does not push an earlier
    // tab from its place. A missing name is skipped, and the others then stand behind whichever
    // tabs come first.
    moveTab(tabs, "Gyrobrain", 0);
    moveTab(tabs, "Torquix", 1);
    moveTab(tabs, "Rotorquadra-Tool", 2);
    return tabs;
}

std::vector<EntryRow> EntryRowsOfTab(const VersionLineList& lines, std::string_view tabName, bool userNameStored)
{
    std::vector<EntryRow> rows;
    for (const std::size_t m : MarkerLines(lines)) {
        // The version window stores one index per row in an array of MaxEntryRows places, so this
        // limit also keeps its writes in range.
        if (rows.size() >= MaxEntryRows)
            break;
        if (!IsEntryVisible(lines, m, userNameStored))
            continue;
        const std::size_t n = m + 1;
        const bool beta = IsBetaEntry(lines, m);
        const bool belongs = beta ? tabName == BetaTabName : ContainsText(lines.at(n), tabName);
        if (!belongs)
            continue;
        std::string text = TrimBlanks(lines.at(n));
        // Padding lines the descriptions up in a fixed-pitch font; a name longer than
        // EntryNameWidth is not cut.
        if (text.size() < EntryNameWidth)
            text.resize(EntryNameWidth, ' ');
        text += lines.at(n + EntryLines::FirstDescription);
        rows.push_back({std::move(text), n});
    }
    return rows;
}

std::vector<std::string> EntryMemoLines(const VersionLineList& lines, std::size_t nameLine)
{
    std::vector<std::string> out;
    const std::string& required = lines.at(nameLine + EntryLines::RequiredVersion);
    if (!TrimBlanks(required).empty()) {
        out.push_back(RequiresPrefix + required);
        out.emplace_back();
    }
    // The last entry has no marker after it and runs to the end of the list.
    for (std::size_t i = nameLine + EntryLines::FirstDescription; i < lines.size(); ++i) {
        if (ContainsText(lines.at(i), EntryMarker))
            break;
        out.push_back(lines.at(i));
    }
    return out;
}

}  // namespace rq
