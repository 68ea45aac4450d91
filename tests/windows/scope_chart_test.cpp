// The scope chart widget, its scroll bar and the series list, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/ChartModel.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/widgets/ChartListBox.h"
#include "platform/widgets/ChartScrollBar.h"
#include "platform/widgets/ScopeChart.h"

namespace rq {
namespace {

// QImage::pixel returns the alpha byte too, so these constants carry 0xFF in front and a match
// means the whole value. The model takes the same colours without alpha: 0xFF0000 given to add()
// is looked for as Red.
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Lime = 0xFF00FF00;
constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb Yellow = 0xFFFFFF00;

// Row of the pixel of colour c nearest to row y in column x, within two rows.
std::optional<int> RowOf(const QImage& image, int x, double y, QRgb c)
{
    // The distance d grows from 0, so the nearest row wins, and at equal distance the upper one
    // does. The row is checked against the image before pixel() is called; x is not, so the caller
    // must pass a column inside the image.
    for (int d = 0; d <= 2; ++d)
        for (int row : {static_cast<int>(std::lround(y)) - d, static_cast<int>(std::lround(y)) + d})
            if (row >= 0 && row < image.height() && image.pixel(x, row) == c)
                return row;
    return std::nullopt;
}

// Value of the right axis at a row of the plot: it spans 1 % to 99 % of the plot height.
double RightAxisRow(const QRect& plot, double v, double min, double max)
{
    // The smallest value lies 1 % above the bottom, the largest 1 % below the top. With top 0 and
    // height 101, h is 100: min gives row 99, the middle row 50 and max row 1. min and max must
    // differ, since their difference is the divisor. The 1 and 99 match the setSpan(1, 99) of the
    // tests that use this.
    const double h = plot.height() - 1;
    return plot.top() + h * 0.99 - (v - min) * (h * 0.98) / (max - min);
}

// The event goes straight to the widget through sendEvent, so its handler has run and its signals
// are counted when this returns. p is in the widget's own coordinates.
void SendMove(QWidget& w, QPoint p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w.mapToGlobal(p)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// The model is declared before the chart and so outlives it, which matters because the chart keeps
// working on the model it was given: the tests add series after setModel() and expect to see them.
struct Chart : ::testing::Test {
    ChartModel model;
    ScopeChart chart;

    void SetUp() override
    {
        // The axes as the monitor sets them up.
        model.bottomAxis().setMinMax(1, 100);
        model.rightAxis().setSpan(1, 99);
        model.rightAxis().setIncrement(1);
        chart.resize(600, 400);
        chart.setModel(&model);
    }
};

TEST_F(Chart, SeriesAreDrawnInTheirPointsColoursWhereTheAxesPutThem)
{
    // The reference is still used after two more series have been added, so addSeries() must leave
    // earlier references valid.
    ChartSeries& high = model.addSeries(); // red from the palette
    ChartSeries& low = model.addSeries();
    ChartSeries& hidden = model.addSeries();
    // The shown series lie at 5 and -5, so the automatic right axis runs from -5 to 5, the range
    // all row computations below assume. The hidden series at 0 lies inside it and cannot widen
    // it.
    for (int x = 1; x <= 100; ++x) {
        high.add(x, 5, 0xFF0000);
        low.add(x, -5, x <= 50 ? 0x0000FF : 0xFFFF00); // each point and the line to it in its own colour
        hidden.add(x, 0, 0x00FF00);
    }
    hidden.setActive(false);
    const QImage image = chart.grab().toImage();
    const QRect plot = chart.plotRect();
    ASSERT_TRUE(plot.isValid());
    // Maps x = 1 to the first column of the plot and x = 100 to the last. With a plot 100 columns
    // wide, column(50) is left + 49.
    auto column = [&](double x) { return plot.left() + static_cast<int>((x - 1) * (plot.width() - 1) / 99.0); };
    EXPECT_TRUE(RowOf(image, column(50), RightAxisRow(plot, 5, -5, 5), Red));
    // Columns 25 and 75 are far from the colour change between points 50 and 51, so a shift of a
    // pixel cannot swap the expected colours.
    EXPECT_TRUE(RowOf(image, column(25), RightAxisRow(plot, -5, -5, 5), Blue));
    EXPECT_TRUE(RowOf(image, column(75), RightAxisRow(plot, -5, -5, 5), Yellow));
    // Every column is searched, as a hidden series that is drawn only in part would slip past a
    // few samples.
    for (int x = plot.left(); x <= plot.right(); ++x)
        ASSERT_FALSE(RowOf(image, x, RightAxisRow(plot, 0, -5, 5), Lime)) << "hidden series drawn at " << x;
    EXPECT_EQ(image.pixel(column(15), static_cast<int>(RightAxisRow(plot, 0.5, -5, 5))), 0xFF000000u)
        << "black background";
}

TEST_F(Chart, LegendListsTheSeriesInInvertedOrder)
{
    // The points are black and the search below starts right of the plot, so red and green can
    // only come from the series' own colours in the legend.
    for (int i = 0; i < 3; ++i)
        model.addSeries().add(1, i, 0);
    model.series(1).setShowInLegend(false);
    model.series(0).setColour(0xFF0000);
    model.series(2).setColour(0x00FF00);
    const QImage image = chart.grab().toImage();
    auto firstRowOf = [&](QRgb c) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = chart.plotRect().right() + 1; x < image.width(); ++x)
                if (image.pixel(x, y) == c)
                    return y;
        // -1 stands for a colour that was not found. It is smaller than any row, so a missing
        // green entry would pass the comparison at the end; the two ASSERT_GE lines rule that out
        // first.
        return -1;
    };
    const int red = firstRowOf(Red), lime = firstRowOf(Lime);
    ASSERT_GE(red, 0);
    ASSERT_GE(lime, 0);
    EXPECT_LT(lime, red) << "the last series comes first";
}

TEST_F(Chart, ManyMorePointsThanColumnsKeepEveryExtreme)
{
    ChartSeries& s = model.addSeries(0xFF0000);
    model.bottomAxis().setMinMax(1, 100000);
    // On a plot 501 columns wide about 200 points share a column, and the one at 54321 is the only
    // one that is not 0. Drawing just some of the points of a column would lose it.
    for (int x = 1; x <= 100000; ++x)
        s.add(x, x == 54321 ? 1000 : 0, 0xFF0000);
    const QImage image = chart.grab().toImage();
    const QRect plot = chart.plotRect();
    // For that width this is 54320 * 500 / 99999 = 271.6, cut to column 271. The loop below also
    // looks one column to each side, as the chart may round where this truncates.
    const int col = plot.left() + static_cast<int>((54321.0 - 1) * (plot.width() - 1) / 99999.0);
    bool peak = false;
    for (int x = col - 1; x <= col + 1; ++x)
        peak = peak || RowOf(image, x, RightAxisRow(plot, 1000, 0, 1000), Red).has_value();
    EXPECT_TRUE(peak) << "a single spike among 100000 points must still show";
}

// Topmost and bottommost row of colour c in column x of the plot; nothing when the column lacks it.
std::optional<std::pair<int, int>> ColumnExtent(const QImage& image, const QRect& plot, int x, QRgb c)
{
    // The first hit sets both ends, later hits move only the lower one. Gaps are not seen: hits in
    // rows 10, 11 and 40 give {10, 40}.
    std::optional<std::pair<int, int>> e;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        if (image.pixel(x, y) == c)
            e = e ? std::pair{e->first, y} : std::pair{y, y};
    return e;
}

// The chart's picture is compared with a reference in both directions: it must miss nothing that
// drawing each point would show, and paint nothing beyond it.
TEST_F(Chart, ADenseRecordingLooksAsIfEveryPointWereDrawn)
{
    const struct {
        const char* name;
        bool stairs;
        int points;
    } cases[] = {
        {"line", false, 20000}, {"inverted stairs", true, 20000}, {"line of many blocks per column", false, 200000}};
    for (const auto& c : cases) {
        const int N = c.points;
        // About nine and a half sine waves, a sawtooth that jumps by 119 up or 81 down from point
        // to point, and one spike at 12345, so both slow shapes and single extremes are covered.
        // The product i * 7919 is computed in int and overflows above i = 271181, which limits the
        // number of points a new case may use.
        auto value = [N](int i) { return 1000 * std::sin(i * 60.0 / N) + (i * 7919) % 200 + (i == 12345 ? 900 : 0); };
        ChartModel m;
        m.bottomAxis().setMinMax(1, N);
        m.rightAxis().setSpan(1, 99);
        ChartSeries& s = m.addSeries(0xFF0000);
        s.setStairs(c.stairs);
        s.setInvertedStairs(c.stairs);
        // The reference has no axis of its own, so the range the automatic right axis should take
        // is gathered here. The start values lie far outside anything value() returns.
        double lo = 1e9, hi = -1e9;
        for (int i = 1; i <= N; ++i) {
            s.add(i, value(i), 0xFF0000);
            lo = std::min(lo, value(i));
            hi = std::max(hi, value(i));
        }
        chart.setModel(&m);
        const QImage image = chart.grab().toImage();
        const QRect plot = chart.plotRect();

        // Every point and the line to it, drawn one by one with the chart's axes.
        QImage reference(image.size(), QImage::Format_RGB32);
        reference.fill(Qt::black);
        {
            QPainter p(&reference);
            p.setClipRect(plot);
            // A pen of width 0 is cosmetic and draws lines one pixel wide.
            p.setPen(QPen(QColor(Red), 0));
            auto at = [&](int i) {
                return QPoint(plot.left() + static_cast<int>(std::lround((i - 1) * (plot.width() - 1) / double(N - 1))),
                              static_cast<int>(std::lround(RightAxisRow(plot, value(i), lo, hi))));
            };
            // Starts at the second point, because each step draws the line that leads from the
            // previous point to this one.
            for (int i = 2; i <= N; ++i) {
                const QPoint from = at(i - 1), to = at(i);
                if (c.stairs) {
                    // Inverted stairs change the value first and then move on in x. From (10, 50)
                    // to (12, 80) the line goes down column 10 to row 80 and then along row 80 to
                    // column 12.
                    p.drawLine(from, QPoint(from.x(), to.y()));
                    p.drawLine(QPoint(from.x(), to.y()), to);
                } else {
                    p.drawLine(from, to);
                }
            }
        }
        // Column by column the chart covers what every point covers, give or take a neighbouring column
        // (the right axis line covers the plot's last column).
        auto covered = [&](const QImage& img, int x, int top, int bottom) {
            // The start values describe an empty extent, so a column with no red in it or beside
            // it fails. The extents of up to three columns are joined and may fall one row short
            // at each end: rows 40 to 60 count as covered when the joined extent starts at 41 or
            // above and ends at 59 or below.
            int reachTop = plot.bottom() + 1, reachBottom = plot.top() - 1;
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= plot.left() && x + dx < plot.right())
                    if (const auto e = ColumnExtent(img, plot, x + dx, Red)) {
                        reachTop = std::min(reachTop, e->first);
                        reachBottom = std::max(reachBottom, e->second);
                    }
            return reachTop <= top + 1 && reachBottom >= bottom - 1;
        };
        // Columns where the reference has no red are not compared, so an empty reference would
        // pass unnoticed. The count makes sure that more than half of the plot was really
        // compared.
        int checked = 0;
        for (int x = plot.left(); x < plot.right(); ++x) {
            const auto painted = ColumnExtent(image, plot, x, Red);
            const auto expected = ColumnExtent(reference, plot, x, Red);
            if (expected) {
                ++checked;
                EXPECT_TRUE(covered(image, x, expected->first, expected->second))
                    << c.name << ": column " << x << " misses rows " << expected->first << ".." << expected->second;
            }
            if (painted) {
                EXPECT_TRUE(covered(reference, x, painted->first, painted->second))
                    << c.name << ": column " << x << " paints rows " << painted->first << ".." << painted->second;
            }
        }
        EXPECT_GT(checked, plot.width() / 2) << c.name;
        // m ends with this pass of the loop, so the chart is handed back the fixture's model
        // before that.
        chart.setModel(&model);
    }
}

