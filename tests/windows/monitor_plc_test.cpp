// The monitor in the Voltrino identity: program status and step control, reset and clock set, the debug
// inputs with their track bar and value dialog, the signal pages, the digital and analog traces, the
// channel viewer and the navigation reply.
#include <gtest/gtest.h>

#include <cstring>

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "monitor/ULink.h"
#include "monitor/UNav.h"
#include "monitor/UTime.h"
#include "platform/widgets/LedMatrixLine.h"
#include "support/AppHarness.h"
#include "support/ClickThrough.h"
#include "support/FrameTestText.h"
#include "support/SentFrames.h"
#include "ui_FDebug.h"
#include "ui_FLink.h"
#include "ui_FTime.h"

using namespace rq;
using rq::test::AppHarness;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Builds the payload of a 'D' reply: 66 zero bytes, the status in byte 0, then the given bytes at
// their indices. Record(1, {{1, 0x81}}) has status 1 and inputs 0 and 7 set. An index must stay
// below 66, as nothing checks it.
Bytes Record(std::uint8_t status, std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes = {})
{
    Bytes r(66, 0);
    r[0] = status;
    for (const auto& [at, v] : bytes)
        r[at] = v;
    return r;
}

struct PlcMonitor : ::testing::Test {
    AppHarness h{Identity::Plc};

    void SetUp() override
    {
        h.create();
        // The main window's first show; should it open the monitor, the monitor is left at once.
        QTimer leave;
        // The timer also fires inside a nested event loop. If the first show runs the monitor
        // modally, a click written after show() would come too late, because that line is not
        // reached until the monitor closes.
        QObject::connect(&leave, &QTimer::timeout, [this] {
            if (m().isVisible())
                m().BitBtn4->click();
        });
        leave.start(5);
        h.main().show();
        // Both conditions are needed: the first paint must be over, and a monitor opened by it
        // must be closed again. Otherwise the show() below would meet a monitor that the leave
        // timer still clicks away.
        ASSERT_TRUE(AppHarness::waitFor([this] { return h.main().FirstPaintPending == 0 && !m().isVisible(); }));
        // Leaves the timer about four more periods of 5 ms to close a monitor that appears late.
        QTest::qWait(20);
        leave.stop();
        m().show();
        // With the poll stopped, the written bytes come from what the test does, and the link
        // state does not move on by itself.
        m().Timer1->stop();
        QApplication::processEvents();
        // Drops the bytes sent while starting, so that counts begin at zero.
        h.device->written.clear();
    }
    void TearDown() override
    {
        // Leaves through the monitor's own button, so that its closing steps run before the
        // harness is destroyed. A test that has already closed it needs no second click.
        if (m().isVisible())
            m().BitBtn4->click();
    }

    TFDebug& m() { return h.monitor(); }
    Ui::FDebug& u() { return m().ui(); }
    void reply(char letter, const Bytes& payload, char address = 'a')
    {
        h.device->deliver(rqtest::ReplyFrame(address, letter, payload));
    }
    // Decodes all bytes written since the last clear and keeps the frames with this letter in
    // sending order. Tests use it to ignore other frames that the same action sends.
    std::vector<test::SentFrame> sent(char letter) const
    {
        auto frames = test::SentFrames(h.device->written);
        std::erase_if(frames, [letter](const test::SentFrame& f) { return f.letter != letter; });
        return frames;
    }
    void showPage(QWidget* page) { u().PageControl1->setCurrentWidget(page); QApplication::processEvents(); }
    // An empty series gives -1000, a value no test expects, so a missing point fails the
    // comparison instead of reading before the first element.
    double lastY(std::size_t series) const
    {
        const ChartSeries& s = h.windows->FDebug->scope().chart().series(series);
        return s.count() ? s.y(s.count() - 1) : -1000;
    }
};

} // namespace

