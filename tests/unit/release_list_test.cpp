// The release list: line splitting, entries, tab names and order, list rows and the memo text.
#include <gtest/gtest.h>

#include "versions/ReleaseList.h"
#include "versions/VersionLineList.h"

using namespace rq;
using Lines = std::vector<std::string>;

namespace {

// Puts one string on each line, so an index into the strings handed in is also the line number
// that MarkerLines, nameLine and EntryMemoLines work with.
VersionLineList list(const Lines& lines)
{
    VersionLineList l;
    for (const std::string& s : lines)
        l.append(s);
    return l;
}

// One entry: marker, name line, file URL, required version, tool URL, description.
Lines entry(const std::string& name, const std::string& url = "http://h/f.hex", const std::string& description = "d")
{
    // Six lines per entry put the markers of joined entries at 0, 6, 12 and their name lines at 1,
    // 7, 13. The required version stays blank, so these entries have no requirement heading in
    // their memo.
    return {"###", name, url, "", "http://h/tool.zip", description};
}

// Parts may differ in length: a one-line header in front moves the markers of the entries after it
// from 0 and 6 to 1 and 7.
Lines join(std::initializer_list<Lines> parts)
{
    Lines out;
    for (const Lines& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::string padded(std::string name, const std::string& description)
{
    // The name column is 50 characters wide: "Gyrobrain V0.70" has 15 and gets 35 blanks. Without
    // the check, resize would cut a longer name, while a list row keeps it whole.
    if (name.size() < 50)
        name.resize(50, ' ');
    return name + description;
}

}  // namespace

TEST(VersionLineList, SplitsLikeThePlatformStringList)
{
    const struct {
        // A std::string, because the NUL case needs its explicit length of 9; a plain C string
        // would end at the NUL and not test it.
        std::string text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},  // NUL ends the text
        {"x\xF6y\r\n", {"x\xF6y"}},
    };
    // A break ends a line and does not open a new one, so "a\r\n" is one line, while "\r\n" alone
    // is one empty line.
    for (const auto& c : cases)
        EXPECT_EQ(VersionLineList::SplitLines(c.text), c.lines) << '"' << c.text << '"';
}

TEST(VersionLineList, LinesBeyondTheEndReadEmpty)
{
    const VersionLineList l = list({"a"});
    EXPECT_EQ(l.at(0), "a");
    EXPECT_EQ(l.at(1), "");
    // An entry cut off at the end of the list can so be read by fixed offsets, its absent lines
    // counting as blank.
    EXPECT_EQ(l.at(1000000), "");
}

TEST(ReleaseList, TextHelpers)
{
    EXPECT_EQ(TrimBlanks(" \t\x01 Gyro brain \r\x1F"), "Gyro brain");
    EXPECT_EQ(TrimBlanks("\xA0x\xA0"), "\xA0x\xA0");  // bytes above 127 are no blanks
    EXPECT_TRUE(SameTextIgnoringCase("GyroBrain", "gyrobrain"));
    // 0xC4 and 0xE4 are the upper and lower case of one Windows-1252 letter, so folding ASCII
    // letters alone would not be enough.
    EXPECT_TRUE(SameTextIgnoringCase("\xC4rger", "\xE4RGER"));
    EXPECT_FALSE(SameTextIgnoringCase("Gyrobrain", "Gyrobrain2"));
    EXPECT_TRUE(ContainsText("Gyrobrain2 V0.10", "Gyrobrain"));
    EXPECT_FALSE(ContainsText("gyrobrain V1", "Gyrobrain"));
    // Unlike std::string::find, which finds an empty text at position 0, an empty search text
    // matches nothing.
    EXPECT_FALSE(ContainsText("anything", ""));
}

TEST(ReleaseList, MarkersBetaAndVisibility)
{
    const VersionLineList l = list(join({{"header"}, entry("A V1"), entry("B V1", "http://h/RQ_Beta/b.hex")}));
    const std::vector<std::size_t> markers = MarkerLines(l);
    ASSERT_EQ(markers, (std::vector<std::size_t>{1, 7}));
    EXPECT_FALSE(IsBetaEntry(l, 1));
    EXPECT_TRUE(IsBetaEntry(l, 7));
    EXPECT_TRUE(IsEntryVisible(l, 1, false));
    EXPECT_FALSE(IsEntryVisible(l, 7, false));
    EXPECT_TRUE(IsEntryVisible(l, 7, true));
}

TEST(ReleaseList, MarkerAmongAnEntrysLinesOpensAnEntryOfItsOwn)
{
    // The second marker is also read as the first entry's required-version line, and the lines
    // after it by position as the first entry's description.
    const VersionLineList l = list({"###", "A V1", "http://h/a", "### x", "B V2", "http://h/b", "", "desc"});
    EXPECT_EQ(MarkerLines(l), (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(EntryMemoLines(l, 1), (Lines{"## Requires ### x", "", "http://h/b", "", "desc"}));
    EXPECT_EQ(EntryMemoLines(l, 4), Lines{});  // "desc" is the second entry's tool URL line
    EXPECT_EQ(BuildTabNames(l, false), (Lines{"A", "B"}));
}

// The cases fit one rule: skip leading capital Vs, take the text up to the next capital V, then
// trim blanks. "VVersion 2" thus loses both Vs, and a line without a capital V is its own tab
// name.
TEST(ReleaseList, TabNameOfANameLine)
{
    const struct {
        const char* line;
        const char* tab;
    } cases[] = {
        {"Gyrobrain V0.70", "Gyrobrain"},
        {"  Torquix   V2", "Torquix"},
        {"V1.0 Test", "1.0 Test"},
        {"VVersion 2", "ersion 2"},
        {"No capital vee here", "No capital vee here"},
        {"Rotorquadra-Tool V1.52", "Rotorquadra-Tool"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TabNameOfNameLine(c.line), c.tab) << c.line;
}

TEST(ReleaseList, TabsAreDistinctAndTheBoardsComeFirst)
{
    const struct {
        const char* name;
        Lines lines;
        // Handed to BuildTabNames; without it beta entries give no tab at all. With it they share
        // one tab, which stands where the first beta entry is in the list.
        bool user;
        Lines tabs;
    } cases[] = {
        {"no marker", {"just", "text"}, false, {}},
        {"only beta, no user", entry("G V1", "http://h/RQ_Beta/x"), false, {}},
        {"prefix names",
         join({entry("Gyrobrain V0.70"), entry("Gyrobrain2 V0.10")}),
         false,
         {"Gyrobrain", "Gyrobrain2"}},
        {"case keeps the first spelling",
         join({entry("gyrobrain V1"), entry("Other V1"), entry("Gyrobrain V2")}),
         false,
         {"gyrobrain", "Other"}},
        {"fixed positions",
         join({entry("Zeta V1"), entry("Rotorquadra-Tool V1"), entry("Torquix V1"), entry("Alpha V1"),
               entry("Gyrobrain V1")}),
         false,
         {"Gyrobrain", "Torquix", "Rotorquadra-Tool", "Zeta", "Alpha"}},
        {"fewer tabs than the position",
         join({entry("Rotorquadra-Tool V1"), entry("Gyrobrain V1")}),
         false,
         {"Gyrobrain", "Rotorquadra-Tool"}},
        {"single Torquix", entry("Torquix V1"), false, {"Torquix"}},
        {"beta with user",
         join({entry("X V1"), entry("G V2", "http://h/RQ_Beta/g"), entry("Y V1")}),
         true,
         {"X", "** BETA **", "Y"}},
    };
    // The fixed places are first for Gyrobrain, second for Torquix and third for Rotorquadra-Tool,
    // and the other tabs keep list order. With two tabs there is no third place, so
    // Rotorquadra-Tool takes the last one.
    for (const auto& c : cases)
        EXPECT_EQ(BuildTabNames(list(c.lines), c.user), c.tabs) << c.name;
}

TEST(ReleaseList, RowsOfATab)
{
    const VersionLineList l =
        list(join({entry("Gyrobrain V0.70", "u", "first"), entry("  Gyrobrain2 V0.10 ", "u", " second"),
                   entry("Beta Gyrobrain V1", "http://h/RQ_Beta/b", "beta")}));
    const std::vector<EntryRow> gyro = EntryRowsOfTab(l, "Gyrobrain", true);
    // The tab name is searched for inside the entry name, so Gyrobrain2 is listed under Gyrobrain
    // too. The third entry also contains the name, but as a beta entry it belongs to the beta tab
    // alone.
    ASSERT_EQ(gyro.size(), 2u);
    EXPECT_EQ(gyro[0].text, padded("Gyrobrain V0.70", "first"));
    EXPECT_EQ(gyro[0].nameLine, 1u);
    EXPECT_EQ(gyro[1].text, padded("Gyrobrain2 V0.10", " second"));  // the description unchanged
    EXPECT_EQ(gyro[1].nameLine, 7u);
    const std::vector<EntryRow> beta = EntryRowsOfTab(l, "** BETA **", true);
    ASSERT_EQ(beta.size(), 1u);
    EXPECT_EQ(beta[0].nameLine, 13u);
    EXPECT_TRUE(EntryRowsOfTab(l, "** BETA **", false).empty());
    // Letter case counts when entries are matched to their tab.
    EXPECT_TRUE(EntryRowsOfTab(l, "gyrobrain", true).empty());
}

TEST(ReleaseList, LongNamesAndTheRowLimit)
{
    const std::string fifty(50, 'N');
    // Names of 50 and 51 characters lie on both sides of the column width: neither gets a blank
    // before its description, and neither is cut.
    const VersionLineList l = list(join({entry(fifty, "u", "d"), entry(fifty + "X", "u", "d")}));
    const std::vector<EntryRow> rows = EntryRowsOfTab(l, "N", false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, fifty + "d");
    EXPECT_EQ(rows[1].text, fifty + "Xd");

    Lines many;
    for (int i = 0; i < 120; ++i) {
        const Lines e = entry("Board V" + std::to_string(i));
        many.insert(many.end(), e.begin(), e.end());
    }
    const std::vector<EntryRow> first = EntryRowsOfTab(list(many), "Board", false);
    ASSERT_EQ(first.size(), 100u);
    // The limit keeps the first 100 entries in list order, V0 to V99, and drops V100 to V119.
    EXPECT_EQ(first.back().text, padded("Board V99", "d"));
}

TEST(ReleaseList, MemoOfAnEntry)
{
    const struct {
        const char* name;
        Lines lines;
        Lines memo;
    } cases[] = {
        {"requirement and description",
         {"###", "A V1", "u", "Rotorquadra-Tool V1.52 ", "t", "d1", "d2", "###", "B"},
         {"## Requires Rotorquadra-Tool V1.52 ", "", "d1", "d2"}},
        {"blank requirement", {"###", "A V1", "u", "  \t", "t", "d1"}, {"d1"}},
        {"ends after the tool URL", {"###", "A V1", "u", "", "t"}, {}},
        {"list ends early", {"###", "A V1"}, {}},
        {"description stops at a marker", {"###", "A V1", "u", "", "t", "d1", "x ### y", "d2"}, {"d1"}},
    };
    // A requirement that is not blank is copied untrimmed and followed by an empty line; a blank
    // one leaves out both. A marker ends the description even in the middle of a line, as in "x
    // ### y".
    for (const auto& c : cases)
        EXPECT_EQ(EntryMemoLines(list(c.lines), 1), c.memo) << c.name;
}
