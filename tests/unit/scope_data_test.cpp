// The recording of the debug channels: colours, visibility mask, run states, x window, storage.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "monitor/ScopeData.h"
#include "platform/fake/MemorySettings.h"

namespace rq {
namespace {

// A monitor whose first paint has run, as the window leaves it before the first START.
struct Scope : ::testing::Test {
    ScopeData scope;
    // Zeros are enough here, because frame() hands over the sample values separately through
    // AddScopeSample.
    std::array<std::uint8_t, 66> payload{};

    void SetUp() override
    {
        // The order matters: the setup gives the series their palette colours and the paint then
        // replaces some of them. ChartReady comes last, as neither scope steps nor samples are
        // taken without it.
        scope.FirstPaintSetup();
        scope.ApplyPaintColours();
        scope.ChartReady = true;
    }
    // One 'D' frame as the frame reader hands it on: the scope step while running, then the samples.
    void frame(std::int16_t base = 0)
    {
        // The step must come before the samples: it moves ScopeX on, and the samples are stored at
        // the new x. All 32 channels of a frame therefore share one x.
        if (scope.ScopeRunning)
            scope.ScopeTick(payload);
        // AddScopeSample returns a message only when something is wrong, so false means nothing to
        // report, both for a stored and for an ignored sample. The cast wraps negative values:
        // -1000 becomes 0xFC18, which the scope reads as signed again.
        for (unsigned k = 0; k < 32; ++k)
            EXPECT_FALSE(scope.AddScopeSample(k, static_cast<std::uint16_t>(base + k)));
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Both ends in one pair let a test compare the x window in a single expectation and see both
    // values on failure.
    std::pair<double, double> window() const
    {
        return {scope.chart().bottomAxis().minimum(), scope.chart().bottomAxis().maximum()};
    }
};

TEST_F(Scope, SeriesColoursFollowThePaletteAndThePaintRule)
{
    // The sixteen colours after the paint rule, which has already put 0xFF8000 at index 8 and
    // 0x8080C0 at index 15. Channels 16 to 31 repeat them.
    const std::array<Rgb, 16> first = {0xFF0000, 0x008000, 0xFFFF00, 0x0000FF, 0xFFFFFF, 0x808080, 0xFF00FF, 0x008080,
                                       0xFF8000, 0x800000, 0x00FF00, 0x808000, 0x800080, 0xC0C0C0, 0x00FFFF, 0x8080C0};
    ASSERT_EQ(scope.chart().seriesCount(), 32u);
    for (unsigned k = 0; k < 32; ++k) {
        // Series 31 would repeat series 15, but the paint changes only series 15, so 31 keeps the
        // red it got from the setup.
        const Rgb expected = k == 31 ? 0xFF0000 : first[k % 16];
        EXPECT_EQ(scope.chart().series(k).colour(), expected) << "series " << k;
        EXPECT_EQ(scope.LabelColour(k), k == 31 ? 0xFF0000 : first[k % 16]) << "label " << k;
        EXPECT_EQ(scope.chart().series(k).title(), "Analog" + std::to_string(k));
        EXPECT_EQ(scope.chart().series(k).active(), k < 16);
    }
}

TEST(ScopeFirstPaint, NavyAndSeries15ChangeOnlyWithThePaint)
{
    ScopeData scope;
    // The return value tells whether this call did the setup; a second call reports false.
    EXPECT_TRUE(scope.FirstPaintSetup());
    EXPECT_FALSE(scope.FirstPaintSetup());
    EXPECT_EQ(scope.chart().series(8).colour(), 0x000080u);
    EXPECT_EQ(scope.chart().series(24).colour(), 0x000080u);
    EXPECT_EQ(scope.chart().series(15).colour(), 0xFF0000u); // all palette colours taken: red again
    // The paint replaces navy in series 24 by orange and the red of series 15 by a grey blue, but
    // leaves the equally red series 31 as it is.
    scope.ApplyPaintColours();
    EXPECT_EQ(scope.chart().series(24).colour(), 0xFF8000u);
    EXPECT_EQ(scope.chart().series(15).colour(), 0x8080C0u);
    EXPECT_EQ(scope.chart().series(31).colour(), 0xFF0000u);
    // The revision is the chart's mark for changes. Setting colours that are already in place has
    // to leave it alone, or each repaint would count as a change of its own.
    const auto revision = scope.chart().revision();
    scope.ApplyPaintColours();
    EXPECT_EQ(scope.chart().revision(), revision) << "a repaint must not mark the chart changed";
}

TEST(ScopeActiveSeries, StoredMaskSelectsTheVisibleSeries)
{
    struct Case {
        const char* stored; // nullptr: no stored value
        // Bit k stands for series k. The stored text is a signed 32-bit number, so "-2147483647"
        // is 0x80000001 and shows series 0 and 31. A missing or unreadable value falls back to the
        // first sixteen series.
        std::uint32_t mask;
    };
    const Case cases[] = {
        {nullptr, 0x0000FFFF}, {"65535", 0x0000FFFF},       {"-2147483648", 0x80000000},
        {"-1", 0xFFFFFFFF},    {"-2147483647", 0x80000001}, {"rubbish", 0x0000FFFF},
    };
    for (const Case& c : cases) {
        MemorySettings settings;
        if (c.stored)
            settings.setValue("Debug", "ActiveSeries", c.stored);
        ScopeData scope;
        // The mask is loaded before the first paint here, so the setup must carry it over to the
        // series and not put the default back.
        scope.LoadActiveSeries(settings);
        scope.FirstPaintSetup();
        for (unsigned k = 0; k < 32; ++k)
            EXPECT_EQ(scope.chart().series(k).active(), ((c.mask >> k) & 1u) != 0)
                << (c.stored ? c.stored : "none") << " series " << k;
        EXPECT_EQ(scope.ActiveSeriesMask(), c.mask);
    }
}

TEST_F(Scope, ActiveSeriesIsStoredAsSignedValueOnlyWithDeviceTitles)
{
    // From the default 0x0000FFFF, bit 31 is added and bit 0 removed, giving 0x8000FFFE. With the
    // top bit set, the signed text is "-2147418114".
    scope.chart().series(31).setActive(true);
    scope.chart().series(0).setActive(false);
    MemorySettings settings;
    scope.StoreActiveSeries(settings);
    EXPECT_EQ(settings.values["Debug/ActiveSeries"], std::to_string(std::int32_t(0x8000FFFE)));

    MemorySettings untouched;
    // With titles that did not come from the device, storing writes nothing, so the selection
    // saved earlier stays in the settings.
    scope.TitlesFromDevice = false;
    scope.StoreActiveSeries(untouched);
    EXPECT_TRUE(untouched.values.empty());
}

TEST_F(Scope, FirstStartShowsTheDefaultWindowAndTheFirstSamplesLandAtTwo)
{
    EXPECT_TRUE(scope.BStartClick().empty());
    EXPECT_EQ(scope.BStartCaption, "PAUSE");
    EXPECT_TRUE(scope.ScopeRunning);
    EXPECT_FALSE(scope.RadioButtonsEnabled);
    // ScopeX starts at 1 and the first step raises it before any sample is stored, so the first
    // point of a recording is at x = 2.
    EXPECT_EQ(scope.ScopeX, 1);
    EXPECT_EQ(window(), std::make_pair(1.0, 200.0));
    // The first field is false while the chart runs and true once it is paused or stopped.
    EXPECT_EQ(scope.chart().scrollBar(), (ChartScrollState{false, 1, 2, 2}));
    frame(-1000);
    const ChartSeries& s0 = scope.chart().series(0);
    ASSERT_EQ(s0.count(), 1u);
    EXPECT_EQ(s0.x(0), 2);
    EXPECT_EQ(s0.y(0), -1000);
    // Hidden series record as well, and channel 31 carries series 15's colour.
    ASSERT_EQ(scope.chart().series(31).count(), 1u);
    // The colour is kept per point and can differ from that of the series: series 31 itself is
    // red, yet its points carry series 15's colour.
    EXPECT_EQ(scope.chart().series(31).pointColour(0), 0x8080C0u);
}

TEST_F(Scope, WindowScrollsOncePerFrameFromTheRightEdge)
{
    scope.BStartClick();
    struct Step {
        std::int32_t scopeX;
        double min, max;
    };
    // The right edge is ScopeX - 1 once that exceeds 200, and the left edge is 200 below it:
    // ScopeX 203 gives 2 to 202. Up to ScopeX 201 the start window 1 to 200 stays.
    const Step steps[] = {{2, 1, 200}, {200, 1, 200}, {201, 1, 200}, {202, 1, 201}, {203, 2, 202}, {500, 299, 499}};
    for (const Step& s : steps) {
        // One frame raises ScopeX by exactly one, so the loop stops on the wanted value. It ends
        // only while the scope is running and the chart is ready.
        while (scope.ScopeX < s.scopeX)
            frame();
        EXPECT_EQ(window(), std::make_pair(s.min, s.max)) << "ScopeX " << s.scopeX;
    }
    // The points lie at x = 2 to 500, one per frame, which makes 499.
    EXPECT_EQ(scope.chart().series(0).count(), 499u);
}

TEST_F(Scope, PauseKeepsTheRecordingAndStartContinuesIt)
{
    scope.BStartClick();
    while (scope.ScopeX < 500)
        frame();
    int pumped = 0;
    // Frames handled while the PAUSE click lets events run neither advance nor add.
    scope.BStartClick([&] {
        ++pumped;
        EXPECT_TRUE(scope.ScopeRunning);
        frame();
    });
    EXPECT_EQ(pumped, 1);
    EXPECT_FALSE(scope.ScopeRunning);
    EXPECT_EQ(scope.BStartCaption, "START");
    // This flag separates PAUSE from STOP: unset, the next START continues the recording; set, it
    // clears it. The radio buttons likewise stay locked until STOP.
    EXPECT_FALSE(scope.ScopeRestartPending);
    EXPECT_FALSE(scope.RadioButtonsEnabled);
    EXPECT_EQ(scope.ScopeX, 500);
    EXPECT_EQ(scope.chart().scrollBar(), (ChartScrollState{true, 1, 501, 501}));
    EXPECT_EQ(scope.chart().series(0).count(), 499u);

    scope.BStartClick();
    // Continuing places the right edge at ScopeX itself, 500, where the last running step had left
    // it at 499.
    EXPECT_EQ(window(), std::make_pair(300.0, 500.0));
    EXPECT_EQ(scope.chart().series(0).count(), 499u);
    frame();
    // Index 499 is the 500th point. Its x of 501 follows the last one before the pause without a
    // gap.
    EXPECT_EQ(scope.chart().series(0).x(499), 501);
}

TEST_F(Scope, StopThenStartClearsAndKeepsVisibility)
{
    scope.BStartClick();
    frames(10);
    // Three changes with different fates: the visibility of series 3 and 20 outlives the restart,
    // while the hidden legend entry of series 5 is shown again.
    scope.chart().series(3).setActive(false);
    scope.chart().series(20).setActive(true);
    scope.chart().series(5).setShowInLegend(false);
    scope.BStopClick();
    EXPECT_EQ(scope.BStartCaption, "START");
    EXPECT_TRUE(scope.ScopeRestartPending);
    EXPECT_TRUE(scope.RadioButtonsEnabled);
    // Ten frames bring ScopeX from 1 to 11, and after STOP the scroll range ends there. After
    // PAUSE it ends one further, at 501 for ScopeX 500.
    EXPECT_EQ(scope.chart().scrollBar(), (ChartScrollState{true, 1, 11, 11}));
    EXPECT_EQ(scope.chart().series(0).count(), 10u) << "points stay until the next START";
    frame();
    EXPECT_EQ(scope.chart().series(0).count(), 10u) << "a stopped chart adds nothing";

    scope.BStartClick();
    EXPECT_EQ(scope.ScopeX, 1);
    for (unsigned k = 0; k < 32; ++k) {
        const ChartSeries& s = scope.chart().series(k);
        EXPECT_EQ(s.count(), 0u);
        EXPECT_TRUE(s.showInLegend());
        // The default sixteen without series 3, plus series 20: clearing the points does not reset
        // the visibility.
        EXPECT_EQ(s.active(), k == 20 || (k < 16 && k != 3)) << k;
    }
}

TEST_F(Scope, StartAfterLoadedTitlesAsksTheDeviceForNamesAgain)
{
    scope.TitlesFromDevice = false;
    scope.NamesWanted = false;
    // A leftover index from the middle of the names, to show that START begins the name requests
    // at 0 again and does not go on from 17.
    scope.NameIndex = 17;
    scope.BStartClick();
    EXPECT_TRUE(scope.TitlesFromDevice);
    EXPECT_TRUE(scope.NamesWanted);
    EXPECT_EQ(scope.NameIndex, 0);
}

TEST_F(Scope, WidthChangeWaitsWhileRunningAndKeepsTheRightEdgeOtherwise)
{
    scope.BStartClick();
    while (scope.ScopeX < 400)
        frame();
    EXPECT_EQ(window(), std::make_pair(199.0, 399.0));
    // While running, the new width only takes effect with the next step: ScopeX 401 puts the right
    // edge at 400 and the left at 400 - 100 = 300.
    scope.SEAnzahlPunkteChange(100);
    EXPECT_EQ(window(), std::make_pair(199.0, 399.0));
    frame();
    EXPECT_EQ(window(), std::make_pair(300.0, 400.0));

    scope.BStartClick(); // PAUSE
    // When paused the width applies at once, measured back from the right edge: 400 - 50 = 350.
    scope.SEAnzahlPunkteChange(50);
    EXPECT_EQ(window(), std::make_pair(350.0, 400.0));
    // Measured back from 400, a width of 1000 would start below 1. The window then begins at 1 and
    // the right edge gives way instead, to 1000.
    scope.SEAnzahlPunkteChange(1000);
    EXPECT_EQ(window(), std::make_pair(1.0, 1000.0));
    // The width is limited to 10 to 1000, and the limited value is what SEAnzahlPunkte holds
    // afterwards.
    scope.SEAnzahlPunkteChange(5000);
    EXPECT_EQ(scope.SEAnzahlPunkte, 1000);
    scope.SEAnzahlPunkteChange(3);
    EXPECT_EQ(scope.SEAnzahlPunkte, 10);
}

TEST_F(Scope, SamplesNeedAReadyRunningChartWithAnalogChecked)
{
    EXPECT_FALSE(scope.AddScopeSample(0, 1)); // stopped
    EXPECT_EQ(scope.chart().series(0).count(), 0u);
    scope.BStartClick();
    scope.AnalogChecked = false;
    frame();
    EXPECT_EQ(scope.chart().series(0).count(), 0u);
    scope.AnalogChecked = true;
    // ChartReady holds back the step as well as the samples, so no x is used up without points.
    scope.ChartReady = false;
    const std::int32_t x = scope.ScopeX;
    scope.ScopeTick(payload);
    EXPECT_EQ(scope.ScopeX, x) << "no scope step before the chart is ready";
    EXPECT_FALSE(scope.AddScopeSample(0, 1));
    EXPECT_EQ(scope.chart().series(0).count(), 0u);
    scope.ChartReady = true;
    // The raw 16 bits are read as two's complement: 0xFC18 is 64536 - 65536 = -1000. The other two
    // values are the ends of the range.
    const std::pair<std::uint16_t, double> values[] = {{0xFC18, -1000}, {0x7FFF, 32767}, {0x8000, -32768}};
    for (auto [raw, expected] : values) {
        scope.ScopeTick(payload);
        EXPECT_FALSE(scope.AddScopeSample(7, raw));
        EXPECT_EQ(scope.chart().series(7).y(scope.chart().series(7).count() - 1), expected);
    }
    // A channel without a series is reported with its number.
    EXPECT_EQ(scope.AddScopeSample(40, 1), (ScopeMessage{"FEHLER1.4", "40", MsgIcon::None}));
}

TEST(ScopePlc, DigitalTracesComeFirstAndAnalogValuesAreUnsigned)
{
    ScopeData scope(ScopeData::PlcMode);
    scope.DigitalChecked = true;
    scope.FirstPaintSetup();
    scope.ApplyPaintColours();
    scope.ChartReady = true;
    ASSERT_EQ(scope.chart().seriesCount(), 48u);
    // The sixteen digital traces take series 0 to 15, so analog channel k is series 16 + k and the
    // chart has 48. channelSeries adds this offset; series() does not.
    EXPECT_EQ(scope.AnalogSeriesOffset, 16);
    const ChartSeries& trace = scope.chart().series(3);
    EXPECT_EQ(trace.title(), "Debug 3");
    EXPECT_EQ(trace.verticalAxis(), ChartVerticalAxis::Left);
    EXPECT_TRUE(trace.stairs());
    EXPECT_EQ(scope.chart().series(8).colour(), 0xFF8000u);
    EXPECT_EQ(scope.chart().series(15).colour(), 0x8080C0u);
    // Channel 5 is series 21 here and green, where the other mode shows channel 5 in grey, so a
    // channel number alone does not settle its colour.
    EXPECT_EQ(scope.channelSeries(5).colour(), 0x00FF00u);

    scope.BStartClick();
    std::array<std::uint8_t, 66> payload{};
    // Payload byte 1 carries signals 0 to 7 and byte 2 signals 8 to 15, lowest bit first.
    payload[1] = 0x05; // signals 0 and 2 on
    payload[2] = 0x80; // signal 15 on
    scope.ScopeTick(payload);
    // Each signal has its own band of three units so that the traces do not overlap: signal k is
    // drawn at 3k when off and at 3k + 2 when on. Signal 1 is off at 3, signal 2 on at 8, signal
    // 15 on at 47.
    EXPECT_EQ(scope.chart().series(0).y(0), 2);
    EXPECT_EQ(scope.chart().series(1).y(0), 3);
    EXPECT_EQ(scope.chart().series(2).y(0), 8);
    EXPECT_EQ(scope.chart().series(15).y(0), 47);
    EXPECT_FALSE(scope.AddScopeSample(1, 0xFFFF));
    // With the third argument set, the value is converted, not stored as received: 515 becomes
    // 21.5, and the point gets a colour of its own. The result is calculated, hence the tolerance
    // in the check.
    EXPECT_FALSE(scope.AddScopeSample(2, 515, true));
    EXPECT_EQ(scope.channelSeries(1).y(0), 65535);
    EXPECT_NEAR(scope.channelSeries(2).y(0), 21.5, 1e-9);
    EXPECT_EQ(scope.channelSeries(2).pointColour(0), 0x00FFFFu);
}

// The series storage against plain vectors of the same points.
struct Reference {
    std::vector<std::int32_t> x;
    std::vector<double> y;
    std::vector<Rgb> colour;
};

// Adds the same points to the series and to plain vectors. Kind 0 stays with 16-bit integers, kind
// 1 turns to floats after a third of the points and kind 2 to doubles after half, so existing
// points must survive the change of storage.
Reference Fill(ChartSeries& s, std::mt19937& rng, std::size_t n, int kind)
{
    Reference ref;
    std::int32_t x = -50;
    Rgb colour = 0x112233;
    std::uniform_int_distribution<int> pct(0, 99);
    for (std::size_t i = 0; i < n; ++i) {
        // The step is at least 1, so x strictly rises and add accepts each point; about three in a
        // hundred steps are drawn from 1 to 100.
        x += pct(rng) < 3 ? 1 + pct(rng) : 1; // mostly consecutive, sometimes gaps
        // The factor lies between 1 and 100, so the XOR mask is not zero and the colour really
        // changes.
        if (pct(rng) == 0)
            colour ^= 0x010101 * static_cast<Rgb>(1 + pct(rng));
        double y = std::uniform_int_distribution<int>(-32768, 32767)(rng);
        if (kind == 1 && i > n / 3)
            y = static_cast<float>(y / 7.0); // the series widens to floats
        if (kind == 2 && i > n / 2)
            y = y / 3.0 + 1e-9; // ... and to doubles
        EXPECT_TRUE(s.add(x, y, colour));
        ref.x.push_back(x);
        ref.y.push_back(y);
        ref.colour.push_back(colour);
    }
    return ref;
}

// Buckets as the reduction defines them, by scanning every point.
std::vector<ChartBucket> BruteReduce(const Reference& r, double xmin, double xmax, int columns)
{
    std::vector<ChartBucket> out;
    const std::size_t n = r.x.size();
    // i0 becomes the first point inside the window and i1 the first one to the right of it; both
    // ends of the window belong to it.
    std::size_t i0 = 0, i1 = 0;
    while (i0 < n && r.x[i0] < xmin)
        ++i0;
    i1 = i0;
    while (i1 < n && r.x[i1] <= xmax)
        ++i1;
    auto single = [&](std::size_t i) {
        out.push_back({r.x[i], r.x[i], r.y[i], r.y[i], r.y[i], r.y[i], r.colour[i], 1});
    };
    // The nearest point outside on each side is returned too, so a line can be drawn right up to
    // the window's edges.
    if (i0 > 0)
        single(i0 - 1);
    // Up to two points per column nothing is merged: with 100 columns, 200 points come back singly
    // and 201 are grouped.
    if (i1 - i0 <= 2 * static_cast<std::size_t>(columns)) {
        for (std::size_t i = i0; i < i1; ++i)
            single(i);
    } else {
        const double step = (xmax - xmin) / columns;
        std::vector<int> columnOf(n);
        // As x rises, the column only moves forward. A window of 0 to 1000 in 10 columns has steps
        // of 100: x = 100 opens column 1, and x = 1000 stays in column 9, the last. Each border is
        // calculated from xmin, so rounding errors do not add up.
        for (std::size_t i = i0, c = 0; i < i1; ++i) {
            while (static_cast<int>(c) + 1 < columns && r.x[i] >= xmin + step * static_cast<double>(c + 1))
                ++c;
            columnOf[i] = static_cast<int>(c);
        }
        auto column = [&](std::size_t i) { return columnOf[i]; };
        for (std::size_t i = i0; i < i1;) {
            std::size_t j = i;
            // A bucket ends with its column or at a colour change, whichever comes first, so it
            // has one colour and a column may give several buckets.
            while (j < i1 && column(j) == column(i) && r.colour[j] == r.colour[i])
                ++j;
            ChartBucket b{r.x[i], r.x[j - 1], r.y[i],      r.y[j - 1],
                          r.y[i], r.y[i],     r.colour[i], static_cast<std::uint32_t>(j - i)};
            for (std::size_t k = i; k < j; ++k) {
                b.min = std::min(b.min, r.y[k]);
                b.max = std::max(b.max, r.y[k]);
            }
            out.push_back(b);
            i = j;
        }
    }
    if (i1 < n)
        single(i1);
    return out;
}

TEST(ChartSeriesStorage, ReductionMatchesAScanOfEveryPoint)
{
    std::mt19937 rng(5);
    for (int kind = 0; kind < 3; ++kind) {
        ChartRevision revision;
        ChartSeries s(&revision);
        const Reference ref = Fill(s, rng, 20000, kind);
        ASSERT_EQ(s.count(), ref.x.size());
        const double first = ref.x.front(), last = ref.x.back();
        // Reaching 100 beyond both ends also yields windows that lie partly or wholly outside the
        // recording.
        std::uniform_real_distribution<double> where(first - 100, last + 100);
        std::vector<ChartBucket> got;
        for (int trial = 0; trial < 200; ++trial) {
            double a = std::round(where(rng)), b = std::round(where(rng));
            if (trial % 3 == 0)
                b = a + std::uniform_int_distribution<int>(10, 1000)(rng); // x windows as the monitor sets them
            if (a > b)
                std::swap(a, b);
            // A window without width would make the column step zero.
            if (a == b)
                b += 1;
            const int columns = std::uniform_int_distribution<int>(1, 1200)(rng);
            s.reduce(a, b, columns, got);
            const auto want = BruteReduce(ref, a, b, columns);
            // An assertion that stops the test, because the loop below indexes want by the size of
            // got.
            ASSERT_EQ(got.size(), want.size())
                << "kind " << kind << " window " << a << ".." << b << " columns " << columns;
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].xFirst, want[i].xFirst);
                EXPECT_EQ(got[i].xLast, want[i].xLast);
                EXPECT_EQ(got[i].first, want[i].first);
                EXPECT_EQ(got[i].last, want[i].last);
                EXPECT_EQ(got[i].colour, want[i].colour);
                EXPECT_EQ(got[i].count, want[i].count);
                // Summaries of double values are float bounds around them.
                const double slack = kind == 2 ? std::fabs(want[i].min) * 1e-7 + 1e-30 : 0;
                EXPECT_NEAR(got[i].min, want[i].min, slack);
                EXPECT_NEAR(got[i].max, want[i].max, slack);
                // Closeness alone would accept a bound that cuts into the values. Rounding may
                // only widen the range, so that no peak is lost from the drawing.
                EXPECT_LE(got[i].min, want[i].min);
                EXPECT_GE(got[i].max, want[i].max);
            }
        }
    }
}

