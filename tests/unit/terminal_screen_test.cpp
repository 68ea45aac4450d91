// The terminal's screen model: control sequences, wrapping, scroll-back, colours, chunking.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/TerminalScreen.h"

using namespace rq;

namespace {
// So small a screen lets short inputs reach the right margin, the bottom row and the scroll-back.
constexpr int kCols = 10;
constexpr int kRows = 4;

// Takes the visible rows only. Cells to the right of the last text do not show in a row's text, so
// "abc" on ten columns compares equal to "abc".
std::vector<std::string> screenRows(const TerminalScreen& s)
{
    std::vector<std::string> rows;
    for (int r = 0; r < s.rows(); ++r)
        rows.push_back(s.rowText(r));
    return rows;
}

// Expected rows are given from the top; the rows after them must be empty.
std::vector<std::string> padded(std::vector<std::string> rows, int count)
{
    // Fills up with empty strings, so leftover text in a row that a case does not list makes the
    // comparison fail.
    rows.resize(static_cast<std::size_t>(count));
    return rows;
}

struct ScreenCase {
    const char* name;
    std::string input;
    std::vector<std::string> rows;
    // Row and column count from 0, while the CUP sequence counts from 1: "\x1b[3;5HX" writes X at
    // row 2, column 4 and leaves the cursor at column 5.
    int cursorRow;
    int cursorCol;
};

// Some literals are split, as in "\x1b" "cX", because a hex escape would swallow following hex
// digits. Ten characters on ten columns leave the cursor at column 9, and the wrap waits for the
// next printed character; that is why LF CR after a full line gives no blank line. In
// "ab\x1b[\r2Cc" the CR acts at once, then the sequence goes on: column 0, two to the right, c.
const ScreenCase kScreenCases[] = {
    {"plain text", "abc", {"abc"}, 0, 3},
    {"LF keeps the column", "ab\ncd", {"ab", "  cd"}, 1, 4},
    {"LF CR starts a line", "ab\n\rcd", {"ab", "cd"}, 1, 2},
    {"CR overwrites", "abcd\rX", {"Xbcd"}, 0, 1},
    {"BS moves back", "abc\bX", {"abX"}, 0, 3},
    {"BS stops at column 0", "\b\bX", {"X"}, 0, 1},
    {"TAB to the next 8-column stop", "a\tb", {"a       b"}, 0, 9},
    {"TAB stops at the last column", "a\t\t\tb", {"a        b"}, 0, 9},
    {"BEL and other C0 ignored", "a\x07" "b\x01\x0e\x0f\x1c" "c\x7f", {"abc"}, 0, 3},
    {"VT and FF act as LF", "a\x0b" "b\x0c" "c", {"a", " b", "  c"}, 2, 3},
    {"CUP row;col", "\x1b[3;5HX", {"", "", "    X"}, 2, 5},
    {"CUP without parameters goes home", "abc\x1b[HX", {"Xbc"}, 0, 1},
    {"HVP f", "\x1b[2;2fX", {"", " X"}, 1, 2},
    {"CUP clamps to the screen", "\x1b[99;99HX", {"", "", "", "         X"}, 3, 9},
    {"CUP with zero parameters", "ab\x1b[0;0HX", {"Xb"}, 0, 1},
    {"CUU", "\x1b[3;3H\x1b[2AX", {"  X"}, 0, 3},
    {"CUD and CUF", "\x1b[B\x1b[5CX", {"", "     X"}, 1, 6},
    {"CUB", "abcdef\x1b[3DX", {"abcXef"}, 0, 4},
    {"zero count moves one", "\x1b[0CX", {" X"}, 0, 2},
    {"CUU clamps at the top", "\x1b[9AX", {"X"}, 0, 1},
    {"CUD clamps at the bottom without scrolling", "a\x1b[9BX", {"a", "", "", " X"}, 3, 2},
    {"EL 0 erases to the end", "abcdef\x1b[3D\x1b[K", {"abc"}, 0, 3},
    {"EL 1 erases to the cursor", "abcdef\x1b[3D\x1b[1K", {"    ef"}, 0, 3},
    {"EL 2 erases the line", "abcdef\x1b[3D\x1b[2K", {""}, 0, 3},
    {"ED 0 erases to the end of screen", "11\n\r22\n\r33\n\r44\x1b[2;2H\x1b[J", {"11", "2"}, 1, 1},
    {"ED 1 erases from the start", "11\n\r22\n\r33\n\r44\x1b[2;2H\x1b[1J", {"", "", "33", "44"}, 1, 1},
    {"ED 2 erases the screen, cursor stays", "11\n\r22\n\r33\n\r44\x1b[2;2H\x1b[2J", {}, 1, 1},
    {"SGR is not printed", "\x1b[1;31mred\x1b[0m.", {"red."}, 0, 4},
    {"private mode swallowed", "a\x1b[?25lb\x1b[?1049hc", {"abc"}, 0, 3},
    {"unknown CSI swallowed", "a\x1b[5;10rb\x1b[!pc\x1b[0 qd\x1b[1:2me", {"abcde"}, 0, 5},
    {"ESC with intermediate swallowed", "a\x1b(Bb\x1b#8c", {"abc"}, 0, 3},
    {"unknown ESC swallowed", "a\x1bZb\x1b=c", {"abc"}, 0, 3},
    {"OSC up to BEL swallowed", "a\x1b]0;title\x07" "b", {"ab"}, 0, 2},
    {"OSC up to ST swallowed", "a\x1b]2;t\x1b\\b", {"ab"}, 0, 2},
    {"DCS swallowed", "a\x1bPq#0;1\x1b\\b", {"ab"}, 0, 2},
    {"CAN cancels a sequence", "a\x1b[1\x18" "b", {"ab"}, 0, 2},
    {"ESC restarts a sequence", "a\x1b[1\x1b[2Cb", {"a  b"}, 0, 4},
    {"C0 acts inside a sequence", "ab\x1b[\r2Cc", {"abc"}, 0, 3},
    {"high byte drops a sequence", "\x1b[3\xF6X", {"X"}, 0, 1},
    {"ESC 7 / ESC 8", "ab\x1b" "7\x1b[3;3Hx\x1b" "8c", {"abc", "", "  x"}, 0, 3},
    {"CSI s / CSI u", "ab\x1b[s\x1b[3;3Hx\x1b[uc", {"abc", "", "  x"}, 0, 3},
    {"ESC c resets", "abc\n\rdef\x1b" "cX", {"X"}, 0, 1},
    {"long line wraps", "0123456789AB", {"0123456789", "AB"}, 1, 2},
    {"wrap is deferred at the last column", "0123456789", {"0123456789"}, 0, 9},
    {"LF CR after a full line adds no blank line", "0123456789\n\rX", {"0123456789", "X"}, 1, 1},
    {"CR after a full line stays on it", "0123456789\rX", {"X123456789"}, 0, 1},
    {"LF at the bottom scrolls", "1\n\r2\n\r3\n\r4\n\r5", {"2", "3", "4", "5"}, 3, 1},
    {"wrap at the bottom scrolls", "\x1b[4;1H0123456789A", {"", "", "0123456789", "A"}, 3, 1},
    {"Windows-1252 text", "\xF6\xE4\x80", {"\xF6\xE4\x80"}, 0, 3},
};

// GoogleTest finds this by argument lookup and prints the case's name on failure; otherwise it
// would dump the bytes of the struct.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// TEST_P needs a fixture class of its own to which the table is bound; it holds no state, so each
// case builds a fresh screen.
class ScreenTable : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenTable, GivesRowsAndCursor)
{
    const ScreenCase& c = GetParam();
    TerminalScreen s(kCols, kRows);
    s.feed(c.input);
    EXPECT_EQ(screenRows(s), padded(c.rows, kRows));
    EXPECT_EQ(s.cursorRow(), c.cursorRow);
    EXPECT_EQ(s.cursorColumn(), c.cursorCol);
}

