// Chart CSV files: export and import through the dialogs, the number forms, and malformed files.
#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "monitor/ChartCsv.h"
#include "monitor/MonitorReplies.h"
#include "platform/fake/ScriptedDialogs.h"

namespace rq {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps "\r\n" as two characters, so the comparisons below check the line ends too. A
// file that cannot be opened reads as an empty string rather than failing here.
std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces an existing file. Binary mode passes LF, CR and CRLF through unchanged, and the stream
// closes on return, so the text is on disk before an import opens it.
void WriteFile(const fs::path& p, const std::string& text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// The header of a full export while the 32 series still have their default titles: quoted, parted
// by semicolons, with the index column in front and CRLF at the end.
std::string AllTitlesHeader()
{
    std::string h = "\"Index\"";
    for (int k = 0; k < 32; ++k)
        h += ";\"Analog" + std::to_string(k) + "\"";
    return h + "\r\n";
}

// Drives export and import without a user: names pushed to dialogs.files and answers pushed to
// dialogs.answers are what the scripted dialogs return, while boxes and fileRequests record what
// was shown. Each test gets its own scope and an empty directory.
struct Csv : ::testing::Test {
    // The mode is a parameter so that a derived fixture can build the scope for another device; it
    // has to be known when the member is constructed, before SetUp runs.
    explicit Csv(std::uint8_t deviceMode = ScopeData::MulticopterMode) : scope(deviceMode) {}
    ScopeData scope;
    ScriptedDialogs dialogs;
    fs::path dir;

    void SetUp() override
    {
        scope.FirstPaintSetup();
        scope.ApplyPaintColours();
        scope.ChartReady = true;
        // The seed is the same for a whole run, so it is the test name that keeps two tests of
        // this fixture out of each other's directory.
        dir =
            fs::temp_directory_path() / ("rq_csv_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An aborted run may have left files here. Tests that count directory entries or expect an
        // empty directory depend on this removal.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A running recording of n 'D' frames; channel k of frame f has the value f * 100 - k.
    void record(int n)
    {
        // The recording is left running on return, so record(0) only starts one. Afterwards ScopeX
        // is n + 1, the x of the next point, because x starts at 1.
        scope.BStartClick();
        std::array<std::uint8_t, 66> payload{};
        for (int f = 0; f < n; ++f) {
            scope.ScopeTick(payload);
            // Negative values wrap in the cast: frame 0, channel 5 is sent as 65531 and is
            // expected back as -5 in the default mode, which reads samples as signed.
            for (unsigned k = 0; k < 32; ++k)
                scope.AddScopeSample(k, static_cast<std::uint16_t>(f * 100 - static_cast<int>(k)));
        }
    }
    // Queues the file name and the answer to the "only visible" question, then exports. The
    // default No asks for all series, which succeeds only if none of them is short of points.
    ChartCsv::Result exportTo(const fs::path& file, MsgAnswer onlyVisible = MsgAnswer::No, char dec = '.')
    {
        dialogs.files.push_back(file.string());
        dialogs.answers.push_back(onlyVisible);
        return ChartCsv::BExportCSVClick(scope, dialogs, dec);
    }
    // Goes through a real file and the load dialog, unlike the tests that call ImportText
    // directly. The file in.csv stays in the test directory until TearDown.
    ChartCsv::Result load(const std::string& text, char dec = '.')
    {
        const fs::path file = dir / "in.csv";
        WriteFile(file, text);
        dialogs.files.push_back(file.string());
        return ChartCsv::BLoadCSVClick(scope, dialogs, dec);
    }
    const ChartSeries& series(std::size_t k) const { return scope.chart().series(k); }
};

// The refusal comes before the save dialog: one error box is shown and no file name is requested.
TEST_F(Csv, ExportWithoutRecordingShowsTheNoDataBox)
{
    EXPECT_EQ(ChartCsv::BExportCSVClick(scope, dialogs, '.').outcome, ChartCsv::Outcome::Refused);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "FEHLER / ERROR");
    EXPECT_EQ(dialogs.boxes[0].text, "Keine Werte zum Exportieren.\n\nNo data.");
    EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(dialogs.fileRequests.empty());
}

TEST_F(Csv, ExportAfterOneRecordWritesOneDataLine)
{
    record(1);
    // One record at x = 1 leaves ScopeX at 2. The index column does not use x; it counts lines
    // from 0.
    ASSERT_EQ(scope.ScopeX, 2);
    const fs::path file = dir / "one.csv";
    EXPECT_EQ(exportTo(file).outcome, ChartCsv::Outcome::Done);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Save as...");
    EXPECT_EQ(dialogs.fileRequests[0].defaultSuffix, "csv");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Export CSV...");
    EXPECT_EQ(dialogs.boxes[0].text, "Nur aktive/sichtbare Daten speichern ?  (Save only active/visible data ?) "
                                     "\n\nJA (YES) = nur sichtbare  (only visible)\nNEIN (NO) = alle Daten (all data)");
    EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::Question);
    EXPECT_EQ(dialogs.boxes[0].buttons, MsgButtons::YesNo);
    // Frame 0 holds -k in channel k, so the line reads 0;0;-1;-2 and so on down to -31.
    std::string line = "0";
    for (int k = 0; k < 32; ++k)
        line += ";" + std::to_string(-k);
    EXPECT_EQ(ReadFile(file), AllTitlesHeader() + line + "\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
}

TEST_F(Csv, ExportOfVisibleSeriesCountsLinesBySeriesZeroEvenWhenHidden)
{
    record(3);
    // Series 0 is hidden although it sets the number of lines, and series 20 is switched on from
    // outside the first sixteen. The columns must then be 1 to 15 and 20, still with three lines.
    scope.chart().series(0).setActive(false);
    scope.chart().series(20).setActive(true);
    const fs::path file = dir / "visible.csv";
    ASSERT_EQ(exportTo(file, MsgAnswer::Yes).outcome, ChartCsv::Outcome::Done);
    std::string expected = "\"Index\"";
    for (int k = 1; k < 16; ++k)
        expected += ";\"Analog" + std::to_string(k) + "\"";
    expected += ";\"Analog20\"\r\n";
    for (int r = 0; r < 3; ++r) {
        expected += std::to_string(r);
        for (int k = 1; k < 16; ++k)
            expected += ";" + std::to_string(r * 100 - k);
        expected += ";" + std::to_string(r * 100 - 20) + "\r\n";
    }
    EXPECT_EQ(ReadFile(file), expected);
}

// No file name is queued, which the scripted dialog reports as a cancel. The box list stays empty
// because the question about visible data comes only after a file has been chosen.
TEST_F(Csv, CancelledSaveDialogWritesNothingAndAsksNothing)
{
    record(2);
    EXPECT_EQ(ChartCsv::BExportCSVClick(scope, dialogs, '.').outcome, ChartCsv::Outcome::Cancelled);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(Csv, ImportOfTwoColumnsAndAHundredLines)
{
    // Five points per series exist beforehand, so the counts of 100 and 0 below also prove that
    // the import replaces the old recording instead of adding to it.
    record(5);
    std::string text = "\"Index\";\"Speed\";\"Height\"\r\n";
    for (int r = 0; r < 100; ++r)
        text += std::to_string(r) + ";" + std::to_string(r * 2) + ";" + std::to_string(-r) + "\r\n";
    EXPECT_EQ(load(text).outcome, ChartCsv::Outcome::Done);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Info");
    EXPECT_EQ(dialogs.boxes[0].text, "100 records loaded.\n0 values skipped.");
    EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Load CSV...");
    EXPECT_EQ(series(0).title(), "Speed");
    EXPECT_EQ(series(1).title(), "Height");
    // x comes from the line's position and not from the index column: the line with index 0 lands
    // at x = 1 and the one with index 99 at x = 100.
    for (std::size_t k = 0; k < 2; ++k) {
        ASSERT_EQ(series(k).count(), 100u);
        EXPECT_TRUE(series(k).active());
        EXPECT_EQ(series(k).x(0), 1);
        EXPECT_EQ(series(k).x(99), 100);
        EXPECT_EQ(series(k).pointColour(0), series(k).colour());
    }
    EXPECT_EQ(series(0).y(99), 198);
    EXPECT_EQ(series(1).y(99), -99);
    // Series without a column in the file are emptied, hidden and taken out of the legend, so
    // nothing of the previous recording remains visible.
    for (std::size_t k = 2; k < 32; ++k) {
        EXPECT_EQ(series(k).count(), 0u);
        EXPECT_FALSE(series(k).active());
        EXPECT_FALSE(series(k).showInLegend());
    }
    // The state after a load is that of a stopped recording: ScopeX is one past the last x, and
    // the pending restart makes the next start begin anew rather than append to the loaded points.
    EXPECT_EQ(scope.ScopeX, 101);
    EXPECT_FALSE(scope.TitlesFromDevice);
    EXPECT_FALSE(scope.ScopeRunning);
    EXPECT_TRUE(scope.ScopeRestartPending);
    EXPECT_EQ(scope.BStartCaption, "START");
    EXPECT_EQ(scope.chart().scrollBar(), (ChartScrollState{true, 1, 100, 1}));
    EXPECT_EQ(scope.chart().bottomAxis().minimum(), 1);
    EXPECT_EQ(scope.chart().bottomAxis().maximum(), 200);
}

TEST_F(Csv, ImportCountsWhatItCannotPlot)
{
    struct Case {
        const char* name;
        std::string text;
        char dec;
        // A record is a line after the header, even a blank one. Skipped counts values that are
        // missing, unreadable or beyond the 32nd value column.
        std::int64_t records, skipped;
        // Only the series listed are compared; an inner empty list demands that the series has no
        // points.
        std::vector<std::vector<double>> values; // of series 0, 1, ...
    };
    // An index and 35 value columns, T0 to T34. With 32 series to fill, the last three values
    // count as skipped.
    std::string wide = "Index";
    std::string wideLine = "0";
    for (int c = 0; c < 35; ++c) {
        wide += ";T" + std::to_string(c);
        wideLine += ";" + std::to_string(c);
    }
    // Semicolon and comma both separate fields, and a run of them counts as one. With a decimal
    // comma, 0;1,5;2,5 therefore splits into 0, 1, 5, 2, 5: a gets 1, b gets 5, and the surplus
    // fields are not counted as skipped because the header has no columns for them. A missing
    // value leaves its series one point shorter: after 0;1;2 and 1;3 series a has two points and b
    // has one.
    const Case cases[] = {
        {"short line", "I;a;b\r\n0;1;2\r\n1;3\r\n", '.', 2, 1, {{1, 3}, {2}}},
        {"decimal comma shifts columns", "I;a;b\r\n0;1,5;2,5\r\n", ',', 1, 0, {{1}, {5}}},
        {"comma separators, runs and leading separators", ";;I,,a;;,b\n,0,,7;;8;\n", '.', 1, 0, {{7}, {8}}},
        {"quoted numbers are skipped", "\"I\";\"a\"\r\n0;\"4\"\r\n1;5\r\n", '.', 2, 1, {{5}}},
        {"not numbers", "I;a\n0;x\n1;1.5.2\n2;1e\n3;-2.5e1\n", '.', 4, 3, {{-25}}},
        {"decimal point with comma locale", "I;a\n0;1.5\n", ',', 1, 1, {{}}},
        {"blank line inside", "I;a\r\n0;1\r\n\r\n2;3\r\n", '.', 3, 1, {{1, 3}}},
        {"CR only line ends", "I;a\r0;1\r1;2", '.', 2, 0, {{1, 2}}},
        {"more than 33 columns", wide + "\r\n" + wideLine + "\r\n", '.', 1, 3, {{0}, {1}}},
        {"no value columns", "Index\r\n1\r\n2\r\n", '.', 2, 0, {{}}},
        {"too large for single precision", "I;a\n0;1e39\n1;3.4e38\n", '.', 2, 1, {{static_cast<float>(3.4e38)}}},
    };
    for (const Case& c : cases) {
        // A new scope per case, so that points or titles from the previous case cannot satisfy
        // this one.
        ScopeData fresh;
        fresh.FirstPaintSetup();
        const auto stats = ChartCsv::ImportText(fresh, c.text, c.dec);
        EXPECT_EQ(stats.records, c.records) << c.name;
        EXPECT_EQ(stats.skipped, c.skipped) << c.name;
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            const ChartSeries& s = fresh.chart().series(k);
            // A wrong count ends the whole test here, before the loop below could index past the
            // shorter of the two lists.
            ASSERT_EQ(s.count(), c.values[k].size()) << c.name << " series " << k;
            for (std::size_t i = 0; i < s.count(); ++i)
                EXPECT_EQ(s.y(i), c.values[k][i]) << c.name << " series " << k << " point " << i;
        }
    }
}

TEST_F(Csv, HeaderTitlesLoseTheirQuotesAndWideHeadersKeep32)
{
    // Forty titles such as "T""0", with a doubled quote inside. All quotes are dropped, giving T0,
    // and titles after the 32nd are ignored.
    std::string header = "\"Index\"";
    for (int c = 0; c < 40; ++c)
        header += ";\"T\"\"" + std::to_string(c) + "\"";
    ChartCsv::ImportText(scope, header + "\r\n0;1\r\n", '.');
    EXPECT_EQ(series(0).title(), "T0");
    EXPECT_EQ(series(31).title(), "T31");
    // The only data line has a single value, so series 31 is active because the header names it,
    // not because it has points.
    EXPECT_TRUE(series(31).active());
}

// With no data lines the import reports success and zero records but leaves the chart alone: the
// title "a" from the header is not taken over, and the points, ScopeX and axis range stay as they
// were.
TEST_F(Csv, HeaderOnlyOrEmptyFileChangesNoRecording)
{
    for (const std::string& text : {std::string("\"Index\";\"a\"\r\n"), std::string()}) {
        record(4);
        scope.BStartClick(); // PAUSE
        // The second pass would otherwise still see the box of the first and fail the count of
        // one.
        dialogs.boxes.clear();
        // Sets a visible range of 50 points, a value the axis check below can recognise if the
        // import had reset it.
        scope.SEAnzahlPunkteChange(50);
        EXPECT_EQ(load(text).outcome, ChartCsv::Outcome::Done);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].text, "0 records loaded.\n0 values skipped.");
        EXPECT_EQ(series(0).count(), 4u);
        EXPECT_EQ(series(0).title(), "Analog0");
        EXPECT_TRUE(scope.TitlesFromDevice);
        EXPECT_EQ(scope.ScopeX, 5) << "the kept recording stays exportable and resumable";
        EXPECT_EQ(scope.chart().bottomAxis().minimum(), 1);
        EXPECT_EQ(scope.chart().bottomAxis().maximum(), 50);
        EXPECT_TRUE(scope.chart().scrollBar().enabled);
        // Ends the paused recording, so the next pass starts a fresh one and finds 4 points again
        // instead of resuming this one.
        scope.BStopClick();
    }
}

TEST_F(Csv, CancelledOrUnreadableImportLeavesTheRecording)
{
    record(3);
    EXPECT_EQ(ChartCsv::BLoadCSVClick(scope, dialogs, '.').outcome, ChartCsv::Outcome::Cancelled);
    EXPECT_EQ(scope.ScopeX, 4);
    // The name is queued but the file does not exist. The failure is reported through the result's
    // error text and not in a box, and the recording survives because the file is opened before
    // anything is cleared.
    dialogs.files.push_back((dir / "missing.csv").string());
    const auto r = ChartCsv::BLoadCSVClick(scope, dialogs, '.');
    EXPECT_EQ(r.outcome, ChartCsv::Outcome::FileError);
    EXPECT_NE(r.error.find("Cannot open file"), std::string::npos);
    EXPECT_EQ(scope.ScopeX, 4);
    EXPECT_EQ(series(0).count(), 3u);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Values are stored in single precision, where 0.1 is 0.10000000149011612. The export writes 15
// significant digits of that, so the text differs from what was loaded.
TEST_F(Csv, SinglePrecisionValueComesBackWithFifteenDigits)
{
    ChartCsv::ImportText(scope, "Index;a\r\n0;0.1\r\n", '.');
    for (auto [dec, expected] :
         {std::pair{'.', "0;0.100000001490116\r\n"}, std::pair{',', "0;0,100000001490116\r\n"}}) {
        const fs::path file = dir / "tenth.csv";
        // Only the visible series can be written here: the other 31 are empty after the import,
        // and a full export would be refused.
        ASSERT_EQ(exportTo(file, MsgAnswer::Yes, dec).outcome, ChartCsv::Outcome::Done);
        EXPECT_EQ(ReadFile(file), std::string("\"Index\";\"a\"\r\n") + expected);
    }
}

TEST_F(Csv, ExportThenImportRestoresEveryLine)
{
    // Only starts the recording; the frames are fed below with random 16-bit samples instead of
    // the regular pattern.
    record(0);
    std::mt19937 rng(3);
    std::array<std::uint8_t, 66> payload{};
    for (int f = 0; f < 500; ++f) {
        scope.ScopeTick(payload);
        for (unsigned k = 0; k < 32; ++k)
            scope.AddScopeSample(k, static_cast<std::uint16_t>(rng()));
    }
    // A byte above 0x7F in a title must survive both directions unchanged.
    scope.chart().series(4).setTitle("H\xF6he");
    const fs::path first = dir / "first.csv";
    const fs::path second = dir / "second.csv";
    ASSERT_EQ(exportTo(first).outcome, ChartCsv::Outcome::Done);
    ASSERT_EQ(load(ReadFile(first)).outcome, ChartCsv::Outcome::Done);
    EXPECT_EQ(dialogs.boxes.back().text, "500 records loaded.\n0 values skipped.");
    EXPECT_EQ(series(7).x(0), 1);
    EXPECT_EQ(series(7).x(499), 500);
    ASSERT_EQ(exportTo(second).outcome, ChartCsv::Outcome::Done);
    // Comparing the two files byte by byte covers titles, order, number forms and line ends in one
    // check.
    EXPECT_EQ(ReadFile(second), ReadFile(first));

    // A loaded recording with fractions comes back the same way.
    ChartCsv::ImportText(scope, "I;a;b\n0;0.1;-1e-7\n1;3.25;123456.7\n2;1e20;0.0001\n", '.');
    // Visible series only, since three columns leave 29 series without points. The files can match
    // because 15 digits are more than enough to identify a single-precision value, so a reload
    // gives the same floats.
    ASSERT_EQ(exportTo(first, MsgAnswer::Yes).outcome, ChartCsv::Outcome::Done);
    ASSERT_EQ(load(ReadFile(first)).outcome, ChartCsv::Outcome::Done);
    ASSERT_EQ(exportTo(second, MsgAnswer::Yes).outcome, ChartCsv::Outcome::Done);
    EXPECT_EQ(ReadFile(second), ReadFile(first));
}

TEST_F(Csv, TitlesWithSeparatorsQuotesOrLineBreaksComeBackAsOneTitleEach)
{
    // A board name: up to 16 Windows-1252 bytes, any of them allowed between its ends.
    auto boardName = [](std::string bytes) {
        // The reply has a fixed length, so shorter names are padded with zero bytes before
        // decoding.
        std::vector<std::uint8_t> payload(bytes.begin(), bytes.end());
        payload.resize(ChannelNameLength, 0);
        return MonitorReplies::ChannelName(payload);
    };
    // What the export has to write for each title. Semicolon becomes colon, comma becomes full
    // stop, double quote becomes apostrophe, and CR and LF become one space each, hence the two
    // spaces in the third case. Left as they are, separators would split a title into several
    // columns when loaded and shift the values after it.
    const struct {
        std::string title, written;
    } cases[] = {
        {"Yaw;\"Q\"", "Yaw:'Q'"},                              // renamed with F2
        {boardName("Roll,Nick;\"\xB0\""), "Roll.Nick:'\xB0'"}, // from the board
        {boardName("H\xF6he\r\nIst"), "H\xF6he  Ist"},
        {boardName("   "), " "}, // an empty name
        {"a,,b;;\"\"", "a..b::''"},
        {"Gas 50%", "Gas 50%"}, // nothing to replace: as it is
    };
    record(3);
    std::string header = "\"Index\"";
    for (std::size_t k = 0; k < 32; ++k) {
        // Series beyond the table keep their default titles, which shows that replacing characters
        // in one title does not move its neighbours.
        const bool given = k < std::size(cases);
        if (given)
            scope.chart().series(k).setTitle(cases[k].title);
        header += ";\"" + (given ? cases[k].written : "Analog" + std::to_string(k)) + "\"";
    }
    const fs::path first = dir / "first.csv";
    ASSERT_EQ(exportTo(first).outcome, ChartCsv::Outcome::Done);
    const std::string text = ReadFile(first);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), header);