TEST_F(PlcMonitor, ShowsTheVoltrinosControlsAndTexts)
{
    EXPECT_EQ(m().displayLine(0).text(), "--=== Voltrino ===--");
    ASSERT_TRUE(m().isVisible());
    ASSERT_TRUE(u().Panel1->isVisible());
    // Shown and not covered by another control.
    for (QWidget* w : std::initializer_list<QWidget*>{u().TabInput, u().SEAdresse, u().BitBtn1, u().BTempWert1,
                                                      u().BTempWert4, u().LWert1, u().RxSwitch16, u().RBDigital,
                                                      u().LRxDaten}) {
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_TRUE(test::reachesUnderMouse(w)) << w->objectName().toStdString();
    }
    // isHidden() asks about the control itself, while isVisible() also needs all its parents to be
    // shown. This check therefore holds even if the control sits on a page that is not in front.
    EXPECT_FALSE(u().SEAnzahlSPS->isHidden());
    EXPECT_FALSE(u().GB_DBAnalogOut->isVisible());
    EXPECT_FALSE(u().Panel4->isVisible());
    EXPECT_TRUE(u().PageControl1->isTabVisible(u().PageControl1->indexOf(u().TabSheet5)));
    EXPECT_TRUE(u().PageControl1->isTabVisible(u().PageControl1->indexOf(u().TabSheet2)));
    // Sixteen digital traces come first, then four analog ones, so analog channel k is series 16 +
    // k: channel 3 is series 19, the last.
    EXPECT_EQ(m().scope().chart().seriesCount(), 16u + 4u);
    EXPECT_EQ(m().scope().AnalogSeriesOffset, 16);

    // An address change starts a new connection: the title announces it, the banner line stays,
    // and the clock text falls back to unknown.
    u().SEAdresse->setValue(3);
    EXPECT_EQ(m().windowTitle(), QString::fromUtf8("Verbinde mit Voltrino..."));
    EXPECT_EQ(m().displayLine(0).text(), "--=== Voltrino ===--");
    EXPECT_EQ(u().LUhrzeit->text(), QStringLiteral("??"));
}

// Both replies carry the program status in byte 0, though 'I' is short and 'D' is a whole record.
// Codes without a text show as their number.
TEST_F(PlcMonitor, ProgramStatusFromIAndDRepliesSetsTextAndButtons)
{
    struct Case {
        char letter;
        std::uint8_t code;
        const char* text;
        bool runDown; // after the reply
    };
    // 7 and 0 change no button: they keep the state of the row before.
    const Case cases[] = {{'I', 1, "Running...", true},    {'D', 2, "Stopped !", false},
                          {'I', 8, "Single Step Mode...", true}, {'D', 4, "Kein SPS-Programm", false},
                          {'I', 7, "7", false},           {'D', 0, "0", false}};
    showPage(u().TabSheet5);
    for (const Case& c : cases) {
        reply(c.letter, c.letter == 'D' ? Record(c.code) : Bytes{c.code, 0, 0});
        EXPECT_EQ(u().LStepStatus->text().toStdString(), c.text) << int(c.code);
        EXPECT_EQ(u().BStepRun->isChecked(), c.runDown) << int(c.code);
        // The two buttons exclude each other, so exactly one is down after any of these replies.
        EXPECT_NE(u().BStepRun->isChecked(), u().BStepStop->isChecked()) << int(c.code);
    }
}

// The command is a little-endian word followed by a zero byte: 0 runs, 2 stops, and n steps travel
// as n + 1. Twenty steps give 21; 65535 steps would give 65536, which is 0 in 16 bits, so the word
// is held at 0xFFFF.
TEST_F(PlcMonitor, StepButtonsUnderTheMouseSendTheCommandWord)
{
    u().SEAdresse->setValue(2);
    showPage(u().TabSheet5);
    // Choosing the address sends frames of its own, which are dropped here.
    h.device->written.clear();
    ASSERT_EQ(test::clickUnderMouse(u().BStepStop), u().BStepStop);
    ASSERT_EQ(test::clickUnderMouse(u().BStepRun), u().BStepRun);
    u().SEAnzahlSteps->setValue(20);
    ASSERT_EQ(test::clickUnderMouse(u().BStepOver), u().BStepOver);
    // The top of the step count: n + 1 must stay a step command, never wrap to 0 (run).
    u().SEAnzahlSteps->setValue(65535);
    test::clickUnderMouse(u().BStepOver);

    // The order of the frames is the order of the clicks: stop, run, 20 steps, 65535 steps.
    const auto s = sent('s');
    ASSERT_EQ(s.size(), 4u);
    const Bytes expected[] = {{2, 0, 0}, {0, 0, 0}, {21, 0, 0}, {0xFF, 0xFF, 0}};
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].address, 2) << i;
        EXPECT_EQ(s[i].payload, expected[i]) << i;
    }
}