TEST(ChartSeriesStorage, PointsLookupsAndLongRangesMatchPlainVectors)
{
    std::mt19937 rng(11);
    ChartRevision revision;
    ChartSeries s(&revision);
    const Reference ref = Fill(s, rng, 300000, 1); // enough points for three summary levels
    // The stride of 997 is prime, so the probes do not keep hitting the same place within storage
    // blocks of a rounder size.
    for (std::size_t i = 0; i < ref.x.size(); i += 997) {
        EXPECT_EQ(s.x(i), ref.x[i]);
        EXPECT_EQ(s.y(i), ref.y[i]);
        EXPECT_EQ(s.pointColour(i), ref.colour[i]);
    }
    // The upper end is the count itself, since minMax takes a half-open range and b may be one
    // past the last point. Equal ends are an empty range without a result; otherwise a < b, so
    // reading ref.x[a] is within bounds.
    std::uniform_int_distribution<std::size_t> index(0, ref.x.size());
    for (int trial = 0; trial < 300; ++trial) {
        std::size_t a = index(rng), b = index(rng);
        if (a > b)
            std::swap(a, b);
        const auto mm = s.minMax(a, b);
        if (a == b) {
            EXPECT_FALSE(mm);
            continue;
        }
        ASSERT_TRUE(mm);
        EXPECT_EQ(mm->min, *std::min_element(ref.y.begin() + a, ref.y.begin() + b));
        EXPECT_EQ(mm->max, *std::max_element(ref.y.begin() + a, ref.y.begin() + b));
        // Even trials look up an x that exists, where the two bounds differ by one; odd trials
        // look between whole numbers, where they agree.
        const double v = ref.x[a] + (trial % 2 ? 0.5 : 0.0);
        EXPECT_EQ(s.lowerBound(v), std::size_t(std::lower_bound(ref.x.begin(), ref.x.end(), v) - ref.x.begin()));
        EXPECT_EQ(s.upperBound(v), std::size_t(std::upper_bound(ref.x.begin(), ref.x.end(), v) - ref.x.begin()));
    }
}

