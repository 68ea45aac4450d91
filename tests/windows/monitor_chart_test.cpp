// The monitor's chart in the window on the fake port: the first paint, the run buttons, the 'D', 'A'
// and 'V' replies, the value and name labels, the cursor read-out, the full-size chart and CSV files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <fstream>
#include <sstream>

#include "platform/widgets/ChartListBox.h"
#include "platform/widgets/ChartScrollBar.h"
#include "platform/widgets/ScopeChart.h"
#include "support/AppHarness.h"
#include "support/FrameTestText.h"
#include "support/SentFrames.h"
#include "ui_FDebug.h"

using namespace rq;
using rq::test::AppHarness;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Values = std::array<std::int16_t, 32>;

// A 'D' record: status byte, digital byte, the 32 channels little-endian.
Bytes Record(const Values& values)
{
    // 66 bytes are 2 leading bytes plus 32 channels of 2 bytes. Channel k lies at 2 + 2k and 3 +
    // 2k, so channel 31 fills bytes 64 and 65, the last two. Status and digital byte stay 0.
    Bytes r(66, 0);
    for (std::size_t k = 0; k < values.size(); ++k) {
        // The unsigned copy gives the two's complement bits, so the mask and the shift split them
        // without a sign. -1000 becomes 0xFC18 and is stored as 0x18, 0xFC.
        const auto v = static_cast<std::uint16_t>(values[k]);
        r[2 + 2 * k] = static_cast<std::uint8_t>(v & 0xFF);
        r[3 + 2 * k] = static_cast<std::uint8_t>(v >> 8);
    }
    return r;
}

// Channel k carries base + k.
Values Ramp(int base)
{
    // The highest channel carries base + 31, so a base above 32736 would no longer fit the 16-bit
    // value. The largest base used here, 30000, ends at 30031.
    Values v{};
    for (std::size_t k = 0; k < v.size(); ++k)
        v[k] = static_cast<std::int16_t>(base + static_cast<int>(k));
    return v;
}

// The payload of an 'A' reply: the text padded with zero bytes to 16. A longer text would be cut
// to its first 16 characters.
Bytes Name(const std::string& name)
{
    Bytes b(name.begin(), name.end());
    b.resize(16, 0);
    return b;
}

// Splits a file at CR LF. Binary mode keeps the CR, so a file with bare LF line ends would come
// back as one line. A file that cannot be opened gives an empty list.
std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> lines;
    std::string text = all.str();
    // "a\r\nb\r\n" gives "a" with the next start at 3, then "b" with the next start at 6, which is
    // the size and ends the loop. A closing CR LF therefore adds no empty line, while a last line
    // without one is still kept.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// Binary mode writes the CR LF pairs of the caller unchanged. The stream is a temporary, so the
// file is flushed and closed when the statement ends and can be loaded right after.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// QColor::rgb() sets the alpha byte to 0xFF, so the colours it is compared with are written as
// 0xFFRRGGBB.
QRgb TextColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText).rgb();
}

// sendEvent runs the widget's handler before it returns, so the caller can check the result on its
// next line. No button is held, which makes this a hover and not a drag.
void SendMove(QWidget& w, QPoint p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w.mapToGlobal(p)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// Each test gets its own harness and a monitor window that has already had its first paint, so the
// 32 series and their labels exist when the test body starts.
struct MonitorChart : ::testing::Test {
    AppHarness h;

    void SetUp() override
    {
        h.create();
        // A failed assertion here makes GoogleTest skip the test body, so the bodies may use the
        // labels without checking the pointers. TearDown still runs in that case.
        ASSERT_TRUE(h.showAndReturnToTerminal());
        show();
    }
    void TearDown() override
    {
        // Closes the window by its own button, the way that also stores the chart's mask. A test
        // that has already closed it leaves it hidden, and the click is left out.
        if (m().isVisible())
            m().BitBtn4->click();
    }

    // These helpers look the objects up on each call and keep no reference, because the fixture's
    // members are constructed before SetUp calls create().
    TFDebug& m() { return h.monitor(); }
    Ui::FDebug& u() { return m().ui(); }
    ScopeData& scope() { return m().scope(); }
    ChartModel& chart() { return m().scope().chart(); }
    const ChartAxis& bottom() { return chart().bottomAxis(); }

    // Shown without the modal loop and with the poll timer stopped.
    void show()
    {
        m().show();
        // Stopped after show(), so that no timer tick adds frames of its own to those a test
        // counts.
        m().Timer1->stop();
        QApplication::processEvents();
        // Comes last, after the pending events have run, so that sent() finds just the frames
        // written from here on.
        h.device->written.clear();
    }
    // In an 'A' reply the address carries the channel as '0' + index: '5' is channel 5, '@' is 16
    // and 'O' is 31. The replies with other letters use the default 'a'.
    void reply(char letter, const Bytes& payload, char address = 'a')
    {
        h.device->deliver(rqtest::ReplyFrame(address, letter, payload));
    }
    void debug(const Values& values) { reply('D', Record(values)); }
    // Frame i carries Ramp(i), so channel k reads i + k and neighbouring frames differ in each
    // channel.
    void debugFrames(int n)
    {
        for (int i = 0; i < n; ++i)
            debug(Ramp(i));
    }
    // Decodes what was written to the port since the last clear and keeps the frames with this
    // letter, in the order they were sent.
    std::vector<test::SentFrame> sent(char letter) const
    {
        std::vector<test::SentFrame> out;
        for (const test::SentFrame& f : test::SentFrames(h.device->written))
            if (f.letter == letter)
                out.push_back(f);
        return out;
    }
    // The index is a position in the window, not a channel: on value page 1 label 0 shows channel
    // 16.
    std::string valueText(std::size_t label) { return m().ValueLabels[label]->text().toStdString(); }
    std::string nameText(std::size_t label) { return m().NameLabels[label]->text().toStdString(); }
};

} // namespace