// The time travels as minutes since Sunday 00:00, low byte first, then the seconds. Wednesday
// 14:05:33 is 3 * 1440 + 14 * 60 + 5 = 5165 = 0x142D, so the bytes are 0x2D, 0x14 and 0x21.
TEST_F(PlcMonitor, ClockSetSendsWeekMinutesAndSecondsToAddressZero)
{
    // A fixed clock replaces the PC's, so the expected bytes do not depend on when the test runs.
    m().clock = [] { return PcTime{4, 14, 5, 33}; }; // Wednesday (1 = Sunday)
    // Address 5 is chosen so that the address 0 expected below cannot come from the spin edit.
    u().SEAdresse->setValue(5);
    showPage(u().TabSheet2);
    h.device->written.clear();
    ASSERT_EQ(test::clickUnderMouse(u().BUhrStellen), u().BUhrStellen);
    const auto frames = sent('u');
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].address, 0);
    EXPECT_EQ(frames[0].payload, (Bytes{0x2D, 0x14, 0x21, 0x00, 0x00, 0x00}));
}

TEST_F(PlcMonitor, ResetSendsRPresetsStopAndAsksForTheVersionAgain)
{
    // The version and the running state are set first, because the test must see the reset take
    // both back.
    reply('V', {1, 74, 8, 1});
    ASSERT_TRUE(m().poll().VersionKnown);
    reply('I', {1, 0, 0});
    showPage(u().TabSheet5);
    h.device->written.clear();
    ASSERT_EQ(test::clickUnderMouse(u().BReset), u().BReset);

    const auto r = sent('R');
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].address, 0);
    EXPECT_EQ(u().LStepStatus->text(), QStringLiteral("Resetting..."));
    EXPECT_TRUE(u().BStepStop->isChecked());
    // A cleared flag makes the poll ask for the version again, since the device may answer
    // differently after a restart.
    EXPECT_FALSE(m().poll().VersionKnown);
}

// The track bar runs upside down: its position is 65535 minus the value. Its Tag holds the number
// of the input changed last, and that input is the one the bar drives; Tag 0 means none yet.
TEST_F(PlcMonitor, DebugInputAndTrackBarDriveEachOther)
{
    u().GB_DBAnalogOut->show(); // hidden in the program; its controls still work
    EXPECT_EQ(u().TrackBar1->property("Tag").toInt(), 0);
    u().TrackBar1->setValue(10); // drives no input yet
    EXPECT_EQ(u().DB_Wert1->value(), 0);

    u().DB_Wert2->setValue(100);
    // 65535 - 100 = 65435. Turned back, this position gives 100 again, so the two controls settle
    // instead of chasing each other.
    EXPECT_EQ(u().TrackBar1->value(), 65435);
    EXPECT_EQ(u().TrackBar1->property("Tag").toInt(), 2);
    // The value is also read as minutes of the week: 100 is Sunday 01:40. A week ends at 10079, so
    // 65535 below has no weekday and time.
    EXPECT_EQ(u().LSWert2->text(), QStringLiteral("So 01:40"));
    u().TrackBar1->setValue(0);
    EXPECT_EQ(u().DB_Wert2->value(), 65535);
    EXPECT_EQ(u().LSWert2->text(), QStringLiteral("   ??:??"));
}