TEST(ChartAxisLabels, OrdinaryRangesAsBeforeExtremeOnesCompact)
{
    // The labels depend on the default locale, so the C locale is set for the test and the former
    // one put back at the end. The loop uses EXPECT and not ASSERT, so a wrong label does not skip
    // that last line.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    const struct {
        double min, max, step;
        QStringList texts;
    } cases[] = {
        {0, 1000, 200, {"0", "200", "400", "600", "800", "1000"}},
        {-32768, 32767, 10000, {"-30000", "-20000", "-10000", "0", "10000", "20000", "30000"}},
        {0, 1, 0.2, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        {-0.1, 0.1, 0.05, {"-0.10", "-0.05", "0.00", "0.05", "0.10"}},
        {0, 2.5e9, 5e8, {"0", "500000000", "1000000000", "1500000000", "2000000000", "2500000000"}},
        // Beyond ten digits or six decimals: a mantissa with the digits the step needs and a power of ten.
        {-3.4e38, 3.4e38, 1e38, {"-3E38", "-2E38", "-1E38", "0", "1E38", "2E38", "3E38"}},
        {3e38, 3.4e38, 1e37, {"3E38", "3.1E38", "3.2E38", "3.3E38", "3.4E38"}},
        {0, 1e10, 2e9, {"0", "2E9", "4E9", "6E9", "8E9", "1E10"}},
        {0, 1e-6, 2e-7, {"0", "2E-7", "4E-7", "6E-7", "8E-7", "1E-6"}},
        {-1.5e-30, 0, 5e-31, {"-1.5E-30", "-1E-30", "-5E-31", "0"}},
        // A step below the numbers' resolution gives no label twice.
        {1e17, 1e17 + 40, 1, {"1E17"}},
    };
    // Labels are the multiples of the step within the range: -32768 to 32767 by 10000 starts at
    // -30000. In the last case neighbouring doubles near 1E17 are 16 apart, so adding a step of 1
    // changes nothing and one label is left. Joining the texts compares their number as well.
    for (const auto& c : cases)
        EXPECT_EQ(ScopeChart::axisLabelTexts(c.min, c.max, c.step).join(' ').toStdString(),
                  c.texts.join(' ').toStdString())
            << c.min << ".." << c.max;
    QLocale::setDefault(saved);
}