TEST(MonitorChartFirstPaint, CreatesTheSeriesAndLabelsOnceAndAppliesTheStoredMask)
{
    // Uses its own harness and not the fixture, because the mask has to be in the settings before
    // create() and the state before the first show is checked too.
    AppHarness h;
    // -2147483647 has the bit pattern 0x80000001. Taking bit 31, the sign bit, shows that the mask
    // survives being stored as a signed number.
    h.settings.setValue("Debug", "ActiveSeries", "-2147483647"); // bits 0 and 31
    h.create();
    TFDebug& m = h.monitor();
    Ui::FDebug& u = m.ui();
    // create() alone builds neither series nor labels; they appear when the window is first shown.
    EXPECT_FALSE(m.scope().ChartReady);
    EXPECT_EQ(m.ValueLabels[0], nullptr);
    ASSERT_TRUE(h.showAndReturnToTerminal());

    const ScopeData& scope = m.scope();
    ASSERT_EQ(scope.chart().seriesCount(), 32u);
    EXPECT_TRUE(scope.ChartReady);
    EXPECT_FALSE(scope.MonitorFirstPaintPending);
    for (std::size_t k = 0; k < 32; ++k)
        EXPECT_EQ(scope.chart().series(k).active(), k == 0 || k == 31) << k;
    EXPECT_EQ(u.ChartListBox1->count(), 32);
    EXPECT_EQ(u.ChartListBox1->item(31)->checkState(), Qt::Checked);
    EXPECT_EQ(u.TabInput->count(), 2);
    EXPECT_EQ(u.TabInput->tabText(1), QStringLiteral("OnBoard"));

    // Value labels: the "0:" label's font, right-aligned in 95 pixels that end 5 inside Panel4; name
    // labels at 5 in silver; one row per channel, the second page hidden.
    const QFont font = u.Label6->font();
    const int panelWidth = u.Panel4->width();
    for (std::size_t k = 0; k < 32; ++k) {
        const QLabel* value = m.ValueLabels[k];
        const QLabel* name = m.NameLabels[k];
        ASSERT_TRUE(value && name) << k;
        EXPECT_EQ(value->parentWidget(), u.Panel4);
        EXPECT_EQ(value->text(), QStringLiteral("??"));
        EXPECT_EQ(value->font().family(), font.family());
        EXPECT_TRUE(value->font().bold());
        EXPECT_TRUE(value->alignment() & Qt::AlignRight);
        EXPECT_EQ(value->width(), 95);
        // QRect::right() is left + width - 1, so 1 is added to get the edge behind the last pixel.
        EXPECT_EQ(value->geometry().right() + 1, panelWidth - 5);
        EXPECT_EQ(name->x(), 5);
        EXPECT_EQ(name->y(), value->y());
        EXPECT_EQ(name->text().toStdString(), "Analog" + std::to_string(k));
        EXPECT_EQ(TextColour(name), 0xFFC0C0C0u);
        EXPECT_EQ(value->isHidden(), k >= 16) << k;
        EXPECT_EQ(name->isHidden(), k >= 16) << k;
        if (k > 0)
            EXPECT_GT(value->y(), m.ValueLabels[k - 1]->y());
    }
    EXPECT_LE(m.ValueLabels[15]->geometry().bottom(), u.Panel4->height());
    const struct {
        std::size_t label;
        QRgb colour;
    } colours[] = {{0, 0xFFFF0000},  {1, 0xFF008000},  {8, 0xFFFF8000}, {14, 0xFF00FFFF},
                   {15, 0xFF8080C0}, {24, 0xFFFF8000}, {31, 0xFFFF0000}};
    for (const auto& c : colours)
        EXPECT_EQ(TextColour(m.ValueLabels[c.label]), c.colour) << c.label;

    // A second show creates nothing again; the close stores the chart's mask as a signed value.
    QLabel* first = m.ValueLabels[0];
    m.show();
    QApplication::processEvents();
    EXPECT_EQ(m.ValueLabels[0], first);
    EXPECT_EQ(m.scope().chart().seriesCount(), 32u);
    // 32 value labels and 32 name labels. The search covers all descendants of Panel4, so a
    // further QLabel placed anywhere in that panel would change this count.
    EXPECT_EQ(u.Panel4->findChildren<QLabel*>().size(), 64);
    m.BitBtn4->click();
    EXPECT_EQ(h.settings.value("Debug", "ActiveSeries"), "-2147483647");
}