TEST_F(PlcMonitor, ValueDialogOpensFromTheDotsButtonAndStoresItsValue)
{
    struct Case {
        int start;
        double temperature; // NAN: weekday and time stay chosen
        int stored;
    };
    // The first row lies beyond the week and is held to its last minute, 7 * 1440 - 1 = 10079.
    // Temperatures are stored as ten times the degrees plus 300: 21.5 gives 515 and -30.0 gives 0.
    // 20.2 has no exact binary form, so that row would show a result cut down to 501.
    const Case cases[] = {{40000, NAN, 10079}, {0, 21.5, 515}, {0, 20.2, 502}, {0, -30.0, 0}};
    u().GB_DBAnalogOut->show();
    TFTime& dialog = *h.ctx.FTime;
    for (const Case& c : cases) {
        u().DB_Wert1->setValue(c.start);
        QString shownDay, shownTime;
        QPoint shownAt;
        // The result is checked as soon as the click below returns, so the steps inside the dialog
        // are queued beforehand and run while it is open.
        QTimer::singleShot(0, [&] {
            Ui::FTime& d = dialog.ui();
            // The texts and the position are copied here and compared later, because accept() ends
            // the dialog.
            shownDay = d.CBTag->currentText();
            shownTime = d.ETime->time().toString(QStringLiteral("HH:mm"));
            shownAt = dialog.pos();
            // NAN compares unequal even to itself, so the test for it needs isnan().
            if (!std::isnan(c.temperature)) {
                EXPECT_EQ(test::clickUnderMouse(d.RadioButton2), d.RadioButton2);
                d.SETemp->setValue(c.temperature);
            }
            dialog.accept();
        });
        ASSERT_EQ(test::clickUnderMouse(u().SpeedButton5), u().SpeedButton5);
        EXPECT_EQ(u().DB_Wert1->value(), c.stored) << c.temperature;
        if (c.start == 40000) {
            EXPECT_EQ(shownDay, QStringLiteral("Sa"));
            EXPECT_EQ(shownTime, QStringLiteral("23:59"));
        }
        // Each position is relative to its parent, so the sum along the parents gives the corner
        // of DB_Wert1, where the dialog has to open.
        const QPoint expectedAt(m().x() + u().Panel1->x() + u().GB_DBAnalogOut->x() + u().DB_Wert1->x(),
                                m().y() + u().Panel1->y() + u().GB_DBAnalogOut->y() + u().DB_Wert1->y());
        EXPECT_EQ(shownAt, expectedAt);
        // The same dialog object serves all rows, so the temperature choice would otherwise carry
        // over into the next one.
        dialog.ui().RBAuswahl->setChecked(true);
    }
}

TEST_F(PlcMonitor, ATypedWeekdaySelectsNoDayWhileOneChosenFromTheListCounts)
{
    struct Case {
        const char* typed;  // nullptr: the day is chosen with the arrow keys instead
        int downs;
        int stored; // the dialog opens on 2000, Monday 09:20
    };
    // The start value 2000 is 1440 + 560, Monday 09:20. Two steps down reach Mi, index 3: 3 * 1440
    // + 560 = 4880. "Mi" typed is the text of an entry, yet it chooses none.
    const Case cases[] = {{nullptr, 2, 3 * 1440 + 560}, {nullptr, 5, 6 * 1440 + 560},
                          {"Mi", 0, 0}, {"Montag", 0, 0}, {"", 0, 0}}; // typed: no item, held to 0
    u().GB_DBAnalogOut->show();
    TFTime& dialog = *h.ctx.FTime;
    QComboBox* day = dialog.ui().CBTag;
    for (const Case& c : cases) {
        u().DB_Wert1->setValue(2000);
        QTimer::singleShot(0, [&] {
            dialog.activateWindow();
            test::clickUnderMouse(day);
            if (c.typed) {
                // Selecting and erasing first makes the typed text replace the shown day. The
                // empty row then leaves the field blank.
                day->lineEdit()->selectAll();
                QTest::keyClick(day, Qt::Key_Backspace);
                QTest::keyClicks(day, QString::fromLatin1(c.typed));
                // By Qt's default, Return in an editable combo box appends the typed text as a new
                // entry. The comparison of the items below shows that this list does not grow.
                QTest::keyClick(day, Qt::Key_Return);
            }
            for (int i = 0; i < c.downs; ++i)
                QTest::keyClick(day, Qt::Key_Down);
            dialog.accept();
        });
        ASSERT_EQ(test::clickUnderMouse(u().SpeedButton5), u().SpeedButton5);
        EXPECT_EQ(u().DB_Wert1->value(), c.stored) << (c.typed ? c.typed : "chosen");
        QStringList items;
        for (int i = 0; i < day->count(); ++i)
            items << day->itemText(i);
        EXPECT_EQ(items.join(QLatin1Char(' ')).toStdString(), "So Mo Di Mi Do Fr Sa"); // no new entry
    }
}