    ASSERT_EQ(load(text).outcome, ChartCsv::Outcome::Done);
    EXPECT_EQ(dialogs.boxes.back().text, "3 records loaded.\n0 values skipped.");
    for (std::size_t k = 0; k < 32; ++k) {
        // The written form comes back, not the original: the replacement is one-way, but stable
        // from then on, which the second export confirms.
        EXPECT_EQ(series(k).title(), k < std::size(cases) ? cases[k].written : "Analog" + std::to_string(k)) << k;
        EXPECT_EQ(series(k).count(), 3u) << k;
        // The last of three frames has 200 - k in channel k. A title split in two would put a
        // neighbour's value here.
        EXPECT_EQ(series(k).y(2), 200 - static_cast<int>(k)) << k;
    }
    const fs::path second = dir / "second.csv";
    ASSERT_EQ(exportTo(second).outcome, ChartCsv::Outcome::Done) << "no series left short";
    EXPECT_EQ(ReadFile(second), text);
}

// The Voltrino's chart: 16 digital traces before its four channels; one kind records per run.
struct PlcCsv : Csv {
    // Digital traces are series 0 to 15, so the four channels follow as series 16 to 19.
    PlcCsv() : Csv(ScopeData::PlcMode) { scope.ChannelCount = 4; }

    // Uses the current titles of the series, so call it before anything renames them.
    std::string header(std::size_t first, std::size_t count)
    {
        std::string h = "\"Index\"";
        for (std::size_t k = first; k < first + count; ++k)
            h += ";\"" + scope.chart().series(k).title() + "\"";
        return h + "\r\n";
    }
    // Sums the points of a range. If one kind's range and the whole range 0 to 19 give the same
    // sum, the other kind is empty.
    std::size_t pointsIn(std::size_t first, std::size_t count)
    {
        std::size_t n = 0;
        for (std::size_t k = first; k < first + count; ++k)
            n += scope.chart().series(k).count();
        return n;
    }
};

