// The real program against rq-devsim over a pseudo-terminal: the monitor connects, mirrors the
// controller's display, presses its keys, falls back when the controller goes silent and reconnects;
// the channel names become the chart's titles and labels, and the debug records plot and show.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "platform/qt/QtSerialDevice.h"
#include "platform/widgets/ArrowKeyButton.h"
#include "platform/widgets/ChartListBox.h"
#include "platform/widgets/LedMatrixLine.h"
#include "support/AppHarness.h"
#include "support/DevsimProcess.h"
#include "ui_FDebug.h"

using namespace rq;
using rq::test::AppHarness;

namespace {

std::string Padded(std::string s)
{
    s.resize(20, ' ');
    return s;
}

} // namespace

TEST(MonitorDevsim, ConnectsMirrorsTheDisplayFallsBackWhenSilentAndReconnects)
{
    test::DevsimProcess sim({"--free-text", "0"});
    ASSERT_TRUE(sim.ok());
    AppHarness h;
    h.useRealPort(sim.path());
    h.create();

    // What the simulated controller shows, through the display's character mapping (0xDF is the
    // degree sign, 0xEF o with diaeresis).
    const std::string device[4] = {Padded("Gyro-Brain V1.74"), Padded("Akku 11.8V Temp 23\xB0"), Padded("Taste: -"),
                                   Padded("Set 1  H\xF6he 0m")};
    bool finished = false;
    ASSERT_TRUE(h.runWithMonitor([&] {
        TFDebug& m = h.monitor();
        Ui::FDebug& u = m.ui();
        auto line = [&m](int i) { return m.displayLine(i).text(); };
        auto showsDevice = [&] {
            for (int i = 0; i < 4; ++i)
                if (line(i) != device[i])
                    return false;
            return true;
        };

        ASSERT_TRUE(AppHarness::waitFor([&] { return u.PDisplay->isEnabled(); }));
        EXPECT_TRUE(u.CBDebugOut->isChecked());
        ASSERT_TRUE(AppHarness::waitFor(showsDevice)) << line(0) << "|" << line(1) << "|" << line(2) << "|" << line(3);

        // The version is compatible and the 32 channel names arrive; debug data turns the indicator.
        ASSERT_TRUE(AppHarness::waitFor([&] { return !m.poll().NamesWanted; }));
        EXPECT_TRUE(m.poll().VersionKnown);
        EXPECT_TRUE(u.RQ_WriteParam->isEnabled());
        EXPECT_EQ(m.scope().chart().series(0).title(), "Nick");
        EXPECT_EQ(m.scope().chart().series(31).title(), "An7");
        EXPECT_FALSE(u.LRxDaten->text().isEmpty());
        EXPECT_TRUE(h.dialogs.boxes.empty());

        // The up key reaches the controller, which names it on its display.
        QTest::mousePress(u.BTaste4, Qt::LeftButton);
        EXPECT_TRUE(AppHarness::waitFor([&] { return line(2) == Padded("Taste: hoch"); }));
        QTest::mouseRelease(u.BTaste4, Qt::LeftButton);

        // Silent for about six seconds: no connection, then the connect request again.
        sim.pause();
        const bool lost = AppHarness::waitFor([&] { return line(2) == "  Keine Verbindung  "; }, 15000);
        EXPECT_TRUE(lost);
        EXPECT_FALSE(u.PDisplay->isEnabled());
        EXPECT_EQ(line(0), "--= Rotorquadra  =--");
        EXPECT_EQ(line(1), "");
        EXPECT_EQ(line(3), "");
        sim.resume();
        ASSERT_TRUE(lost);

        EXPECT_TRUE(AppHarness::waitFor([&] { return u.PDisplay->isEnabled() && line(0) == device[0]; }));
        finished = true;
    }));
    EXPECT_TRUE(finished);
    EXPECT_TRUE(h.main().isVisible()); // left through "Controller flashen && Terminal..."
}

TEST(MonitorDevsim, NamesBecomeTitlesAndLabelsRecordsPlotAndValuesShow)
{
    test::DevsimProcess sim({"--free-text", "0"});
    ASSERT_TRUE(sim.ok());
    AppHarness h;
    h.useRealPort(sim.path());
    h.create();

    bool finished = false;
    ASSERT_TRUE(h.runWithMonitor([&] {
        TFDebug& m = h.monitor();
        Ui::FDebug& u = m.ui();
        const ChartModel& chart = m.scope().chart();
        auto value = [&m](std::size_t label) { return m.ValueLabels[label]->text().toStdString(); };

        // The 32 names arrive: series titles, the name labels and the series list follow them.
        ASSERT_TRUE(AppHarness::waitFor([&] { return !m.poll().NamesWanted; }));
        EXPECT_EQ(chart.series(0).title(), "Nick");
        EXPECT_EQ(chart.series(13).title(), "Akku");
        EXPECT_EQ(chart.series(31).title(), "An7");
        EXPECT_EQ(m.NameLabels[0]->text(), QStringLiteral("Nick"));
        EXPECT_EQ(m.NameLabels[15]->text(), QStringLiteral("Motor hinten"));
        EXPECT_EQ(u.ChartListBox1->item(31)->text(), QStringLiteral("An7"));

        // Values show before the chart runs; nothing is recorded yet.
        ASSERT_TRUE(AppHarness::waitFor([&] { return value(0) != "??"; }));
        EXPECT_EQ(chart.series(0).count(), 0u);

        // START: every record adds one point to each series at consecutive x from 2.
        u.BStart->click();
        ASSERT_TRUE(AppHarness::waitFor([&] { return chart.series(0).count() >= 10; }));
        const ChartSeries& nick = chart.series(0);
        for (std::size_t k = 0; k < 32; ++k)
            EXPECT_EQ(chart.series(k).count(), nick.count()) << k;
        for (std::size_t i = 0; i < nick.count(); ++i)
            ASSERT_EQ(nick.x(i), static_cast<std::int32_t>(i) + 2);
        for (std::size_t k = 0; k < 16; ++k)
            EXPECT_EQ(value(k), std::to_string(static_cast<int>(chart.series(k).y(chart.series(k).count() - 1)))) << k;

        // The controller echoes An4 on its channel 28, shown on the second value page.
        u.An4->setValue(77);
        QTest::mouseClick(u.GroupBox3, Qt::LeftButton, {}, QPoint(u.GroupBox3->width() - 3, 8));
        EXPECT_EQ(m.NameLabels[12]->text(), QStringLiteral("An4"));
        EXPECT_TRUE(AppHarness::waitFor([&] { return value(12) == "77"; })) << value(12);
        const ChartSeries& an4 = chart.series(28);
        EXPECT_EQ(an4.y(an4.count() - 1), 77);

        // PAUSE: the recording stands while the values go on.
        u.BStart->click();
        const std::size_t paused = nick.count();
        u.An4->setValue(78);
        EXPECT_TRUE(AppHarness::waitFor([&] { return value(12) == "78"; })) << value(12);
        EXPECT_EQ(nick.count(), paused);
        EXPECT_TRUE(h.dialogs.boxes.empty());
        finished = true;
    }));
    EXPECT_TRUE(finished);
}