TEST(MonitorChartFirstPaint, PortThatCannotBeOpenedLeavesTheChartWithoutSamples)
{
    AppHarness h;
    h.create();
    h.device->failOpen = true;
    TFDebug& m = h.monitor();
    m.show();
    // The window hides by itself when the port fails to open. Waiting runs the event loop until
    // that has happened.
    ASSERT_TRUE(AppHarness::waitFor([&] { return !m.isVisible(); }));
    ASSERT_FALSE(h.dialogs.boxes.empty());
    EXPECT_NE(h.dialogs.boxes[0].text.find("Unable to open com port"), std::string::npos) << h.dialogs.boxes[0].text;
    EXPECT_FALSE(m.scope().ChartReady);
    EXPECT_FALSE(m.scope().MonitorFirstPaintPending); // not run again in this program run

    // Shown again with the port working: the chart runs but receives nothing.
    h.device->failOpen = false;
    h.main().ConnectTerminal();
    m.show();
    m.Timer1->stop();
    m.ui().BStart->click();
    h.device->deliver(rqtest::ReplyFrame('a', 'D', Record(Ramp(5))));
    EXPECT_EQ(m.scope().chart().series(0).count(), 0u);
    // The label proves that the record arrived and was decoded, so the empty series above comes
    // from the chart not being ready and not from a lost frame.
    EXPECT_EQ(m.ValueLabels[0]->text(), QStringLiteral("5"));
    m.BitBtn4->click();
}

TEST_F(MonitorChart, DebugRecordsShowInTheLabelsAndPlotOnlyWhileRunning)
{
    // Stopped: the labels show the values, the chart takes nothing.
    Bytes record = Record(Ramp(0));
    // Channels 0 to 2, low byte first: 0xFC18 is -1000, 0x7FFF is 32767 and 0x8000 is -32768. They
    // are copied in behind the two leading bytes; channel 3 onwards keeps the ramp.
    const Bytes extremes{0x18, 0xFC, 0xFF, 0x7F, 0x00, 0x80};
    std::copy(extremes.begin(), extremes.end(), record.begin() + 2);
    reply('D', record);
    EXPECT_EQ(valueText(0), "-1000");
    EXPECT_EQ(valueText(1), "32767");
    EXPECT_EQ(valueText(2), "-32768");
    EXPECT_EQ(valueText(15), "15");
    // Page 0 fills labels 0 to 15 from channels 0 to 15. The other labels keep their initial text
    // although the record carries their channels.
    EXPECT_EQ(valueText(16), "??");
    EXPECT_EQ(chart().series(0).count(), 0u);

    u().BStart->click();
    EXPECT_EQ(u().BStart->text(), QStringLiteral("PAUSE"));
    EXPECT_TRUE(scope().ScopeRunning);
    EXPECT_FALSE(u().RBAnalog->isEnabled());
    EXPECT_FALSE(u().ChartScrollBar1->isEnabled());
    reply('D', record);
    // Every channel gets its point at x = 2, hidden series too.
    for (std::size_t k = 0; k < 32; ++k) {
        ASSERT_EQ(chart().series(k).count(), 1u) << k;
        // START sets ScopeX to 1 and the first record is plotted one further on, so frame n after
        // a START lies at x = n + 1.
        EXPECT_EQ(chart().series(k).x(0), 2);
    }
    EXPECT_FALSE(chart().series(20).active());
    EXPECT_EQ(chart().series(0).y(0), -1000);
    EXPECT_EQ(chart().series(2).y(0), -32768);
    EXPECT_EQ(chart().series(31).y(0), 31);
    EXPECT_EQ(m().poll().NoDataTicks, 0u);

    // PAUSE: the labels go on, the chart stands; START resumes at the next x.
    u().BStart->click();
    EXPECT_EQ(u().BStart->text(), QStringLiteral("START"));
    EXPECT_TRUE(u().ChartScrollBar1->isEnabled());
    // PAUSE frees the scroll bar but keeps the radio button locked. That one is released by STOPP.
    EXPECT_FALSE(u().RBAnalog->isEnabled());
    debug(Ramp(100));
    EXPECT_EQ(valueText(0), "100");
    EXPECT_EQ(chart().series(0).count(), 1u);
    u().BStart->click();
    debug(Ramp(200));
    ASSERT_EQ(chart().series(0).count(), 2u);
    // The record that arrived during PAUSE did not advance x, so the two points lie at 2 and 3
    // without a gap.
    EXPECT_EQ(chart().series(0).x(1), 3);

    // STOPP keeps the points until the next START, which clears them and keeps the visibility.
    chart().series(20).setActive(true);
    u().BStop->click();
    EXPECT_EQ(u().BStart->text(), QStringLiteral("START"));
    EXPECT_TRUE(u().RBAnalog->isEnabled());
    EXPECT_TRUE(u().ChartScrollBar1->isEnabled());
    EXPECT_EQ(u().ChartScrollBar1->maximum(), 3);
    EXPECT_EQ(u().ChartScrollBar1->value(), 3);
    debug(Ramp(300));
    EXPECT_EQ(chart().series(0).count(), 2u);
    u().BStart->click();
    EXPECT_EQ(chart().series(0).count(), 0u);
    EXPECT_EQ(scope().ScopeX, 1);
    EXPECT_TRUE(chart().series(20).active());
    EXPECT_FALSE(chart().series(21).active());
}