TEST_F(PlcCsv, TheRecordedKindIsWrittenAndLoadsBackIntoItsOwnSeries)
{
    const struct {
        bool digital;
        std::size_t first, count;
        std::string lines;
    } kinds[] = {
        // Channels 0..3 (chart 16..19) read unsigned.
        {false, 16, 4, "0;0;1;2;3\r\n1;1000;1001;1002;65535\r\n"},
        // Bytes 0x81 0x00: signals 0 and 7 on (3 n + 2), every other off (3 n).
        {true, 0, 16, "0;2;3;6;9;12;15;18;23;24;27;30;33;36;39;42;45\r\n"
                      "1;2;3;6;9;12;15;18;23;24;27;30;33;36;39;42;45\r\n"},
    };
    for (const auto& kind : kinds) {
        // The kind is chosen by the two check flags when a recording starts, so the old run is
        // stopped and the flags are set before BStartClick.
        scope.BStopClick();
        scope.DigitalChecked = kind.digital;
        scope.AnalogChecked = !kind.digital;
        scope.BStartClick();
        std::array<std::uint8_t, 66> payload{};
        // The signal bits start at payload byte 1. Bit 0 and bit 7 are set, so trace 0 reads 2 and
        // trace 7 reads 3 * 7 + 2 = 23, while trace 1 stays at 3.
        payload[1] = 0x81;
        for (std::uint16_t f = 0; f < 2; ++f) {
            scope.ScopeTick(payload);
            // Channel samples are sent in the digital run as well, and must leave no points there.
            // The 0xFFFF in frame 1 has to come out as 65535; a signed reading would give -1.
            for (std::uint16_t k = 0; k < 4; ++k)
                scope.AddScopeSample(k, f == 1 && k == 3 ? 0xFFFF : static_cast<std::uint16_t>(1000 * f + k));
        }
        const fs::path file = dir / "plc.csv";
        ASSERT_EQ(exportTo(file).outcome, ChartCsv::Outcome::Done) << kind.digital;
        const std::string text = ReadFile(file);
        EXPECT_EQ(text, header(kind.first, kind.count) + kind.lines) << kind.digital;

        ASSERT_EQ(load(text).outcome, ChartCsv::Outcome::Done) << kind.digital;
        EXPECT_EQ(dialogs.boxes.back().text, "2 records loaded.\n0 values skipped.");
        EXPECT_EQ(pointsIn(kind.first, kind.count), 2 * kind.count) << kind.digital;
        // Loading must not fall back to the first series: analogue columns belong in 16 to 19,
        // leaving 0 to 15 empty.
        EXPECT_EQ(pointsIn(0, 20), 2 * kind.count) << "the other kind holds nothing";
        ASSERT_EQ(exportTo(dir / "again.csv").outcome, ChartCsv::Outcome::Done);
        EXPECT_EQ(ReadFile(dir / "again.csv"), text) << kind.digital;
    }
}