TEST_F(PlcMonitor, OnBoardPageShowsItsGlyphsAndCaptionsAndTheStoredRecordWhileStopped)
{
    // Stopped, with OnBoard inputs 0 and 2 set (payload byte 3) while the Debug page is shown.
    reply('D', Record(2, {{1, 0x80}, {3, 0x05}}));
    ASSERT_TRUE(u().BStepStop->isChecked());
    // 0x80 in byte 1 is bit 7 of the Debug inputs, so switch 7 is down. The OnBoard bits 0x05 must
    // not show on this page.
    EXPECT_TRUE(m().InputSwitches[7]->isChecked());
    EXPECT_FALSE(m().InputSwitches[0]->isChecked());

    QTabBar* tabs = u().TabInput;
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Debug"));
    test::clickUnderMouseAt(tabs, tabs->tabRect(1).center());
    ASSERT_EQ(tabs->currentIndex(), 1);
    // The page has 14 signals: 0 to 7 digital, with their own glyphs, and 8 to 13 captioned A0 to
    // A5. Switches 14 and 15 have no signal and are hidden.
    for (std::size_t i = 0; i < 16; ++i) {
        QToolButton* sw = m().InputSwitches[i];
        EXPECT_EQ(sw->property("DigitalGlyphs").toBool(), i < 8) << i;
        EXPECT_EQ(sw->isVisible(), i < 14) << i;
        if (i >= 8 && i < 14)
            EXPECT_EQ(sw->text(), QStringLiteral("A%1").arg(i - 8)) << i;
    }
    EXPECT_EQ(m().InputSwitches[7]->text(), QStringLiteral("7"));
    // The stored record shows on the new page.
    EXPECT_TRUE(m().InputSwitches[0]->isChecked());
    EXPECT_TRUE(m().InputSwitches[2]->isChecked());
    EXPECT_FALSE(m().InputSwitches[7]->isChecked());

    // The indicators follow the device, not the mouse.
    test::clickUnderMouse(m().InputSwitches[1]);
    EXPECT_FALSE(m().InputSwitches[1]->isChecked());
}

// Trace n runs at 3n when its bit is 0 and at 3n + 2 when it is 1, so the traces do not overlap.
// With 0x81, trace 0 is at 2 and trace 7 at 21 + 2 = 23.
TEST_F(PlcMonitor, DigitalTracesStackTheScopePagesBits)
{
    u().RBDigital->setChecked(true);
    ASSERT_EQ(test::clickUnderMouse(u().BStart), u().BStart);
    const ChartModel& chart = m().scope().chart();
    for (std::size_t i = 0; i < chart.seriesCount(); ++i)
        EXPECT_EQ(chart.series(i).showInLegend(), i < 16) << i;

    reply('D', Record(1, {{1, 0x81}, {2, 0x00}}));
    for (std::size_t n = 0; n < 16; ++n) {
        const double expected = n == 0 ? 2 : n == 7 ? 23 : 3.0 * n;
        EXPECT_EQ(lastY(n), expected) << n;
        EXPECT_EQ(chart.series(n).verticalAxis(), ChartVerticalAxis::Left) << n;
    }
    EXPECT_EQ(chart.series(16).count(), 0u); // "Analog-Ein" is off

    // The popup command puts the OnBoard page into the traces; the tab alone changes nothing.
    u().TabInput->setCurrentIndex(1);
    // Byte 3 sets OnBoard input 0 while byte 1 is zero. Trace 0 stays at 0, because the scope
    // still takes its bits from the Debug page.
    reply('D', Record(1, {{1, 0x00}, {3, 0x01}}));
    EXPECT_EQ(lastY(0), 0);
    // value(0) gives a null pointer for an empty menu, so the assertion reports a missing command
    // instead of the test crashing.
    QAction* toScope = m().PopupMenu1->actions().value(0);
    ASSERT_NE(toScope, nullptr);
    EXPECT_EQ(toScope->text(), QStringLiteral("Diese Signal in Scope anzeigen..."));
    toScope->trigger();
    EXPECT_EQ(m().ScopePage, 1u);
    // The OnBoard page fills only 14 of the 16 traces, so the last two are switched off and get a
    // placeholder title.
    EXPECT_FALSE(chart.series(14).active());
    EXPECT_FALSE(chart.series(15).active());
    EXPECT_EQ(chart.series(15).title(), "OnBoard --");
    // The same record as before now moves trace 0 to 2, because bit 0 of byte 3 feeds it.
    reply('D', Record(1, {{1, 0x00}, {3, 0x01}}));
    EXPECT_EQ(lastY(0), 2);
}

