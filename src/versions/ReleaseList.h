// The release list's entries: marker lines, beta entries, tab names, list rows and the memo text.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "versions/VersionLineList.h"

namespace rq {

inline constexpr const char* EntryMarker = "###";
inline constexpr const char* BetaUrlTag = "RQ_Beta";
inline constexpr const char* BetaTabName = "** BETA **";
inline constexpr std::size_t MaxEntryRows = 100;
inline constexpr std::size_t EntryNameWidth = 50;
inline constexpr const char* NoVersionDataText = "No version data available.";
inline constexpr const char* RequiresPrefix = "## Requires ";

// Without leading and trailing blanks and control characters (bytes up to 32).
std::string TrimBlanks(std::string_view s);
// Windows-1252 text equal without regard to letter case.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
// Needle found anywhere in text, with letter case. An empty needle is found nowhere, as with the
// platform's substring search.
bool ContainsText(std::string_view text, std::string_view needle);

// Relative to an entry's name line n (the line after its marker line).
struct EntryLines {
    static constexpr std::size_t FileUrl = 1;
    static constexpr std::size_t RequiredVersion = 2;
    static constexpr std::size_t ToolUrl = 3;
    static constexpr std::size_t FirstDescription = 4;
};

// Indexes of every marker line, in order.
std::vector<std::size_t> MarkerLines(const VersionLineList& lines);
bool IsBetaEntry(const VersionLineList& lines, std::size_t marker);
// A beta entry is visible only while an HTTP user name is stored.
bool IsEntryVisible(const VersionLineList& lines, std::size_t marker, bool userNameStored);

// The tab name that a non-beta name line gives: the text before its first capital "V" (capital
// "V"s at the start skipped), trimmed.
std::string TabNameOfNameLine(std::string_view nameLine);
// The tabs in their final order: one per distinct name (ignoring case, spelt as first seen), then
// "Gyrobrain", "Torquix" and "Rotorquadra-Tool" moved to the positions 0, 1 and 2.
std::vector<std::string> BuildTabNames(const VersionLineList& lines, bool userNameStored);

struct EntryRow {
    std::string text;      // the list row
    std::size_t nameLine;  // index of the entry's name line
};
// The rows of one tab, at most MaxEntryRows.
std::vector<EntryRow> EntryRowsOfTab(const VersionLineList& lines, std::string_view tabName, bool userNameStored);

// What the memo shows for the entry whose name line is n.
std::vector<std::string> EntryMemoLines(const VersionLineList& lines, std::size_t nameLine);

}  // namespace rq