TEST_F(Csv, SeriesWithFewerPointsIsRefusedWithoutAFile)
{
    // The x in the last line is skipped, so series b ends with one point against two in series a.
    ChartCsv::ImportText(scope, "I;a;b\r\n0;1;2\r\n1;3;x\r\n", '.');
    ASSERT_EQ(series(1).count(), 1u);
    const fs::path file = dir / "short.csv";
    WriteFile(file, "old contents");
    EXPECT_EQ(exportTo(file).outcome, ChartCsv::Outcome::Refused);
    // The first box is the question about visible data, the second the refusal, which names the
    // short series by its title.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].caption, "FEHLER / ERROR");
    EXPECT_EQ(dialogs.boxes[1].icon, MsgIcon::Error);
    EXPECT_NE(dialogs.boxes[1].text.find("\"b\""), std::string::npos);
    // The refusal comes before the target is touched: the old contents remain, and the directory
    // holds no second file.
    EXPECT_EQ(ReadFile(file), "old contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // All 32 series after a two-column file: the empty ones are short too.
    dialogs.boxes.clear();
    ChartCsv::ImportText(scope, "I;a\r\n0;1\r\n", '.');
    EXPECT_EQ(exportTo(dir / "all.csv").outcome, ChartCsv::Outcome::Refused);
    EXPECT_FALSE(fs::exists(dir / "all.csv"));
    EXPECT_EQ(exportTo(dir / "visible.csv", MsgAnswer::Yes).outcome, ChartCsv::Outcome::Done);
}

TEST_F(Csv, UnwritableTargetIsAFileErrorAndLeavesNothing)
{
    record(2);
    // The parent directories do not exist and are not created by the export, so the directory is
    // still empty afterwards.
    const auto r = exportTo(dir / "no" / "such" / "dir.csv");
    EXPECT_EQ(r.outcome, ChartCsv::Outcome::FileError);
    EXPECT_NE(r.error.find("Cannot create file"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(Csv, LoadedTitlesAreNotStoredAndTheNextStartTakesTheDeviceAgain)
{
    ChartCsv::ImportText(scope, "I;a\r\n0;1\r\n1;2\r\n", '.');
    EXPECT_FALSE(scope.TitlesFromDevice);
    // Cleared first, so that finding it true below can only be the work of BStartClick.
    scope.NamesWanted = false;
    scope.BStartClick();
    EXPECT_TRUE(scope.TitlesFromDevice);
    EXPECT_TRUE(scope.NamesWanted);
    EXPECT_EQ(scope.NameIndex, 0);
    // The start discards the loaded points: ScopeX returns to 1 and series 0 is empty.
    EXPECT_EQ(scope.ScopeX, 1);
    EXPECT_EQ(series(0).count(), 0u);
}

TEST(CsvNumbers, GeneralFormWithFifteenDigits)
{
    // Fifteen significant digits without trailing zeros. The exponent form starts at 1E15 and is
    // also used below 0.0001, with no plus sign or padding. The largest float rounds up in its
    // last digit, from ...38528 to ...38529, so its text is slightly above the float itself.
    const std::tuple<double, char, const char*> cases[] = {
        {0, '.', "0"},
        {-123, '.', "-123"},
        {32767, ',', "32767"},
        {0.5, '.', "0.5"},
        {-2.5, ',', "-2,5"},
        {static_cast<float>(0.1), '.', "0.100000001490116"},
        {0.0001, '.', "0.0001"},
        {0.00001, '.', "1E-5"},
        {1.5e-7, ',', "1,5E-7"},
        {123456789012345.0, '.', "123456789012345"},
        {1e15, '.', "1E15"},
        {1.25e20, '.', "1.25E20"},
        {3.4028234663852886e38, '.', "3.40282346638529E38"},
        {1234.5678, '.', "1234.5678"},
        {2.0 / 3.0, '.', "0.666666666666667"},
    };
    for (const auto& [value, dec, text] : cases)
        EXPECT_EQ(ChartCsv::FormatValue(value, dec), text) << value;
}

TEST(CsvNumbers, FieldsAreReadWithTheLocaleSeparator)
{
    // An empty optional means the whole field is rejected; there is no partial reading, so 1e and
    // 1 2 do not yield 1. Spaces around a number are accepted, as are .5 and 5. with digits on one
    // side only. Hexadecimal, inf and nan are refused although the C library's number parsers
    // accept them.
    const std::tuple<const char*, char, std::optional<float>> cases[] = {
        {"1.5", '.', 1.5f},
        {" 2 ", '.', 2.0f},
        {"+3", '.', 3.0f},
        {"-4e2", '.', -400.0f},
        {".5", '.', 0.5f},
        {"5.", '.', 5.0f},
        {"2,5", ',', 2.5f},
        {"1E-2", '.', 0.01f},
        {"1.5", ',', {}},
        {"1e", '.', {}},
        {".", '.', {}},
        {"", '.', {}},
        {"abc", '.', {}},
        {"\"1\"", '.', {}},
        {"1 2", '.', {}},
        {"0x10", '.', {}},
        {"inf", '.', {}},
        {"nan", '.', {}},
        {"1e39", '.', {}},
        {"--1", '.', {}},
        // The largest single as the export writes it rounds back to it; beyond the midpoint it overflows.
        {"3.40282346638529E38", '.', FLT_MAX},
        {"-3.40282346638529E38", '.', -FLT_MAX},
        {"3.4028236E38", '.', {}},
    };
    for (const auto& [field, dec, value] : cases)
        EXPECT_EQ(ChartCsv::ParseValue(field, dec), value) << field;
}

TEST(CsvMalformed, HugeColumnCountsAndLinesStayLinear)
{
    // A header of a million columns over many empty lines: counted, not walked column by column.
    std::string text = "I";
    for (int c = 0; c < 1000000; ++c)
        text += ";x";
    text += "\n";
    // Each newline ends one empty line after the header, giving 100000 records without a single
    // value.
    text.append(100000, '\n');
    ScopeData scope;
    scope.FirstPaintSetup();
    const auto stats = ChartCsv::ImportText(scope, text, '.');
    EXPECT_EQ(stats.records, 100000);
    // All million columns count as missing on each line, not just the 32 that could be plotted.
    // The total of 10^11 does not fit in 32 bits, hence the 64-bit factor; visiting columns singly
    // would take as many steps.
    EXPECT_EQ(stats.skipped, std::int64_t{100000} * 1000000);
}

} // namespace
} // namespace rq