TEST_F(PlcMonitor, AnalogPointsAreUnsignedAndTheTemperatureToggleConvertsItsChannels)
{
    u().RBAnalog->setChecked(true);
    u().BTempWert2->setChecked(true);
    u().BTempWert3->setChecked(true); // one group: the second toggle releases the first
    EXPECT_FALSE(u().BTempWert2->isChecked());
    u().BTempWert3->setChecked(false);
    // Only channel 1 ends with its toggle on. Channel 2 gets the same raw value below, which shows
    // that the conversion stays with its own channel.
    u().BTempWert2->setChecked(true);
    test::clickUnderMouse(u().BStart);
    // Channel 0 = 0xFFFF, channel 1 = 515, channel 2 = 515 (bytes 2 + 2k, little-endian).
    reply('D', Record(1, {{2, 0xFF}, {3, 0xFF}, {4, 0x03}, {5, 0x02}, {6, 0x03}, {7, 0x02}}));
    EXPECT_EQ(lastY(16), 65535);
    EXPECT_DOUBLE_EQ(lastY(17), 21.5);
    EXPECT_EQ(lastY(18), 515);
    const ChartSeries& ch1 = m().scope().chart().series(17);
    EXPECT_EQ(ch1.pointColour(ch1.count() - 1), 0x00FF00u);
}

TEST_F(PlcMonitor, ChannelNamesTitleTheAnalogTracesAndLeaveTheDigitalOnes)
{
    auto name = [](const char* text) {
        Bytes b(text, text + std::strlen(text));
        // Names travel in 16 bytes filled with zeros; a longer text would be cut here.
        b.resize(16, 0);
        return b;
    };
    const ChartModel& chart = m().scope().chart();
    // The channel index travels as '0' + index; channel k is the series after the 16 digital traces.
    const struct {
        char address;
        const char* name;
        std::size_t series;
    } cases[] = {{'0', "Rampe", 16}, {'1', "Temperatur", 17}, {'3', "Zaehler", 19}};
    for (const auto& c : cases) {
        reply('A', name(c.name), c.address);
        EXPECT_EQ(chart.series(c.series).title(), c.name) << c.address;
    }
    // No name came for channel 2, so it keeps its default title.
    EXPECT_EQ(chart.series(18).title(), "Analog2");
    for (std::size_t n = 0; n < 16; ++n)
        EXPECT_EQ(chart.series(n).title(), "Debug " + std::to_string(n)) << n;
    // The last channel ends the name requests; the series list shows the new titles.
    EXPECT_FALSE(m().poll().NamesWanted);
    ASSERT_GT(u().ChartListBox1->count(), 19);
    EXPECT_EQ(u().ChartListBox1->item(16)->text(), QStringLiteral("Rampe"));
    EXPECT_EQ(u().ChartListBox1->item(19)->text(), QStringLiteral("Zaehler"));

    // Index 4 has no channel: only the caption counts it.
    reply('A', name("Zu viel"), '4');
    EXPECT_EQ(m().windowTitle(), QStringLiteral("4"));
    EXPECT_EQ(chart.series(4).title(), "Debug 4");
    for (std::size_t k = 16; k < chart.seriesCount(); ++k)
        EXPECT_NE(chart.series(k).title(), "Zu viel") << k;
}