TEST_F(MonitorChart, FramesThroughTheReaderMoveTheXWindow)
{
    // Width 200: the window stands until the recording reaches its right edge, then moves by one per frame.
    const struct {
        int frames;
        double min, max;
        std::int32_t lastX;
    } cases[] = {{1, 1, 200, 2}, {199, 1, 200, 200}, {200, 1, 200, 201}, {201, 1, 201, 202}, {202, 2, 202, 203}};
    for (const auto& c : cases) {
        // STOPP followed by START empties the series and puts x back to 1, so each case counts its
        // frames from the beginning.
        u().BStop->click();
        u().BStart->click();
        debugFrames(c.frames);
        EXPECT_EQ(bottom().minimum(), c.min) << c.frames;
        // Once the window moves, its right edge is one behind the last point: 202 frames end at x
        // = 203 and show 2 to 202. With 200 frames the last point, 201, is already beyond the edge
        // at 200, which has not moved yet.
        EXPECT_EQ(bottom().maximum(), c.max) << c.frames;
        EXPECT_EQ(chart().series(7).x(chart().series(7).count() - 1), c.lastX) << c.frames;
    }

    // PAUSE, then START at ScopeX 500: the window ends at 500.
    u().BStop->click();
    u().BStart->click();
    debugFrames(499);
    ASSERT_EQ(scope().ScopeX, 500);
    // The first click pauses, the second resumes. Resuming aligns the right edge with ScopeX
    // itself, so the window goes from 299..499 to 300..500.
    u().BStart->click();
    u().BStart->click();
    EXPECT_EQ(bottom().minimum(), 300);
    EXPECT_EQ(bottom().maximum(), 500);
    EXPECT_EQ(u().ChartScrollBar1->maximum(), 501);
    EXPECT_FALSE(u().ChartScrollBar1->isEnabled());
}

TEST_F(MonitorChart, WidthChangesWaitForTheNextScrollWhileRunning)
{
    u().BStart->click();
    debugFrames(300); // window 100..300
    u().SEAnzahlPunkte->setValue(50);
    EXPECT_EQ(bottom().minimum(), 100);
    debug(Ramp(0));
    // Frame 301 lies at x = 302, so the right edge moves to 301, and the new width of 50 puts the
    // left edge at 301 - 50 = 251.
    EXPECT_EQ(bottom().minimum(), 251);
    EXPECT_EQ(bottom().maximum(), 301);

    // Stopped: the right edge stays; a width beyond it starts the window at 1. The control values of
    // the "Control" tab run the same rule.
    u().BStop->click();
    u().SEAnzahlPunkte->setValue(100);
    EXPECT_EQ(bottom().minimum(), 201);
    EXPECT_EQ(bottom().maximum(), 301);
    u().SEAnzahlPunkte->setValue(400);
    // 301 - 400 would be negative, so the left edge is held at 1 and the right edge moves out to
    // 400.
    EXPECT_EQ(bottom().minimum(), 1);
    EXPECT_EQ(bottom().maximum(), 400);
    // With its signals blocked the spin box takes 150 without moving the window. The change of An4
    // then applies it: the right edge stays at 400 and the left becomes 400 - 150 = 250.
    u().SEAnzahlPunkte->blockSignals(true);
    u().SEAnzahlPunkte->setValue(150);
    u().SEAnzahlPunkte->blockSignals(false);
    u().An4->setValue(3);
    EXPECT_EQ(bottom().minimum(), 250);
    EXPECT_EQ(bottom().maximum(), 400);
}