TEST_F(Chart, ExtremeValuesKeepThePlotWidthAtTheSmallestAndTheUsualSize)
{
    ChartSeries& s = model.addSeries(0xFF0000);
    model.rightAxis().setAutomatic(true);
    for (const QSize size : {QSize(200, 120), QSize(600, 400)}) {
        chart.resize(size);
        // Replaces the two points and reads the plot width straight away, without a paint in
        // between, so plotRect() has to follow the model's current values.
        const auto plotWidthFor = [&](double lo, double hi) {
            s.clear();
            s.add(1, lo, 0xFF0000);
            s.add(100, hi, 0xFF0000);
            return chart.plotRect().width();
        };
        const int ordinary = plotWidthFor(-32768, 32767);
        const int extreme = plotWidthFor(-3.4e38, 3.4e38);
        const int tiny = plotWidthFor(-1e-37, 1e-37);
        // Longer labels may cost a tenth of the width at most: if the ordinary range leaves 400
        // columns, the extreme ones must leave 360.
        EXPECT_GE(extreme, ordinary * 9 / 10) << size.width();
        EXPECT_GE(tiny, ordinary * 9 / 10) << size.width();
        // A flat line far from zero still gets a scale of its own.
        plotWidthFor(3e38, 3e38);
        // Both points have the same value, so the range is zero and RightAxisRow would divide by
        // it. The line is expected in the middle of the plot instead.
        const QImage image = chart.grab().toImage();
        const QRect plot = chart.plotRect();
        EXPECT_TRUE(RowOf(image, plot.center().x(), plot.center().y(), Red).has_value()) << size.width();
    }
}

