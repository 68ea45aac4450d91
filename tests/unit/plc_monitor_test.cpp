// The PLC identity's monitor logic: step and clock requests, week minutes, debug inputs, value dialog,
// input pages, the channel viewer and the 'Q' reply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/PlcControl.h"
#include "monitor/PlcSignals.h"

namespace rq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the expected frame. The length is passed apart from the data because it counts only the
// meaningful bytes, while the data is padded to whole groups of three: a length of 2 goes with
// three bytes.
MonitorRequest Req(char c, std::uint8_t address, std::size_t length, Bytes data)
{
    return MonitorRequest{static_cast<std::uint8_t>(c), address, length, std::move(data)};
}

TEST(PlcControl, StepRequests)
{
    // The two meaningful bytes form one number, low byte first: 0 runs and 2 stops. A single step
    // also sends 2, as the count table in this test shows.
    EXPECT_EQ(BStepRunClick(5), Req('s', 5, 2, {0, 0, 0}));
    EXPECT_EQ(BStepStopClick(7), Req('s', 7, 2, {2, 0, 0}));
    struct Case {
        double steps;
        Bytes data;
    };
    // The number sent is the truncated count plus one, which keeps 0 free for run. 255 becomes 256
    // and needs the high byte; 65534 becomes 65535, the largest number that fits in two bytes.
    const std::vector<Case> cases = {
        {20, {21, 0, 0}},                                   // the default count
        {20.9, {21, 0, 0}},                                 // truncated
        {1, {2, 0, 0}},                                     // the smallest count
        {0, {2, 0, 0}},                                     // below the range: held to 1
        {-5, {2, 0, 0}},          {255, {0, 1, 0}},         // high byte used
        {65534, {0xFF, 0xFF, 0}}, {65535, {0xFF, 0xFF, 0}}, // would wrap to 0 (run): held to 65534
        {1e9, {0xFF, 0xFF, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BStepOverClick(3, c.steps), Req('s', 3, 2, c.data)) << c.steps;
}

TEST(PlcControl, ClockSetGoesToAddressZero)
{
    struct Case {
        PcTime now;
        Bytes data;
    };
    // dayOfWeek counts from 1 for Sunday, so Wednesday is 4 and gives (4 - 1) * 1440 + 14 * 60 + 5
    // = 5165 = 0x142D, sent as 0x2D, 0x14. The seconds follow in the third byte. Four bytes count
    // and two more fill the second group.
    const std::vector<Case> cases = {
        {{4, 14, 5, 33}, {0x2D, 0x14, 33, 0, 0, 0}},  // Wednesday 14:05:33: 5165
        {{1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},           // Sunday midnight
        {{7, 23, 59, 59}, {0x5F, 0x27, 59, 0, 0, 0}}, // Saturday 23:59:59: 10079
        {{2, 9, 20, 60}, {0xD0, 0x07, 59, 0, 0, 0}},  // a leap second is held to 59; Monday 09:20 is 2000
    };
    for (const auto& c : cases)
        EXPECT_EQ(BUhrStellenClick(c.now), Req('u', 0, 4, c.data)) << c.now.dayOfWeek << " " << c.now.hour;
}

TEST(PlcControl, WeekMinutesAndItsText)
{
    // Here the weekday counts from 0 for Sunday, one less than in PcTime: 3 * 1440 + 845 = 5165.
    EXPECT_EQ(WeekMinutes(3, 14, 5), 5165);
    EXPECT_EQ(WeekMinutes(6, 23, 59), WeekMinutesMax);
    EXPECT_EQ(WeekMinutes(9, 30, 70), WeekMinutesMax); // parts held to their ranges
    EXPECT_EQ(WeekMinutes(-1, -1, -1), 0);
    struct Case {
        int value;
        std::string text;
    };
    // 1439 and 1440 are the two sides of midnight between Sunday and Monday. 10079 is the last
    // minute of the week; a value beyond it, or a negative one, gives question marks in a text as
    // wide as a real one.
    const std::vector<Case> cases = {
        {0, "So 00:00"},     {2000, "Mo 09:20"},  {1439, "So 23:59"}, {1440, "Mo 00:00"}, {10079, "Sa 23:59"},
        {10080, "   ??:??"}, {65535, "   ??:??"}, {-1, "   ??:??"},   {100, "So 01:40"},  {5165, "Mi 14:05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatWeekMinutes(c.value), c.text) << c.value;
}

TEST(PlcControl, ResetSendsRAndAsksForTheVersion)
{
    PollCycle poll(DeviceModePlc);
    // VersionKnown is set first so that the test can see the reset clear it, which makes the
    // version wanted again.
    poll.VersionKnown = true;
    const PlcResetResult r = BResetClick(poll);
    EXPECT_EQ(r.frame, Req('R', 0, 0, {}));
    EXPECT_EQ(r.pressed, StepButton::Stop);
    EXPECT_EQ(r.statusText, "Resetting...");
    EXPECT_FALSE(poll.VersionKnown);
}

TEST(PlcControl, DebugInputDrivesTheTrackBar)
{
    // TrackBarTag holds the number of the input the bar drives, 1 to 4, and 0 means none.
    // DB_WertChange selects the input and TrackBar1Change then writes to it, so a bar move before
    // the first selection changes nothing.
    DebugAnalogInputs in;
    EXPECT_EQ(in.TrackBarTag, 0);
    EXPECT_EQ(in.TrackBar1Change(100), 0); // drives nothing at start
    EXPECT_EQ(in.DB_Wert, (std::array<int, 4>{}));

    ASSERT_TRUE(in.DB_WertChange(2, 100));
    // The bar runs upside down: its position is 65535 minus the value, so 100 puts it at 65435 and
    // position 0 means 65535.
    EXPECT_EQ(in.TrackBarPosition, 65435);
    EXPECT_EQ(in.TrackBarTag, 2);
    EXPECT_EQ(in.LSWert[1], "So 01:40");

    EXPECT_EQ(in.TrackBar1Change(0), 2);
    EXPECT_EQ(in.DB_Wert[1], 65535);
    EXPECT_EQ(in.LSWert[1], "   ??:??");
    EXPECT_EQ(in.DB_Wert[0], 0); // the others stay

    // The fraction is cut off, not rounded: 2000.7 is stored as 2000. Input numbers start at 1 and
    // array indexes at 0, so input 4 is DB_Wert[3].
    ASSERT_TRUE(in.DB_WertChange(4, 2000.7));
    EXPECT_EQ(in.DB_Wert[3], 2000);
    EXPECT_EQ(in.TrackBar1Change(65535), 4);
    EXPECT_EQ(in.DB_Wert[3], 0);
    EXPECT_EQ(in.DB_Wert[1], 65535);

    // A number outside 1 to 4 is refused and leaves the bar tied to the input chosen last.
    EXPECT_FALSE(in.DB_WertChange(0, 5));
    EXPECT_FALSE(in.DB_WertChange(5, 5));
    EXPECT_EQ(in.TrackBarTag, 4);
}

TEST(PlcControl, DialogResultIsReadSigned)
{
    struct Case {
        std::uint16_t dialog;
        int input;
    };
    // The dialog's 16 bits are read as a signed number and negative results are held to 0. 32768
    // reads as -32768 and 65535 as -1, so both become 0, while 32767 passes unchanged.
    const std::vector<Case> cases = {{515, 515}, {10079, 10079}, {32767, 32767}, {32768, 0}, {65535, 0}};
    for (const auto& c : cases) {
        DebugAnalogInputs in;
        ASSERT_TRUE(in.ApplyDialogValue(1, c.dialog));
        EXPECT_EQ(in.DB_Wert[0], c.input) << c.dialog;
    }
}

TEST(PlcControl, ValueDialogShow)
{
    struct Case {
        std::uint16_t value;
        int tag, hour, minute;
        double temp;
    };
    // One value is shown in two ways at once. 515 is 8 * 60 + 35, Sunday 08:35, and as tenths of a
    // degree from -30 it is 51.5 - 30 = 21.5. For 2000 the table keeps the raw 170.0, which the
    // check cuts to TemperatureMax.
    const std::vector<Case> cases = {
        {40000, 6, 23, 59, 140.0}, // above 10079: Saturday 23:59; temperature held to its range
        {0, 0, 0, 0, -30.0},
        {515, 0, 8, 35, 21.5},
        {2000, 1, 9, 20, 170.0},
    };
    for (const auto& c : cases) {
        ValueDialog d;
        d.ValueDialogValue = c.value;
        d.FormShow();
        EXPECT_EQ(d.CBTag, c.tag) << c.value;
        EXPECT_EQ(d.hour, c.hour) << c.value;
        EXPECT_EQ(d.minute, c.minute) << c.value;
        EXPECT_NEAR(d.SETemp, std::min(c.temp, TemperatureMax), 1e-9) << c.value;
    }
    ValueDialog d;
    d.ValueDialogValue = 40000;
    d.FormShow();
    // Closing writes the held parts back: 6 * 1440 + 23 * 60 + 59 = 10079. Opening and closing the
    // dialog is thus enough to change a value above the last week minute.
    d.FormClose();
    EXPECT_EQ(d.ValueDialogValue, 10079);
}

TEST(PlcControl, ValueDialogCloseWithTemperature)
{
    struct Case {
        double temp;
        std::uint16_t value;
    };
    // With RBAuswahl false the temperature is stored as (t + 30) * 10, so 21.5 gives 515. The
    // result has to be rounded: 19.99999999 gives 499.9999999, which truncation would turn into
    // 499.
    const std::vector<Case> cases = {
        {21.5, 515},   {20.2, 502}, {-30.0, 0}, {140.0, 1700},
        {0.1, 301},    {-0.1, 299}, {-29.9, 1}, {19.99999999, 500}, // floating-point noise of a shown 20.0
        {200.0, 1700},                                              // outside the spin edit's range: held to it
    };
    for (const auto& c : cases) {
        ValueDialog d;
        d.RBAuswahl = false;
        d.SETemp = c.temp;
        d.FormClose();
        EXPECT_EQ(d.ValueDialogValue, c.value) << c.temp;
    }
    // Every shown tenth comes back as its own value.
    for (int tenths = -300; tenths <= 1400; ++tenths) {
        ValueDialog d;
        d.RBAuswahl = false;
        // Many tenths have no exact binary form, so this sweep from -30.0 to 140.0 catches a
        // conversion that is off by one for only a few of them.
        d.SETemp = tenths * 0.1;
        d.FormClose();
        ASSERT_EQ(d.ValueDialogValue, tenths + 300) << tenths;
    }
}

TEST(PlcControl, ValueDialogCloseWithWeekdayAndTime)
{
    ValueDialog d;
    d.CBTag = 3;
    d.hour = 14;
    d.minute = 5;
    d.FormClose();
    EXPECT_EQ(d.ValueDialogValue, 5165);

    // A typed weekday selects no item: the value is negative and the input becomes 0.
    d.CBTag = -1;
    // Hour and minute are still 14:05, so the sum is -1440 + 845 = -595, kept in 16 bits as 64941.
    // ApplyDialogValue reads that as negative again. The input is set to 1234 beforehand so that
    // the 0 can only come from the dialog.
    d.FormClose();
    DebugAnalogInputs in;
    in.DB_WertChange(3, 1234);
    ASSERT_TRUE(in.ApplyDialogValue(3, d.ValueDialogValue));
    EXPECT_EQ(in.DB_Wert[2], 0);
}

TEST(PlcSignals, InputPages)
{
    const auto& pages = InputPages();
    EXPECT_EQ(pages[0].name, "Debug");
    EXPECT_EQ(pages[0].captions[15], "15");
    EXPECT_EQ(pages[1].name, "OnBoard");
    EXPECT_EQ(pages[1].captions[8], "A0");
    EXPECT_EQ(pages[1].captions[14], "--");
    EXPECT_EQ(pages[1].visibleCount, 14u);
    EXPECT_EQ(pages[1].digitalCount, 8u);
    // The IO pages begin at index 2 and their names count from 0, so page 2 is "IO-0". Position
    // and caption part at 11, hence a caption must not be used as an index. The twelve digital
    // positions end there and 12 to 15 are A0 to A3.
    for (std::size_t p = 2; p < InputPageCount; ++p) {
        EXPECT_EQ(pages[p].name, "IO-" + std::to_string(p - 2));
        EXPECT_EQ(pages[p].captions[10], "10");
        EXPECT_EQ(pages[p].captions[11], "12"); // there is no "11"
        EXPECT_EQ(pages[p].captions[15], "A3");
        EXPECT_EQ(pages[p].visibleCount, 16u);
        EXPECT_EQ(pages[p].digitalCount, 12u);
    }
    EXPECT_EQ(WeekdayNames[0], std::string("So"));
    EXPECT_EQ(WeekdayNames[6], std::string("Sa"));
}

TEST(PlcSignals, PageSwitchOnBoard)
{
    const auto r = TabInputChange(1, false);
    ASSERT_TRUE(r);
    // The sixteen switches of this page fall into three groups: 0 to 7 digital, 8 to 13 analog
    // with captions A0 to A5, and 14 and 15 hidden. A missing caption in the result means that the
    // switch keeps the one it has.
    for (std::size_t i = 0; i < SwitchCount; ++i) {
        const SwitchView& s = r->switches[i];
        EXPECT_EQ(s.digitalGlyphs, i < 8) << i;
        EXPECT_EQ(s.visible, i < 14) << i;
        if (i < 8 || i >= 14)
            EXPECT_FALSE(s.caption) << i; // layout captions kept; hidden switches untouched
        else
            EXPECT_EQ(s.caption, "A" + std::to_string(i - 8)) << i;
    }
    EXPECT_FALSE(r->redisplayDebugRecord);
    EXPECT_TRUE(TabInputChange(0, true)->redisplayDebugRecord);
    EXPECT_EQ(TabInputChange(0, false)->switches[15], (SwitchView{true, true, "15"}));
    EXPECT_EQ(TabInputChange(5, false)->switches[12], (SwitchView{false, true, "A0"}));
}

TEST(PlcSignals, PageSwitchToAMissingPageDoesNothing)
{
    // The pages are 0 to 5, so 6 is the first missing one. The empty result has to be tested
    // before it is dereferenced.
    for (int tab : {6, 7, 100, -1})
        EXPECT_FALSE(TabInputChange(tab, true)) << tab;
}

// A scope that accepts page signals: the first-paint set-up has run and ChartReady is set. The
// set-up alone is not enough, as the test with notReady shows.
struct ReadyScope {
    ScopeData scope{ScopeData::PlcMode};
    ReadyScope()
    {
        scope.DigitalChecked = true;
        scope.FirstPaintSetup();
        scope.ChartReady = true;
    }
};

TEST(PlcSignals, SignalsIntoScopeTakeThePage)
{
    ReadyScope s;
    std::uint32_t page = 0;
    // page is passed by reference and changes only when the call succeeds; the refused calls in
    // the next test leave it at 0.
    ASSERT_TRUE(SignalinScopeanzeigen1Click(s.scope, 1, page));
    EXPECT_EQ(page, 1u);
    EXPECT_EQ(s.scope.chart().series(8).title(), "OnBoard A0");
    EXPECT_EQ(s.scope.chart().series(15).title(), "OnBoard --");
    // Series 0 to 15 take the page's captions and visibility. OnBoard shows 14 signals, so series
    // 14 and 15 go inactive, and the return to Debug has to switch them on again.
    EXPECT_TRUE(s.scope.chart().series(13).active());
    EXPECT_FALSE(s.scope.chart().series(14).active());
    EXPECT_FALSE(s.scope.chart().series(15).active());
    EXPECT_EQ(s.scope.chart().series(16).title(), "Analog0"); // the channel series stay

    ASSERT_TRUE(SignalinScopeanzeigen1Click(s.scope, 0, page));
    EXPECT_EQ(page, 0u);
    EXPECT_EQ(s.scope.chart().series(15).title(), "Debug 15");
    EXPECT_TRUE(s.scope.chart().series(15).active());
}

TEST(PlcSignals, SignalsIntoScopeNeedAReadyChartAndAPage)
{
    ScopeData notReady{ScopeData::PlcMode};
    notReady.FirstPaintSetup();
    std::uint32_t page = 0;
    EXPECT_FALSE(SignalinScopeanzeigen1Click(notReady, 1, page));
    EXPECT_EQ(page, 0u);
    EXPECT_EQ(notReady.chart().series(8).title(), "Debug 8");

    ReadyScope s;
    EXPECT_FALSE(SignalinScopeanzeigen1Click(s.scope, 6, page));
    EXPECT_FALSE(SignalinScopeanzeigen1Click(s.scope, -1, page));
    EXPECT_EQ(page, 0u);
}

TEST(PlcSignals, DigitalTracesFollowTheScopePage)
{
    ReadyScope s;
    s.scope.BStartClick();
    // Page p reads bytes 1 + 2p and 2 + 2p, lowest bit first. 0x81 in byte 1 sets Debug signals 0
    // and 7; on OnBoard byte 3 sets signal 0 and the top bit of byte 4 sets signal 15.
    Bytes payload(66, 0);
    payload[1] = 0x81; // page Debug
    payload[3] = 0x01; // page OnBoard
    payload[4] = 0x80;
    s.scope.ScopeTick(payload, 0);
    std::uint32_t page = 0;
    ASSERT_TRUE(SignalinScopeanzeigen1Click(s.scope, 1, page));
    s.scope.ScopeTick(payload, page);
    std::vector<double> debug, onboard;
    for (unsigned n = 0; n < 16; ++n) {
        const ChartSeries& trace = s.scope.chart().series(n);
        // Each tick adds one point per trace, the first taken with page 0 and the second with page
        // 1. The count is asserted so that y(1) is not read from a shorter series.
        ASSERT_EQ(trace.count(), 2u);
        debug.push_back(trace.y(0));
        onboard.push_back(trace.y(1));
    }
    for (unsigned n = 0; n < 16; ++n) {
        // The traces are stacked: trace n rests at 3n and rises to 3n + 2 when on, so trace 7
        // moves from 21 to 23 and stays below trace 8 at 24.
        EXPECT_EQ(debug[n], (n == 0 || n == 7) ? 3.0 * n + 2 : 3.0 * n) << n;
        EXPECT_EQ(onboard[n], (n == 0 || n == 15) ? 3.0 * n + 2 : 3.0 * n) << n;
    }
}

TEST(PlcSignals, SwitchesShowTheBytesOfTheirPage)
{
    struct Case {
        std::size_t page;
        std::size_t payloadSize;
        std::vector<std::size_t> on;
    };
    // Debug reads bytes 1 and 2, OnBoard bytes 3 and 4; bytes beyond a short record read as 0.
    Bytes record(30, 0);
    record[1] = 0x81;
    record[3] = 0x01;
    record[4] = 0x80;
    // In the third case only bytes 0 to 3 exist, so signal 15, whose bit is in byte 4, reads as
    // off though the full record sets it. Page 5 reads bytes 11 and 12, which are zero.
    const Case cases[] = {{0, 30, {0, 7}}, {1, 30, {0, 15}}, {1, 4, {0}}, {5, 30, {}}};
    for (const Case& c : cases) {
        const auto on = SwitchStates(std::span(record).first(c.payloadSize), c.page);
        std::vector<std::size_t> got;
        for (std::size_t n = 0; n < on.size(); ++n)
            if (on[n])
                got.push_back(n);
        EXPECT_EQ(got, c.on) << c.page << " " << c.payloadSize;
    }
}

TEST(PlcSignals, LinkChannelRecordDecoding)
{
    EXPECT_EQ(DecodeLinkChannelRecord(Bytes{1, 1, 3, 4, 0xA5, 0x00, 0x80, 0xFF, 0xFF}),
              (LinkChannelRecord{1, 1, 3, 4, 0xA5, 0x8000, 0xFFFF}));
    // A record needs all nine bytes. With eight, nothing is decoded in part: the result is a
    // default record, the same as for no data.
    EXPECT_EQ(DecodeLinkChannelRecord(Bytes{1, 1, 3, 4, 0xA5, 0, 0x80, 0xFF}), LinkChannelRecord{});
    EXPECT_EQ(DecodeLinkChannelRecord(Bytes{}), LinkChannelRecord{});
}

TEST(PlcSignals, ChannelTableStartsEmptyAndIsBounded)
{
    LinkChannelTable table;
    for (long long n : {0LL, 5LL, 65535LL})
        EXPECT_EQ(table.at(n), LinkChannelRecord{}) << n;
    ASSERT_NE(table.find(65535), nullptr);
    table.find(65535)->digitalValid = 1;
    EXPECT_EQ(table.at(65535).digitalValid, 1);
    // Each of these would reach a real entry if the number were narrowed: -1 becomes 65535 in 16
    // bits, the entry just changed, 65536 becomes 0, and 2 to the power of 40 becomes 0 even in 32
    // bits.
    for (long long n : {-1LL, 65536LL, 1LL << 40}) {
        EXPECT_EQ(table.find(n), nullptr) << n;
        EXPECT_EQ(table.at(n), LinkChannelRecord{}) << n;
    }
}

TEST(PlcSignals, ViewerShowsADigitalChannel)
{
    LinkChannelTable table;
    *table.find(5) = LinkChannelRecord{0, 1, 3, 0, 0xA5, 0, 0};
    LinkViewer v;
    ASSERT_TRUE(v.ShowDigitalChannel(table, "5"));
    EXPECT_EQ(v.LDigital, "0xA5\n\r10100101");
    EXPECT_EQ(v.LSenderDIG, "3");
    EXPECT_EQ(v.LRxDatenDIG, '|');

    // Without data: empty text, the sender label keeps its text, the mark moves on.
    ASSERT_TRUE(v.ShowDigitalChannel(table, "6"));
    EXPECT_EQ(v.LDigital, "");
    EXPECT_EQ(v.LSenderDIG, "3");
    EXPECT_EQ(v.LRxDatenDIG, '/');
    ASSERT_TRUE(v.ShowDigitalChannel(table, "70000")); // outside the table: no data
    EXPECT_EQ(v.LRxDatenDIG, '-');
    EXPECT_EQ(v.LRxDatenAN, '?'); // the analog mark has its own counter
    EXPECT_EQ(DigitalChannelText(0x0F), "0x0F\n\r00001111");
}

TEST(PlcSignals, ViewerShowsAnAnalogChannel)
{
    LinkChannelTable table;
    *table.find(0) = LinkChannelRecord{1, 0, 0, 9, 0, 0x8000, 65535};
    LinkViewer v;
    ASSERT_TRUE(v.ShowAnalogChannel(table, "0"));
    // The analog values are unsigned here: 0x8000 shows as 32768, unlike the debug channels of the
    // monitor, which read the same bits as -32768.
    EXPECT_EQ(v.LAN0, "32768");
    EXPECT_EQ(v.LAN1, "65535");
    EXPECT_EQ(v.LSenderAN, "9");
    ASSERT_TRUE(v.ShowAnalogChannel(table, "1")); // no data: labels keep their texts
    EXPECT_EQ(v.LAN0, "32768");
    EXPECT_EQ(v.LSenderAN, "9");
    EXPECT_EQ(v.LRxDatenAN, '/');
}

TEST(PlcSignals, ViewerActivityMarkWraps)
{
    LinkChannelTable table;
    LinkViewer v;
    // The step is a 16-bit counter that wraps from 65535 to 0. As 65536 is a multiple of 8, the
    // marks go on without a jump.
    v.DigitalStep = 65535;
    ASSERT_TRUE(v.ShowDigitalChannel(table, "1"));
    EXPECT_EQ(v.LRxDatenDIG, '\\'); // 65535 mod 8 = 7
    EXPECT_EQ(v.DigitalStep, 0);
    ASSERT_TRUE(v.ShowDigitalChannel(table, "1"));
    EXPECT_EQ(v.LRxDatenDIG, '|');
}

TEST(PlcSignals, ViewerRejectsLinesThatAreNoNumbers)
{
    LinkChannelTable table;
    // The last line has digits only but exceeds 64 bits, so it is refused like text. A refused
    // line leaves the labels, the mark and the step counter as they were.
    for (const char* line : {"", "abc", "5x", "1.5", "-", "99999999999999999999"}) {
        LinkViewer v;
        EXPECT_FALSE(v.ShowDigitalChannel(table, line)) << line;
        EXPECT_FALSE(v.ShowAnalogChannel(table, line)) << line;
        EXPECT_EQ(v.LDigital, "<keine Daten>");
        EXPECT_EQ(v.LRxDatenDIG, '?');
        EXPECT_EQ(v.DigitalStep, 0);
    }
    EXPECT_EQ(ParseChannelNumber(" 12 "), 12);
    EXPECT_EQ(ParseChannelNumber("+7"), 7);
    // The parser accepts a sign and outer spaces but does not check the range; a negative number
    // is turned away later by the table.
    EXPECT_EQ(ParseChannelNumber("-3"), -3);
    EXPECT_EQ(LinkViewer::ConversionError("abc"), "'abc' is not a valid integer value");
    EXPECT_EQ(std::string(LinkViewer::Caption), "Kommunikationskan\xE4le");
}

TEST(PlcSignals, NavDataDecoding)
{
    // Two signed 32-bit numbers, low byte first, stand at bytes 0 and 4 in units of 1e-7, so
    // 475000000 gives 47.5. The count is the single byte 24, which makes 25 bytes the shortest
    // record, and it is unsigned, as 200 shows.
    Bytes p(25, 0);
    // 475000000 = 0x1C4FECC0, -82500000 = 0xFB152660
    const Bytes first = {0xC0, 0xEC, 0x4F, 0x1C}, second = {0x60, 0x26, 0x15, 0xFB};
    std::copy(first.begin(), first.end(), p.begin());
    std::copy(second.begin(), second.end(), p.begin() + 4);
    p[24] = 200;
    const auto nav = DecodeNavData(p);
    ASSERT_TRUE(nav);
    EXPECT_DOUBLE_EQ(nav->first, 47.5);
    EXPECT_DOUBLE_EQ(nav->second, -8.25);
    EXPECT_EQ(nav->satellites, 200);
    EXPECT_EQ(SatelliteText(nav->satellites), "Sat# 200");
    EXPECT_EQ(SatelliteText(0), "Sat# 0");

    EXPECT_FALSE(DecodeNavData(Bytes(24, 0))); // too short to hold the count
    EXPECT_FALSE(DecodeNavData(Bytes{}));
    Bytes extremes(30, 0);
    extremes[3] = 0x80; // INT32_MIN
    // The number is only scaled, not held to a range of degrees.
    EXPECT_DOUBLE_EQ(DecodeNavData(extremes)->first, -214.7483648);
}

} // namespace
} // namespace rq
