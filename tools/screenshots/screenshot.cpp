// rq-screenshot: renders a window of the tool on test stand-ins into a PNG file.
//   rq-screenshot monitor OUT.png [TAB [WIDTH]]   the monitor, connected, with display lines, on the
//                                                 page control's tab TAB, WIDTH pixels wide
//   rq-screenshot scope OUT.png [SECONDS [PAGE [full]]]
//                                                 the monitor against the simulated controller with the
//                                                 chart running for SECONDS (default 25), value page PAGE,
//                                                 "full": the chart at full size (a double click)

// Before the Qt headers: the simulator has a member named like Qt's "emit" macro.
#include "devsim/VirtualBoard.h"

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/Windows.h"
#include "main/UMain.h"
#include "monitor/UDebug.h"
#include "platform/fake/FakeSerialDevice.h"
#include "platform/fake/MemorySettings.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/fake/VirtualClock.h"
#include "platform/qt/QtEventPump.h"
#include "ui_FDebug.h"

using namespace rq;

namespace {

int ShootMonitor(const char* path, const char* tab, int width)
{
    MemorySettings settings;
    ScriptedDialogs dialogs;
    QtEventPump pump;
    AppContext ctx;
    ctx.settings = &settings;
    ctx.dialogs = &dialogs;
    ctx.pump = &pump;
    ctx.makeSerialDevice = [] { return std::make_unique<FakeSerialDevice>(); };
    Windows windows(ctx);
    TFDebug& monitor = *windows.FDebug;
    windows.FMain->setWindowTitle(QStringLiteral("Rotorquadra-Tool V1.52 (screenshot)"));

    monitor.show();
    monitor.Timer1->stop();
    monitor.ReceiveDebugAck();
    const char* lines[] = {"Gyro-Brain V1.74    ", "Akku 11.8V Temp 23\xB0", "Taste: -            ",
                           "Set 1  H\xF6he 0m     "};
    for (int i = 0; i < 4; ++i)
        monitor.setLine(i, lines[i]);
    if (tab) {
        QTabWidget* pages = monitor.ui().PageControl1;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == QString::fromLatin1(tab))
                pages->setCurrentIndex(i);
    }
    if (width > 0)
        monitor.resize(width, monitor.height());
    QApplication::processEvents();
    const bool ok = monitor.grab().save(QString::fromLocal8Bit(path));
    monitor.hide();
    return ok ? 0 : 1;
}

// The monitor on the simulated flight controller, driven on virtual time: the names arrive, START,
// then SECONDS of debug records plot.
int ShootScope(const char* path, int seconds, int page, bool full)
{
    MemorySettings settings;
    ScriptedDialogs dialogs;
    QtEventPump pump;
    VirtualClock clock;
    AppContext ctx;
    ctx.settings = &settings;
    ctx.dialogs = &dialogs;
    ctx.pump = &pump;
    FakeSerialDevice* device = nullptr;
    ctx.makeSerialDevice = [&device] {
        auto d = std::make_unique<FakeSerialDevice>();
        device = d.get();
        return d;
    };
    Windows windows(ctx);
    windows.FMain->setWindowTitle(QStringLiteral("Rotorquadra-Tool V1.52 (screenshot)"));
    if (!device)
        return 1;
    devsim::VirtualBoard board(*device, clock);

    TFDebug& monitor = *windows.FDebug;
    monitor.show();
    monitor.Timer1->stop();
    auto run = [&](int ms) {
        for (int t = 0; t < ms; t += 50) {
            monitor.RxSwitch17Click();
            clock.advance(50);
            QApplication::processEvents();
        }
    };
    run(8000); // connect, version and the 32 names
    monitor.ui().BStart->click();
    run(seconds * 1000);
    if (page == 1)
        monitor.GroupBox3Click();
    run(200);            // the value labels show the page
    monitor.FormPaint(); // the caption as after the names' progress
    if (full)
        monitor.Chart1DblClick();
    QTabWidget* pages = monitor.ui().PageControl1;
    pages->setCurrentWidget(monitor.ui().TabSheet4);
    QApplication::processEvents();
    const bool ok = monitor.grab().save(QString::fromLocal8Bit(path));
    monitor.hide();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "monitor") == 0)
        return ShootMonitor(argv[2], argc >= 4 ? argv[3] : nullptr, argc >= 5 ? std::atoi(argv[4]) : 0);
    if (argc >= 3 && std::strcmp(argv[1], "scope") == 0)
        return ShootScope(argv[2], argc >= 4 ? std::atoi(argv[3]) : 25, argc >= 5 ? std::atoi(argv[4]) : 0,
                          argc >= 6 && std::strcmp(argv[5], "full") == 0);
    std::fprintf(stderr, "Usage: rq-screenshot monitor OUT.png [TAB [WIDTH]]\n"
                         "       rq-screenshot scope OUT.png [SECONDS [PAGE [full]]]\n");
    return 2;
}