TEST(ChartCaption, ReadOutTruncatesTowardZero)
{
    // Rounding would turn 12.7 into 13 and rounding down would turn -56.9 into -57; both are wrong
    // here. -0.5 must read 0, with no minus sign.
    const std::tuple<double, double, const char*> cases[] = {
        {12.7, -56.9, "X:12  Y:-56"}, {-0.5, 0.99, "X:0  Y:0"}, {3, -3, "X:3  Y:-3"}, {-12.7, 56.9, "X:-12  Y:56"}};
    for (const auto& [x, y, text] : cases)
        EXPECT_EQ(ScopeChart::cursorCaption(x, y), QString::fromLatin1(text));
}

TEST_F(Chart, MouseMoveReadsOutSeriesZerosAxesOncePerPixel)
{
    ChartSeries& s = model.addSeries();
    for (int x = 1; x <= 100; ++x)
        s.add(x, x - 80.3, 0xFF0000);
    QSignalSpy spy(&chart, &ScopeChart::cursorReadout);
    const QRect plot = chart.plotRect();
    // The values run from -79.3 to 19.7, so a point a tenth above the bottom edge reads a negative
    // y. The ASSERT_LT below secures this, since only a negative value tells truncation from
    // rounding down.
    const QPoint inside(plot.left() + plot.width() / 5, plot.bottom() - plot.height() / 10);
    double x = 0, y = 0;
    ASSERT_TRUE(chart.valuesAt(inside, x, y));
    ASSERT_LT(y, 0);
    SendMove(chart, inside);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), ScopeChart::cursorCaption(x, y));
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("X:%1  Y:%2").arg(qint64(x)).arg(qint64(y)));
    SendMove(chart, inside);
    EXPECT_EQ(spy.count(), 1) << "the same pixel again reads out nothing";
    // This move emits nothing but still matters: it makes the chart forget the last pixel, which
    // is why the return to the same pixel below counts as new.
    SendMove(chart, QPoint(plot.right() + 5, plot.top() + 5));
    EXPECT_EQ(spy.count(), 1) << "outside the plot the caption stays";
    SendMove(chart, inside);
    EXPECT_EQ(spy.count(), 2) << "coming back to the pixel reads out again";
}