TEST_F(PlcMonitor, ChannelViewerOpensBesideTheModalMonitorAndShowsARecord)
{
    // The fixture left the monitor open without a modal loop; it is hidden so that ShowModal() can
    // open it anew.
    m().hide();
    TFLink& link = *h.ctx.FLink;
    LinkChannelRecord* r = h.main().LinkChannels.find(5);
    ASSERT_NE(r, nullptr);
    *r = LinkChannelRecord{0, 1, 3, 0, 0xA5, 0, 0};
    // The second entry is no number and leads to the error case below.
    link.StrListDIG = {"5", "x5"};
    link.StrListAN = {"5"};

    // The monitor runs modally, as the program shows it.
    bool ran = false;
    // ShowModal() does not return before the monitor closes, so the steps are queued first and run
    // inside its loop.
    QTimer::singleShot(0, [&] {
        ran = true;
        // Closes the monitor on any way out of the lambda. A failed ASSERT returns early, and
        // without this the modal loop would go on and the test would hang.
        struct Leave {
            TFDebug& m;
            ~Leave() { m.BitBtn4->click(); }
        } leave{h.monitor()};
        ASSERT_EQ(test::clickUnderMouse(h.monitor().ui().BitBtn1), h.monitor().ui().BitBtn1);
        ASSERT_TRUE(link.isVisible());
        EXPECT_EQ(link.pos(), QPoint(0, 0));
        EXPECT_EQ(link.size(), QSize(331, 381));
        EXPECT_EQ(link.windowTitle(), QString::fromUtf8("Kommunikationskan\xC3\xA4le"));
        Ui::FLink& v = link.ui();
        ASSERT_EQ(v.CBAdresseDIG->count(), 2);

        // The viewer takes the mouse while the monitor runs modally: a click through the window
        // system, which drops input to windows that a modal window blocks.
        ASSERT_TRUE(test::reachesUnderMouse(v.CBAdresseDIG));
        QTest::mouseClick(link.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          v.CBAdresseDIG->mapTo(&link, v.CBAdresseDIG->rect().center()));
        QApplication::processEvents();
        EXPECT_TRUE(v.CBAdresseDIG->view()->isVisible());
        v.CBAdresseDIG->hidePopup();

        v.CBAdresseDIG->setCurrentIndex(0);
        // Qt emits activated() for a choice by the user, not for setCurrentIndex(), so the signal
        // is sent by hand.
        emit v.CBAdresseDIG->activated(0);
        // 0xA5 is 1010 0101 in binary; the label shows both forms.
        EXPECT_EQ(v.LDigital->text(), QStringLiteral("0xA5\n\r10100101"));
        EXPECT_EQ(v.LSenderDIG->text(), QStringLiteral("3"));
        EXPECT_EQ(v.LRxDatenDIG->text(), QStringLiteral("|"));

        // A line that is no number: the conversion error, the labels unchanged.
        v.CBAdresseDIG->setCurrentIndex(1);
        emit v.CBAdresseDIG->activated(1);
        ASSERT_FALSE(h.dialogs.boxes.empty());
        EXPECT_NE(h.dialogs.boxes.back().text.find("x5"), std::string::npos);
        EXPECT_EQ(v.LDigital->text(), QStringLiteral("0xA5\n\r10100101"));

        // Record 5 has no analog values: the labels keep their texts, the mark turns.
        emit v.CBAdresseAN->activated(0);
        EXPECT_EQ(v.LAN0->text(), QStringLiteral("<keine Daten>"));
        EXPECT_EQ(v.LRxDatenAN->text(), QStringLiteral("|"));
    });
    h.monitor().ShowModal();
    // Proves that the lambda ran; otherwise all its checks could be skipped unnoticed.
    EXPECT_TRUE(ran);
    EXPECT_FALSE(link.isVisible()); // closing the monitor closes the viewer
}

TEST_F(PlcMonitor, NavigationReplyReachesOnlyAnExistingNavigationWindow)
{
    Bytes q(27, 0);
    // Byte 24 carries the satellite count that the label shows.
    q[24] = 7;
    reply('Q', q); // no navigation window: ignored
    {
        // The block ends the window's life before the third reply, which must not be passed on to
        // a destroyed window.
        TFNav nav(h.ctx);
        reply('Q', q);
        EXPECT_EQ(nav.LNrSat->text(), QStringLiteral("Sat# 7"));
    }
    reply('Q', q); // gone again: ignored
    EXPECT_TRUE(m().isVisible());
}