INSTANTIATE_TEST_SUITE_P(Sequences, ScreenTable, ::testing::ValuesIn(kScreenCases),
                         [](const auto& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "CUP row;col" becomes "CUP_row_col". Case names must
                             // still differ after this replacement. The cast is needed because
                             // isalnum is undefined for negative char values.
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

struct ColourCase {
    std::string input;
    // The cell to look at after the whole input, which need not be the last one written.
    int row;
    int col;
    Rgb fg;
    Rgb bg;
};

// Bold turns a basic colour into its bright form whichever comes first: 31 is 0xCD0000, with 1 it
// is 0xFF0000, and 22 takes that back. The parameters after 38 belong to it, so the 32 in
// "38;5;32" must not select green. Erased cells take the current background, which the case with
// 2K checks at column 5.
const ColourCase kColourCases[] = {
    {"X", 0, 0, PlainColour, 0x000000},
    {"\x1b[31mX", 0, 0, 0xCD0000, 0x000000},
    {"\x1b[37mX", 0, 0, 0xE5E5E5, 0x000000},
    {"\x1b[1;31mX", 0, 0, 0xFF0000, 0x000000},
    {"\x1b[31;1mX", 0, 0, 0xFF0000, 0x000000},
    {"\x1b[1m\x1b[32mX", 0, 0, 0x00FF00, 0x000000},
    {"\x1b[1;31m\x1b[22mX", 0, 0, 0xCD0000, 0x000000},
    {"\x1b[1mX", 0, 0, PlainColour, 0x000000},
    {"\x1b[94mX", 0, 0, 0x5C5CFF, 0x000000},
    {"\x1b[44mX", 0, 0, PlainColour, 0x0000EE},
    {"\x1b[103mX", 0, 0, PlainColour, 0xFFFF00},
    {"\x1b[31;44m\x1b[0mX", 0, 0, PlainColour, 0x000000},
    {"\x1b[31;44m\x1b[mX", 0, 0, PlainColour, 0x000000},
    {"\x1b[1;31;44m\x1b[39mX", 0, 0, PlainColour, 0x0000EE},
    {"\x1b[31;44m\x1b[49mX", 0, 0, 0xCD0000, 0x000000},
    {"\x1b[38;5;32mX", 0, 0, PlainColour, 0x000000},
    {"\x1b[38;2;1;31;41mX", 0, 0, PlainColour, 0x000000},
    {"\x1b[31mA\x1b[32mB", 0, 0, 0xCD0000, 0x000000},
    {"\x1b[31mA\x1b[32mB", 0, 1, 0x00CD00, 0x000000},
    {"\x1b[31mabc\n\r\x1b[0m", 0, 2, 0xCD0000, 0x000000},
    {"\x1b[44m\x1b[2K", 0, 5, PlainColour, 0x0000EE},
    {"\x1b[31;44m\x1b" "7\x1b[0m\x1b" "8X", 0, 0, 0xCD0000, 0x0000EE},
    {"\x1b[31;44m\x1b" "cX", 0, 0, PlainColour, 0x000000},
};

TEST(ScreenColours, CellsTakeTheColourCurrentWhenWritten)
{
    for (const ColourCase& c : kColourCases) {
        TerminalScreen s(kCols, kRows);
        s.feed(c.input);
        EXPECT_EQ(s.cell(c.row, c.col).fg, c.fg) << c.input;
        EXPECT_EQ(s.cell(c.row, c.col).bg, c.bg) << c.input;
    }
}

TEST(ScreenColours, ProgramColourAppliesToReceivedTextToo)
{
    TerminalScreen s(kCols, kRows);
    // The colour set by the program stays in force for all later text until it is set again; a
    // later change leaves cells already written alone.
    s.setTextColour(InfoColour);
    s.feed("ok");
    s.setTextColour(PlainColour);
    s.feed("rx");
    s.setTextColour(AlertColour);
    s.feed("\n\rE");
    EXPECT_EQ(s.cell(0, 0).fg, InfoColour);
    EXPECT_EQ(s.cell(0, 1).fg, InfoColour);
    EXPECT_EQ(s.cell(0, 2).fg, PlainColour);
    EXPECT_EQ(s.cell(0, 3).fg, PlainColour);
    EXPECT_EQ(s.cell(1, 0).fg, AlertColour);
    EXPECT_EQ(s.rowText(0), "okrx");
}

TEST(ScreenColours, ResetFromTheDeviceReturnsToWhiteAndBoldLeavesProgramColours)
{
    TerminalScreen s(kCols, kRows);
    s.setTextColour(OkColour);
    // Bold has a bright form for the basic colours only, so A keeps the program's colour. The
    // reset goes to PlainColour and not back to what setTextColour had chosen.
    s.feed("\x1b[1mA\x1b[0mB");
    EXPECT_EQ(s.cell(0, 0).fg, OkColour);
    EXPECT_EQ(s.cell(0, 1).fg, PlainColour);
    EXPECT_EQ(s.textColour(), PlainColour);
}

TEST(ScreenText, CellsHoldUnicodeOfTheWindows1252Bytes)
{
    TerminalScreen s(kCols, kRows);
    // 0x80 and 0x9F map to code points far from their byte values, so a plain widening of the byte
    // would fail here; 0xF6 is the same in both.
    s.feed("\xF6\x80\x9F");
    EXPECT_EQ(s.cell(0, 0).ch, U'\u00F6');
    EXPECT_EQ(s.cell(0, 1).ch, U'\u20AC');
    EXPECT_EQ(s.cell(0, 2).ch, U'\u0178');
}

// Everything a view can see: every line with every cell, and the cursor.
void expectSameScreen(const TerminalScreen& a, const TerminalScreen& b, const std::string& where)
{
    // Must stop here on a difference, since the loops index both screens by the line count of the
    // first. The count covers the scroll-back as well as the visible rows.
    ASSERT_EQ(a.totalLines(), b.totalLines()) << where;
    for (int i = 0; i < a.totalLines(); ++i)
        for (int c = 0; c < a.columns(); ++c)
            ASSERT_EQ(a.line(i)[c], b.line(i)[c]) << where << " line " << i << " column " << c;
    EXPECT_EQ(a.cursorRow(), b.cursorRow()) << where;
    EXPECT_EQ(a.cursorColumn(), b.cursorColumn()) << where;
    EXPECT_EQ(a.textColour(), b.textColour()) << where;
}

TEST(ScreenChunking, SplitAtEveryByteGivesTheSameScreen)
{
    // Mixes colours, erasing, saved cursors, a title string, wrapping and scrolling, so that a cut
    // can fall inside each kind of sequence.
    const std::string input = "\x1b[2J\x1b[H\x1b[1;32mGyro\x1b[0m: 12\n\r"
                              "\x1b[31;44mRed on blue\x1b[49m\x1b[K\n\r"
                              "\x1b]0;title\x07\x1b(B\x1b[?25l\ttab\bx\x1b[3;4HY\x1b[2A\x1b[1C\x1b[1K"
                              "\x1b" "7\x1b[10;10H\x1b[93mZ\x1b" "8\x1b[s\x1b[u\x1b[5D"
                              "0123456789012345\n\r\xF6\x80 end\n\r\x1b[99;1Hlast\x1b[0m\n\r";
    TerminalScreen whole(kCols, kRows);
    whole.feed(input);
    // Makes sure the input scrolled; otherwise the comparisons would say nothing about the
    // scroll-back.
    ASSERT_GT(whole.historySize(), 0);

    // From 1 to size - 1 neither part is empty. A half-read sequence, the colour and a pending
    // wrap must all carry over from one feed call to the next.
    for (std::size_t k = 1; k < input.size(); ++k) {
        TerminalScreen split(kCols, kRows);
        split.feed(std::string_view(input).substr(0, k));
        split.feed(std::string_view(input).substr(k));
        expectSameScreen(whole, split, "split at " + std::to_string(k));
    }
    TerminalScreen bytewise(kCols, kRows);
    for (char ch : input)
        bytewise.feed(std::string_view(&ch, 1));
    expectSameScreen(whole, bytewise, "byte by byte");
}

TEST(ScreenScrollback, KeepsTheNewestLinesUpToTheLimit)
{
    TerminalScreen s(kCols, kRows);
    // Fifty lines more than scroll-back and screen hold together, so the oldest have to be
    // dropped.
    const int lines = TerminalScreen::ScrollbackLines + kRows + 50;
    for (int i = 0; i < lines; ++i)
        s.feed("\n\r" + std::to_string(i));
    // The first "\n\r" scrolls nothing: line i is on row i + 1 before scrolling.
    EXPECT_EQ(s.historySize(), TerminalScreen::ScrollbackLines);
    EXPECT_EQ(s.totalLines(), TerminalScreen::ScrollbackLines + kRows);
    EXPECT_EQ(s.rowText(kRows - 1), std::to_string(lines - 1));
    EXPECT_EQ(s.lineText(s.totalLines() - 1), std::to_string(lines - 1));
    const int oldest = lines - 1 - (s.totalLines() - 1);
    EXPECT_EQ(s.lineText(0), std::to_string(oldest));
    // Counts each line that left the screen, including those since dropped from the scroll-back,
    // so it goes on rising when historySize has reached its limit.
    EXPECT_EQ(s.scrolledLines(), static_cast<std::uint64_t>(lines + 1 - kRows));
}

TEST(ScreenScrollback, ScrolledLinesMoveIntoTheScrollback)
{
    TerminalScreen s(kCols, kRows);
    s.feed("\x1b[31mA\x1b[0m\n\rB\n\rC\n\rD\n\rE");
    ASSERT_EQ(s.historySize(), 1);
    EXPECT_EQ(s.lineText(0), "A");
    // The whole cells move, not just their text, so the red of A is still there in the
    // scroll-back.
    EXPECT_EQ(s.line(0)[0].fg, 0xCD0000u);
    EXPECT_EQ(s.rowText(0), "B");
}

TEST(ScreenSize, DefaultIs90By25)
{
    TerminalScreen s;
    EXPECT_EQ(s.columns(), 90);
    EXPECT_EQ(s.rows(), 25);
}

TEST(ScreenSize, WideningKeepsContentAndWrapsLater)
{
    TerminalScreen s;
    s.feed("\n\r\x1b[32mhello\x1b[0m\n\rworld");
    s.setColumns(96);
    EXPECT_EQ(s.columns(), 96);
    EXPECT_EQ(s.rowText(1), "hello");
    EXPECT_EQ(s.cell(1, 0).fg, 0x00CD00u);
    EXPECT_EQ(s.rowText(2), "world");
    EXPECT_EQ(s.cursorRow(), 2);
    EXPECT_EQ(s.cursorColumn(), 5);
    // The CR returns to column 0 of row 2, and 96 characters then fill that row exactly. Row 3
    // stays empty because the wrap waits for one more character.
    s.feed("\r" + std::string(96, 'x'));
    EXPECT_EQ(s.rowText(2), std::string(96, 'x'));
    EXPECT_EQ(s.rowText(3), "");
}

TEST(ScreenSize, NarrowingCutsLinesAndClampsTheCursor)
{
    TerminalScreen s(kCols, kRows);
    s.feed("0123456789");
    // The cursor stood at column 9 and is brought back to the last column that is left, 3; the
    // text beyond it is cut off, not wrapped.
    s.setColumns(4);
    EXPECT_EQ(s.rowText(0), "0123");
    EXPECT_EQ(s.cursorColumn(), 3);
}

TEST(ScreenSize, FewerRowsMoveLinesAboveTheCursorIntoTheScrollback)
{
    TerminalScreen s(kCols, kRows);
    s.feed("1\n\r2\n\r3\n\r4");
    // Two rows have to go, and they are taken from the top so that the cursor's line stays
    // visible: "1" and "2" move to the scroll-back and the cursor goes from row 3 to row 1.
    s.setRows(2);
    EXPECT_EQ(s.historySize(), 2);
    EXPECT_EQ(screenRows(s), (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(s.lineText(0), "1");
    EXPECT_EQ(s.cursorRow(), 1);
    // Growing adds empty rows at the bottom and does not fetch lines back from the scroll-back.
    s.setRows(5);
    EXPECT_EQ(s.historySize(), 2);
    EXPECT_EQ(screenRows(s), (std::vector<std::string>{"3", "4", "", "", ""}));
    EXPECT_EQ(s.cursorRow(), 1);
}

TEST(ScreenClear, EmptiesScreenAndScrollbackAndRestartsTheParser)
{
    TerminalScreen s(kCols, kRows);
    for (int i = 0; i < 10; ++i)
        s.feed("line\n\r");
    // Leaves a sequence open. If clear did not restart the parser, the D of "Debug" would complete
    // it as a cursor movement and only "ebug" would appear.
    s.feed("\x1b[");
    // Set before clear, because the program's colour is expected to survive it.
    s.setTextColour(InfoColour);
    s.clear();
    EXPECT_EQ(s.historySize(), 0);
    EXPECT_EQ(screenRows(s), padded({}, kRows));
    EXPECT_EQ(s.cursorRow(), 0);
    EXPECT_EQ(s.cursorColumn(), 0);
    s.feed("Debug");
    EXPECT_EQ(s.rowText(0), "Debug");
    EXPECT_EQ(s.cell(0, 0).fg, InfoColour);
}

TEST(ScreenParser, UnterminatedOscDoesNotSwallowTextForGood)
{
    TerminalScreen s(kCols, kRows);
    // The string has no terminator and exceeds the limit by 100 bytes. The next feed erases
    // whatever of it was printed, so row 0 shows only the new text.
    s.feed("\x1b]" + std::string(TerminalScreen::MaxControlStringBytes + 100, 'x'));
    s.feed("\x1b[2J\x1b[Hhello");
    EXPECT_EQ(s.rowText(0), "hello");
}

TEST(ScreenParser, HugeParametersAreClamped)
{
    TerminalScreen s(kCols, kRows);
    // Numbers too large even for 64 bits must neither overflow nor wrap round; the cursor ends in
    // the last cell.
    s.feed("\x1b[99999999999999999999;99999999999999999999HX");
    EXPECT_EQ(s.rowText(kRows - 1), "         X");
    // Twenty parameters in one sequence: however many are used, none of the digits may be printed
    // as text.
    s.feed("\x1b[H\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20mY");
    EXPECT_EQ(s.rowText(0), "Y");
}

TEST(ScreenChanges, CountGrowsOnFeedClearAndResize)
{
    TerminalScreen s(kCols, kRows);
    auto n = s.changeCount();
    // Empty input changes nothing and must not count, so a view comparing counts has no reason to
    // repaint. The tests ask only for growth, not for a certain step.
    s.feed("");
    EXPECT_EQ(s.changeCount(), n);
    s.feed("a");
    EXPECT_GT(s.changeCount(), n);
    n = s.changeCount();
    s.clear();
    EXPECT_GT(s.changeCount(), n);
    n = s.changeCount();
    s.setColumns(20);
    EXPECT_GT(s.changeCount(), n);
}

}  // namespace
