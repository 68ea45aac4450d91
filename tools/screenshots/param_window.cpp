// rq-screenshots DIR: renders the parameter window's pages offscreen into DIR/FRQ_Config_*.png.
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <cstdio>

#include "context/AppContext.h"
#include "app/Windows.h"
#include "params/URQ_Config.h"
#include "platform/fake/FakeSerialDevice.h"
#include "platform/fake/MemorySettings.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/qt/QtEventPump.h"
#include "ui_FRQ_Config.h"

using namespace rq;

// Feeds the window one parameter set and one receiver frame, saves a picture of each visible tab,
// then hides the tab control and saves the window once more.
int main(int argc, char** argv)
{
    // Qt reads the platform choice when QApplication is constructed, so it must be set before; a
    // value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Usage: rq-screenshots DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);

    // The context keeps pointers to these locals, so they are declared before the windows and
    // destroyed after them.
    MemorySettings settings;
    ScriptedDialogs dialogs;
    QtEventPump pump;
    AppContext ctx;
    ctx.settings = &settings;
    ctx.dialogs = &dialogs;
    ctx.pump = &pump;
    ctx.makeSerialDevice = [] { return std::make_unique<FakeSerialDevice>(); };
    Windows windows(ctx);
    TFRQ_Config& w = *windows.FRQ_Config;

    w.show();
    std::array<std::uint8_t, 2048> set{};
    const std::uint8_t channels[8] = {3, 4, 1, 2, 5, 6, 7, 8};
    std::copy(std::begin(channels), std::end(channels), set.begin());
    set[8] = 0x25;
    // Each filler byte is its index plus 10, from 19 at index 9 to 74 at index 64; the next lines
    // overwrite three of them.
    for (std::size_t i = 9; i < 65; ++i)
        set[i] = static_cast<std::uint8_t>(10 + i);
    set[11] = 251;
    set[33] = 252;
    set[52] = 0xA5;
    set[65] = 0x05;
    const char name[] = "Acro Tune";
    // The terminator is left out: nine characters fill bytes 71 to 79.
    std::copy(name, name + sizeof name - 1, set.begin() + 71);
    w.ParamSetArrived(3, set);
    std::array<std::uint8_t, 18> rx{};
    const std::int16_t values[8] = {-128, -60, 0, 40, 127, 90, -100, 10};
    for (int k = 0; k < 8; ++k) {
        // Low byte first, starting at byte 2: -60 is 0xFFC4, so rx[4] gets 0xC4 and rx[5] 0xFF.
        rx[2 + 2 * k] = static_cast<std::uint8_t>(values[k] & 0xFF);
        rx[3 + 2 * k] = static_cast<std::uint8_t>((values[k] >> 8) & 0xFF);
    }
    w.ReceiveRxChannels(rx);

    auto* pages = w.ui().PageControl1;
    for (int i = 0; i < pages->count(); ++i) {
        // File numbers are tab indexes, so a hidden tab leaves a gap.
        if (!pages->isTabVisible(i))
            continue;
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        const QString file = dir + QStringLiteral("/FRQ_Config_%1.png").arg(i, 2, 10, QLatin1Char('0'));
        w.grab().save(file);
        std::printf("%s\n", file.toLocal8Bit().constData());
    }
    pages->hide();
    QApplication::processEvents();
    w.grab().save(dir + QStringLiteral("/FRQ_Config_nodata.png"));
    return 0;
}