TEST_F(MonitorChart, ClicksOnTheValueAreaSwitchTheValuePage)
{
    // Sent while page 0 is shown, so the names go to labels 16 and 31, which are hidden then. The
    // page switch must bring them to labels 0 and 15.
    reply('A', Name("Poti 1"), '0' + 16);
    reply('A', Name("An7"), '0' + 31);
    debug(Ramp(0));
    EXPECT_EQ(valueText(0), "0");

    QTest::mouseClick(m().ValueLabels[3], Qt::LeftButton);
    EXPECT_EQ(m().ValuePage, 1);
    EXPECT_EQ(nameText(0), "Poti 1");
    EXPECT_EQ(nameText(15), "An7");
    // On page 1 label 16 would stand for channel 32, which does not exist. It keeps the text it
    // was given on page 0.
    EXPECT_EQ(nameText(16), "Poti 1"); // beyond the last series: not written
    EXPECT_EQ(valueText(0), "0") << "the values follow with the next record";
    debug(Ramp(1000));
    // Label 0 now shows channel 16, and Ramp(1000) gives that channel 1000 + 16.
    EXPECT_EQ(valueText(0), "1016");
    EXPECT_EQ(valueText(15), "1031");
    EXPECT_EQ(valueText(16), "??") << "channels 0 to 15 change no label";

    // The group's own area toggles back; the black panel between the labels does not.
    QTest::mouseClick(u().Panel4, Qt::LeftButton, {}, QPoint(u().Panel4->width() / 2, u().Panel4->height() - 3));
    EXPECT_EQ(m().ValuePage, 1);
    QTest::mouseClick(u().GroupBox3, Qt::LeftButton, {}, QPoint(u().GroupBox3->width() - 3, 8));
    EXPECT_EQ(m().ValuePage, 0);
    EXPECT_EQ(nameText(0), "Analog0");
    EXPECT_EQ(nameText(16), "Poti 1");
    // Two separate clicks switch to page 1 and back, so the page ends where it began.
    QTest::mouseClick(m().NameLabels[0], Qt::LeftButton);
    QTest::mouseClick(m().NameLabels[0], Qt::LeftButton);
    EXPECT_EQ(m().ValuePage, 0) << "toggled twice";
    QTest::mouseDClick(m().NameLabels[1], Qt::LeftButton);
    EXPECT_EQ(m().ValuePage, 0) << "a double click is no second click";
}

TEST_F(MonitorChart, ChannelNamesBecomeTitlesLabelsAndListEntries)
{
    // The spaces around the name are dropped on the way into the title. The caption shows the
    // channel index taken from the address, here '5' - '0' = 5.
    reply('A', Name("  Gyro  "), '5');
    EXPECT_EQ(m().windowTitle(), QStringLiteral("5"));
    EXPECT_EQ(chart().series(5).title(), "Gyro");
    EXPECT_EQ(nameText(5), "Gyro");
    // The list is brought up to date by hand here. After the reply for index 31 below, it shows
    // the new title without this call.
    u().ChartListBox1->sync();
    EXPECT_EQ(u().ChartListBox1->item(5)->text(), QStringLiteral("Gyro"));
    // One reply moves the index on by one, whatever channel it names: it is 1 here, not 6.
    EXPECT_EQ(m().poll().NameIndex, 1);

    // An index at or beyond the series changes only the caption.
    for (char address : {static_cast<char>('0' + 32), 'a', '\x7F'}) {
        reply('A', Name("Lost"), address);
        // The three addresses give 32, 49 and 79. 32 is the first index without a series, so it
        // tests the limit itself.
        EXPECT_EQ(m().windowTitle().toStdString(), std::to_string(static_cast<std::uint8_t>(address - '0')));
        EXPECT_EQ(m().poll().NameIndex, 1);
        EXPECT_TRUE(m().poll().NamesWanted);
        for (std::size_t k = 0; k < 32; ++k)
            EXPECT_NE(chart().series(k).title(), "Lost") << k;
        EXPECT_EQ(nameText(0), "Analog0");
    }

    // Index 31 ends the requests even though names were lost; the list lists the new title.
    reply('A', Name("An7"), 'O');
    EXPECT_FALSE(m().poll().NamesWanted);
    EXPECT_EQ(u().ChartListBox1->item(31)->text(), QStringLiteral("An7"));
    EXPECT_EQ(chart().series(30).title(), "Analog30");
    EXPECT_EQ(nameText(31), "An7");
    // Emptied first, so the check below covers just what the acknowledgement and the four calls
    // write: no request for a name may be among it.
    h.device->written.clear();
    m().poll().VersionKnown = true;
    m().ReceiveDebugAck();
    for (int i = 0; i < 4; ++i)
        m().RxSwitch17Click();
    EXPECT_TRUE(sent('a').empty());
    // The next paint puts the main window's caption back.
    m().FormPaint();
    EXPECT_EQ(m().windowTitle(), h.main().windowTitle());
}