TEST_F(Chart, NoReadOutWithoutSeries)
{
    QSignalSpy spy(&chart, &ScopeChart::cursorReadout);
    SendMove(chart, chart.plotRect().center());
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(Chart, DoubleClickIsReported)
{
    chart.show();
    QSignalSpy spy(&chart, &ScopeChart::doubleClicked);
    // A double-click comes with ordinary presses and releases; together they must give exactly one
    // signal.
    QTest::mouseDClick(&chart, Qt::LeftButton, {}, chart.rect().center());
    EXPECT_EQ(spy.count(), 1);
}

// Counts the paints of the chart.
class CountingChart : public ScopeChart {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        ScopeChart::paintEvent(e);
    }
};

TEST(ChartRepaint, ChangesOfTheModelArePaintedOnTheTimer)
{
    ChartModel model;
    ChartSeries& s = model.addSeries();
    CountingChart chart;
    chart.resize(300, 200);
    chart.setModel(&model);
    chart.show();
    QTRY_VERIFY(chart.paints > 0);
    // Showing the window may cause several paints. Three timer intervals let them pass before the
    // count is taken, so that the four quiet intervals after it measure only the timer.
    QTest::qWait(3 * ScopeChart::RepaintIntervalMs);
    const int settled = chart.paints;
    QTest::qWait(4 * ScopeChart::RepaintIntervalMs);
    EXPECT_EQ(chart.paints, settled) << "no repaint without a change";
    // Nothing tells the chart about the new point; it has to notice the change of the model by
    // itself.
    s.add(1, 1, 0);
    QTRY_VERIFY(chart.paints > settled);
}

