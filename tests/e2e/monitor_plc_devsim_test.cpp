// voltrino-downloader's monitor against rq-devsim as a Voltrino over a pseudo-terminal: the program
// status shows, RUN / STOP / "Schritte" and the clock set arrive on the device, and the digital traces
// follow the bytes the device sends.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/AppHarness.h"
#include "support/ClickThrough.h"
#include "support/DevsimProcess.h"
#include "ui_FDebug.h"

using namespace rq;
using rq::test::AppHarness;

namespace {

std::string ReadLog(const std::filesystem::path& p)
{
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The device's byte 1 as the eight stacked traces 0..7 show it at point i.
int TracedByte(const ChartModel& chart, std::size_t i)
{
    int byte = 0;
    for (unsigned n = 0; n < 8; ++n)
        if (chart.series(n).y(i) == 3.0 * n + 2)
            byte |= 1 << n;
    return byte;
}

} // namespace

TEST(MonitorPlcDevsim, StatusStepsClockAndDigitalTracesOverTheLine)
{
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("voltrino-log-" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(log);
    test::DevsimProcess sim({"--voltrino", "--free-text", "0", "--plc-log", QString::fromStdString(log.string())});
    ASSERT_TRUE(sim.ok());
    AppHarness h(Identity::Plc);
    h.useRealPort(sim.path());
    h.create();
    h.main().show();
    ASSERT_TRUE(AppHarness::waitFor([&] { return h.main().FirstPaintPending == 0; }));

    bool finished = false;
    QTimer::singleShot(0, [&] {
        TFDebug& m = h.monitor();
        Ui::FDebug& u = m.ui();
        struct Leave {
            TFDebug& m;
            ~Leave() { m.BitBtn4->click(); }
        } leave{m};
        const ChartModel& chart = m.scope().chart();
        auto status = [&u] { return u.LStepStatus->text().toStdString(); };
        auto logHas = [&log](const char* text) {
            return AppHarness::waitFor([&] { return ReadLog(log).find(text) != std::string::npos; }, 10000);
        };
        auto points = [&chart] { return chart.series(0).count(); };

        ASSERT_TRUE(AppHarness::waitFor([&] { return u.PDisplay->isEnabled(); }, 10000));
        ASSERT_TRUE(AppHarness::waitFor([&] { return status() == "Running..."; }, 10000)) << status();
        EXPECT_TRUE(u.BStepRun->isChecked());

        // The digital traces record the device's counting byte: one step per record while it runs.
        u.RBDigital->setChecked(true);
        ASSERT_EQ(test::clickUnderMouse(u.BStart), u.BStart);
        ASSERT_TRUE(AppHarness::waitFor([&] { return points() >= 6; }, 10000));
        for (std::size_t i = 1; i < points(); ++i)
            EXPECT_EQ(TracedByte(chart, i), (TracedByte(chart, i - 1) + 1) % 256) << i;

        // STOP arrives and the status follows; the byte then stands.
        u.PageControl1->setCurrentWidget(u.TabSheet5);
        ASSERT_EQ(test::clickUnderMouse(u.BStepStop), u.BStepStop);
        EXPECT_TRUE(logHas("s address 0: 02 00 00 (stop)"));
        ASSERT_TRUE(AppHarness::waitFor([&] { return status() == "Stopped !"; }, 10000)) << status();
        const std::size_t stopped = points();
        ASSERT_TRUE(AppHarness::waitFor([&] { return points() >= stopped + 3; }, 10000));
        const int standing = TracedByte(chart, points() - 1);
        EXPECT_EQ(TracedByte(chart, points() - 2), standing);

        // "Schritte" with 20: the program moves on by 20 steps.
        u.SEAnzahlSteps->setValue(20);
        ASSERT_EQ(test::clickUnderMouse(u.BStepOver), u.BStepOver);
        EXPECT_TRUE(logHas("s address 0: 15 00 00 (20 steps)"));
        ASSERT_TRUE(AppHarness::waitFor([&] { return status() == "Single Step Mode..."; }, 10000)) << status();
        const std::size_t stepped = points();
        ASSERT_TRUE(AppHarness::waitFor([&] { return points() >= stepped + 2; }, 10000));
        EXPECT_EQ(TracedByte(chart, points() - 1), (standing + 20) % 256);

        ASSERT_EQ(test::clickUnderMouse(u.BStepRun), u.BStepRun);
        EXPECT_TRUE(logHas("s address 0: 00 00 00 (run)"));
        EXPECT_TRUE(AppHarness::waitFor([&] { return status() == "Running..."; }, 10000)) << status();

        // The clock set on a Wednesday at 14:05:33; the device reports its week minutes on channel 2.
        m.clock = [] { return PcTime{4, 14, 5, 33}; };
        u.PageControl1->setCurrentWidget(u.TabSheet2);
        ASSERT_EQ(test::clickUnderMouse(u.BUhrStellen), u.BUhrStellen);
        EXPECT_TRUE(logHas("u address 0: 2D 14 21 00 00 00 (Mi 14:05:33)"));
        EXPECT_TRUE(AppHarness::waitFor([&] { return u.LWert3->text() == QStringLiteral("5165"); }, 10000))
            << u.LWert3->text().toStdString();
        finished = true;
    });
    h.monitor().ShowModal();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(h.dialogs.boxes.empty()) << h.dialogs.boxes.front().caption << ": " << h.dialogs.boxes.front().text;
    std::filesystem::remove(log);
}