TEST(ChartSeriesStorage, RefusesPointsOutOfOrderAndNonNumbers)
{
    ChartRevision revision;
    ChartSeries s(&revision);
    EXPECT_TRUE(s.add(5, 1, 0));
    EXPECT_FALSE(s.add(4, 1, 0));
    EXPECT_FALSE(s.add(6, std::numeric_limits<double>::quiet_NaN(), 0));
    EXPECT_FALSE(s.add(6, std::numeric_limits<double>::infinity(), 0));
    EXPECT_TRUE(s.add(5, 2, 0)) << "the same x again is in order";
    EXPECT_EQ(s.count(), 2u);
    EXPECT_EQ(s.storage(), ChartSeries::Storage::Int16);
    // 0.25 fits a float exactly, so the storage widens only that far, and the integer points added
    // before keep their values.
    EXPECT_TRUE(s.add(7, 0.25, 0));
    EXPECT_EQ(s.storage(), ChartSeries::Storage::Float);
    EXPECT_EQ(s.y(0), 1);
    EXPECT_EQ(s.y(2), 0.25);
    s.clear();
    EXPECT_EQ(s.count(), 0u);
    EXPECT_EQ(s.storage(), ChartSeries::Storage::Int16);
    // x = 1 is below the last x of 7 and would be refused if clear had kept the old order limit.
    EXPECT_TRUE(s.add(1, 0, 0)) << "a cleared series starts anew";
}

TEST(ChartScrolling, ScrollBarMovesTheWindowOverTheRecordingKeepingItsWidth)
{
    ChartModel chart;
    ChartSeries& s = chart.addSeries();
    for (int x = 2; x <= 1000; ++x)
        s.add(x, 0, 0);
    chart.bottomAxis().setMinMax(800, 1000);
    chart.setScrollBar({true, 1, 1001, 1001});
    // Position 1 lies before the first point at x = 2, so the window starts at the first point and
    // keeps its width of 200.
    chart.scrollTo(1);
    EXPECT_EQ(chart.bottomAxis().minimum(), 2);
    EXPECT_EQ(chart.bottomAxis().maximum(), 202);
    // A position past the end is limited to the scroll range's 1001, and the window ends at the
    // last point, 1000.
    chart.scrollTo(5000);
    EXPECT_EQ(chart.scrollBar().position, 1001);
    EXPECT_EQ(chart.bottomAxis().minimum(), 800);
    EXPECT_EQ(chart.bottomAxis().maximum(), 1000);
    chart.scrollTo(501);
    EXPECT_EQ(chart.bottomAxis().maximum() - chart.bottomAxis().minimum(), 200);
}

} // namespace
} // namespace rq