TEST_F(MonitorChart, VersionRepliesDecideCompatibilityAndSettings)
{
    // The payload starts with major, minor and revision. With major 1 a revision other than 8 is
    // refused. With major 0 revision 3 passes without a warning, and the fourth byte decides about
    // the settings button: 0 locks it, 2 enables it. The minor number is shown with two digits, so
    // 5 reads "V1.05". \xA0 is a no-break space in Latin-1; the characters after it must not be
    // hex digits, or they would become part of the escape.
    const struct {
        Bytes payload;
        bool compatible;
        bool settings;
        const char* shown; // the version in the warning
        const char* revisions;
    } cases[] = {{{1, 74, 8, 1}, true, true, nullptr, nullptr},
                 {{1, 74, 7, 1}, false, false, "V1.74 ", "(PC:8\xA0!=\xA0uC:7)"},
                 {{1, 5, 3, 1}, false, false, "V1.05 ", "(PC:8\xA0!=\xA0uC:3)"},
                 {{0, 12, 3, 0}, true, false, nullptr, nullptr},
                 {{0, 12, 3, 2}, true, true, nullptr, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.payload[0]) << "," << int(c.payload[1]) << "," << int(c.payload[2])
                                        << "," << int(c.payload[3]));
        // Starts from the opposite of the expected state, so a reply that leaves the button alone
        // fails the check.
        u().RQ_WriteParam->setEnabled(!c.settings);
        m().poll().VersionKnown = false;
        // The timer has to be running before the reply; otherwise the check that a wrong version
        // stops it would pass without the reply doing anything.
        m().Timer1->start();
        h.device->written.clear();
        h.dialogs.boxes.clear();
        reply('V', c.payload);
        EXPECT_TRUE(m().poll().VersionKnown);
        EXPECT_EQ(u().RQ_WriteParam->isEnabled(), c.settings);
        EXPECT_EQ(m().Timer1->isActive(), c.compatible) << "an incompatible version stops the poll";
        EXPECT_EQ(sent('g').size(), c.compatible ? 1u : 0u);
        if (c.compatible) {
            EXPECT_TRUE(h.dialogs.boxes.empty());
        } else {
            ASSERT_EQ(h.dialogs.boxes.size(), 1u);
            EXPECT_EQ(h.dialogs.boxes[0].caption, "WARNUNG");
            EXPECT_EQ(h.dialogs.boxes[0].icon, MsgIcon::Error);
            const std::string& text = h.dialogs.boxes[0].text;
            // A result of 0 means the text begins with this, and not merely contains it.
            EXPECT_EQ(text.find(std::string("Gyro-Brain ") + c.shown), 0u) << text;
            EXPECT_NE(text.find(c.revisions), std::string::npos) << text;
        }
        m().Timer1->stop();
    }
}

TEST_F(MonitorChart, CursorReadOutAndTheFullSizeChart)
{
    u().BStart->click();
    for (int i = 0; i < 50; ++i)
        debug(Ramp(i % 2 ? -200 : 300));
    ScopeChart& c = *u().Chart1;
    const QRect plot = c.plotRect();
    const QPoint at(plot.left() + plot.width() / 3, plot.top() + plot.height() / 4);
    double x = 0, y = 0;
    // The expected values are read from the chart at the same point the mouse is then sent to, so
    // the test does not depend on the size of the window or the scaling of the axes.
    ASSERT_TRUE(c.valuesAt(at, x, y));
    SendMove(c, at);
    EXPECT_EQ(m().windowTitle(), ScopeChart::cursorCaption(x, y));
    EXPECT_TRUE(m().windowTitle().startsWith(QStringLiteral("X:")));
    m().FormPaint();
    EXPECT_EQ(m().windowTitle(), h.main().windowTitle());

    // A double click gives the chart the whole window with "BACK" in its lower right corner.
    const int chartHeight = u().Panel2->height();
    QTest::mouseDClick(&c, Qt::LeftButton, {}, at);
    // The pending layout events have to run before the new sizes and the position of the button
    // are read.
    QApplication::processEvents();
    EXPECT_TRUE(u().Panel1->isHidden());
    ASSERT_FALSE(u().BFullScreen->isHidden());
    EXPECT_GT(u().Panel2->height(), chartHeight);
    const QRect back = u().BFullScreen->geometry();
    EXPECT_EQ(u().BFullScreen->text(), QStringLiteral("BACK"));
    EXPECT_TRUE(u().BFullScreen->font().bold());
    EXPECT_TRUE(c.rect().contains(back));
    EXPECT_GT(back.left(), c.width() / 2);
    EXPECT_GT(back.top(), c.height() / 2);

    QTest::mouseClick(u().BFullScreen, Qt::LeftButton);
    EXPECT_FALSE(u().Panel1->isHidden());
    EXPECT_TRUE(u().BFullScreen->isHidden());

    QTest::mouseDClick(&c, Qt::LeftButton, {}, at);
    QTest::mouseDClick(&c, Qt::LeftButton, {}, at);
    EXPECT_FALSE(u().Panel1->isHidden()) << "a second double click toggles back";
    EXPECT_TRUE(u().BFullScreen->isHidden());
}