TEST(ChartScroll, ScrollBarFollowsTheModelAndMovesTheWindow)
{
    ChartModel model;
    ChartSeries& s = model.addSeries();
    for (int x = 2; x <= 1000; ++x)
        s.add(x, 0, 0);
    // The window is 200 wide and keeps that width when scrolled. The bar reaches from 1 to 1001,
    // one beyond the points at each end, yet its ends must bring the window to 2..202 and to an
    // upper end of 1000, where the points are.
    model.bottomAxis().setMinMax(800, 1000);
    model.setScrollBar({true, 1, 1001, 1001});
    ChartScrollBar bar;
    bar.setModel(&model);
    EXPECT_EQ(bar.minimum(), 1);
    EXPECT_EQ(bar.maximum(), 1001);
    EXPECT_EQ(bar.value(), 1001);
    EXPECT_TRUE(bar.isEnabled());
    EXPECT_EQ(bar.singleStep(), 1);
    EXPECT_EQ(bar.pageStep(), 20);
    bar.triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(model.bottomAxis().minimum(), 2);
    EXPECT_EQ(model.bottomAxis().maximum(), 202);
    bar.triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(model.bottomAxis().maximum(), 1000);
    model.setScrollBar({false, 1, 5, 5});
    bar.sync();
    EXPECT_FALSE(bar.isEnabled());
    EXPECT_EQ(bar.maximum(), 5);
}

struct SeriesList : ::testing::Test {
    ChartModel model;
    ChartListBox list;
    ScriptedDialogs dialogs;

    void SetUp() override
    {
        // The third title is Latin-1, with one byte for the umlaut. The list test expects the same
        // word decoded from UTF-8, so the list has to convert the model's bytes and cannot pass
        // them on as UTF-8.
        for (const char* title : {"A", "B", "H\xF6he"})
            model.addSeries().setTitle(title);
        model.series(1).setActive(false);
        list.setDialogs(&dialogs);
        list.resize(200, 300);
        list.setChart(&model);
    }
};

TEST_F(SeriesList, ListsTitlesWithVisibilityChecks)
{
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(2)->text(), QString::fromUtf8("H\xC3\xB6he"));
    EXPECT_EQ(list.item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list.item(1)->checkState(), Qt::Unchecked);

    // A check mark set in the list reaches the model at once. Changes made in the model are looked
    // for only after sync().
    list.item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(model.series(0).active());
    model.series(2).setActive(false);
    model.series(1).setTitle("Speed");
    list.sync();
    EXPECT_EQ(list.item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("Speed"));
}

TEST_F(SeriesList, ClickOnTheCheckMarkTogglesTheSeries)
{
    list.show();
    QSignalSpy clicks(&list, &ChartListBox::otherItemsChange);
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = list.visualItemRect(list.item(1));
    // The style gives a place for the check mark only if the option says that the item has one.
    // The item's rectangle is in viewport coordinates, hence the click goes to the viewport and
    // not to the list.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect mark = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, mark.center());

    EXPECT_TRUE(model.series(1).active());
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(SeriesList, F2RenamesTheSelectedSeries)
{
    list.setCurrentRow(1);
    // The answer has to be queued before the key press, because the dialog is asked and answered
    // while keyClick() runs.
    dialogs.inputs.push_back(std::string("Speed"));
    QTest::keyClick(&list, Qt::Key_F2);
    ASSERT_EQ(dialogs.inputRequests.size(), 1u);
    EXPECT_EQ(dialogs.inputRequests[0].caption, "Change Series Title");
    EXPECT_EQ(dialogs.inputRequests[0].prompt, "New Series Title:");
    EXPECT_EQ(dialogs.inputRequests[0].value, "B");
    EXPECT_EQ(model.series(1).title(), "Speed");
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("Speed"));

    // Cancel and an empty text change nothing.
    QTest::keyClick(&list, Qt::Key_F2);
    // The F2 before this found no queued answer, which the scripted dialog treats as Cancel. Now
    // an empty text is queued. Both still ask, so the number of requests grows to three.
    dialogs.inputs.push_back(std::string());
    QTest::keyClick(&list, Qt::Key_F2);
    EXPECT_EQ(model.series(1).title(), "Speed");
    EXPECT_EQ(dialogs.inputRequests.size(), 3u);

    // Without a selected entry F2 does nothing.
    list.clearSelection();
    QTest::keyClick(&list, Qt::Key_F2);
    EXPECT_EQ(dialogs.inputRequests.size(), 3u);
}

} // namespace
} // namespace rq