TEST_F(MonitorChart, RenamedSeriesReachTheNameLabelsAtTheNextUpdate)
{
    // The list's page has to be in front, and the window exposed, before the list can take the
    // focus and the key and before its item positions can be used for a click.
    u().PageControl1->setCurrentWidget(u().TabSheet4);
    ChartListBox& list = *u().ChartListBox1;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m()));
    list.setFocus();
    list.setCurrentRow(2);
    // Queued before the key is pressed, because the title dialog takes its answer from this queue
    // while keyClick is still running.
    h.dialogs.inputs.push_back(std::string("Speed"));
    QTest::keyClick(&list, Qt::Key_F2);
    ASSERT_EQ(h.dialogs.inputRequests.size(), 1u);
    EXPECT_EQ(h.dialogs.inputRequests[0].caption, "Change Series Title");
    EXPECT_EQ(chart().series(2).title(), "Speed");
    // The new title is in the series at once, but the label keeps the old one until the click on
    // another row below triggers an update.
    EXPECT_EQ(nameText(2), "Analog2");
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the list itself.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(4)).center());
    EXPECT_EQ(nameText(2), "Speed");
}

TEST_F(MonitorChart, CsvExportAndImportThroughTheWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("rec.csv")).toStdString();

    // Nothing recorded since START: the box, no dialog.
    u().BStart->click();
    // The series exist but hold no points after START, so the export ends with the message before
    // a file name is asked for.
    u().BExportCSV->click();
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_EQ(h.dialogs.boxes[0].caption, "FEHLER / ERROR");
    EXPECT_TRUE(h.dialogs.fileRequests.empty());

    reply('A', Name("Nick"), '0');
    debug(Ramp(-5));
    debug(Ramp(7));
    debug(Ramp(30000));
    u().BStop->click();
    h.dialogs.boxes.clear();
    // File name and answer are queued before the click, because the export asks for both while the
    // click is being handled.
    h.dialogs.files.push_back(path);
    h.dialogs.answers.push_back(MsgAnswer::No); // all series
    u().BExportCSV->click();
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_EQ(h.dialogs.boxes[0].caption, "Export CSV...");
    const std::vector<std::string> lines = Lines(path);
    // One title line and three records.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("\"Index\";\"Nick\";\"Analog1\";", 0), 0u) << lines[0];
    // Records are numbered from 0, and Ramp(-5) gives -5, -4, -3 in the first channels. rfind with
    // position 0 looks at the start of the line alone, which makes it a test for the beginning.
    EXPECT_EQ(lines[1].rfind("0;-5;-4;-3;", 0), 0u) << lines[1];
    EXPECT_EQ(lines[3].rfind("2;30000;30001;", 0), 0u) << lines[3];

    // Loaded back: stopped, the file's titles, every series shown, the points at x = r + 1.
    u().BStart->click();
    // Loading starts from a running chart that holds one point, so the checks below show that it
    // stops the recording and replaces the points: 3 in the series, not 4.
    debug(Ramp(1));
    h.dialogs.boxes.clear();
    h.dialogs.files.push_back(path);
    u().BLoadCSV->click();
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_EQ(h.dialogs.boxes[0].caption, "Info");
    EXPECT_EQ(h.dialogs.boxes[0].text, "3 records loaded.\n0 values skipped.");
    EXPECT_EQ(u().BStart->text(), QStringLiteral("START"));
    EXPECT_FALSE(scope().ScopeRunning);
    EXPECT_TRUE(u().RBAnalog->isEnabled());
    EXPECT_FALSE(scope().TitlesFromDevice);
    ASSERT_EQ(chart().series(31).count(), 3u);
    EXPECT_EQ(chart().series(31).x(2), 3);
    // The third record was Ramp(30000), so channel 31 comes back as 30000 + 31.
    EXPECT_EQ(chart().series(31).y(2), 30031);
    EXPECT_TRUE(chart().series(31).active());
    EXPECT_EQ(u().ChartListBox1->item(0)->text(), QStringLiteral("Nick"));
    EXPECT_EQ(u().ChartListBox1->item(31)->checkState(), Qt::Checked);
    EXPECT_EQ(bottom().minimum(), 1);
    EXPECT_EQ(bottom().maximum(), 200);
    debug(Ramp(0));
    EXPECT_EQ(chart().series(0).count(), 3u) << "the stopped chart takes no samples";

    // Exported again, the same lines come back.
    h.dialogs.files.push_back(path + ".2");
    h.dialogs.answers.push_back(MsgAnswer::No);
    u().BExportCSV->click();
    // Compares the whole files, so a title, value or row lost on the way through the chart would
    // show here.
    EXPECT_EQ(Lines(path + ".2"), lines);

    // The file's visibility is not stored; the next START takes the names from the device again.
    m().poll().NamesWanted = false;
    m().poll().NameIndex = 31;
    u().BStart->click();
    EXPECT_TRUE(m().poll().NamesWanted);
    EXPECT_EQ(m().poll().NameIndex, 0);
    EXPECT_TRUE(scope().TitlesFromDevice);
    EXPECT_EQ(chart().series(0).count(), 0u);
    u().BStop->click();
    // No file name is queued for this click, which stands for a cancelled dialog. The next click
    // loads the file as usual.
    u().BLoadCSV->click(); // cancelled
    h.dialogs.files.push_back(path);
    u().BLoadCSV->click();
    // Read before closing and compared afterwards. The load made every series visible, so a close
    // that stored the mask now would change the value.
    const auto stored = h.settings.value("Debug", "ActiveSeries");
    m().BitBtn4->click();
    EXPECT_EQ(h.settings.value("Debug", "ActiveSeries"), stored);
}

TEST_F(MonitorChart, CsvFilesUseTheLocaleDecimalSeparatorAndReportFileErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string in = dir.filePath(QStringLiteral("in.csv")).toStdString();
    const std::string out = dir.filePath(QStringLiteral("out.csv")).toStdString();
    WriteFile(in, "Index;A\r\n0;0.1\r\n1;2\r\n");
    // A default-constructed QLocale holds the current default. It is put back after the loop,
    // since the default applies to the whole program.
    const QLocale saved;
    const struct {
        QLocale locale;
        const char* info;
        const char* firstLine;
    } cases[] = {{QLocale::c(), "2 records loaded.\n0 values skipped.", "0;0.100000001490116"},
                 {QLocale(QLocale::German, QLocale::Germany), "2 records loaded.\n1 values skipped.", "0;2"}};
    // In the C locale 0.1 is read and comes back as 0.100000001490116, the nearest
    // single-precision value with 15 digits. With the German comma "0.1" is no number and is
    // skipped. Both records still count as loaded, but the 2 is then the first point and is
    // exported as record 0.
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        h.dialogs.boxes.clear();
        h.dialogs.files.push_back(in);
        u().BLoadCSV->click();
        ASSERT_FALSE(h.dialogs.boxes.empty());
        EXPECT_EQ(h.dialogs.boxes.back().text, c.info);
        h.dialogs.files.push_back(out);
        h.dialogs.answers.push_back(MsgAnswer::Yes);
        u().BExportCSV->click();
        const auto lines = Lines(out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.firstLine);
    }
    QLocale::setDefault(saved);

    // A file that cannot be read or written reaches the error display.
    h.dialogs.boxes.clear();
    h.dialogs.files.push_back(dir.filePath(QStringLiteral("missing.csv")).toStdString());
    u().BLoadCSV->click();
    // A single box: the failed load shows the error and no count of loaded records.
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_EQ(h.dialogs.boxes[0].caption, "Rotorquadra Tool");
    EXPECT_NE(h.dialogs.boxes[0].text.find("missing.csv"), std::string::npos);
    h.dialogs.boxes.clear();
    // The directory does not exist, so the file cannot be created. The question about the series
    // still comes first, which is why an answer is queued too.
    h.dialogs.files.push_back(dir.filePath(QStringLiteral("no/such/dir/x.csv")).toStdString());
    h.dialogs.answers.push_back(MsgAnswer::Yes); // the loaded column only
    u().BExportCSV->click();
    ASSERT_EQ(h.dialogs.boxes.size(), 2u); // the question, then the error
    EXPECT_EQ(h.dialogs.boxes[1].caption, "Rotorquadra Tool");
    EXPECT_EQ(h.dialogs.boxes[1].icon, MsgIcon::Error);
}
