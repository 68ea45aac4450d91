// Builds the six windows on fake platform services, as the program start does.
#pragma once
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "context/AppContext.h"
#include "app/Windows.h"
#include "main/UMain.h"
#include "monitor/UDebug.h"
#include "platform/fake/FakeHostLookup.h"
#include "platform/fake/FakeHttpClient.h"
#include "platform/fake/FakeSerialDevice.h"
#include "platform/fake/MemoryCredentialStore.h"
#include "platform/fake/MemorySettings.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/QtSerialDevice.h"

namespace rq::test {

struct AppHarness {
    MemorySettings settings;
    ScriptedDialogs dialogs;
    QtEventPump pump;
    MemoryCredentialStore credentials;
    AppContext ctx;
    FakeSerialDevice* device = nullptr;  // the main window's port device
    // The HTTP clients and name lookups of the windows, in the order they were made.
    std::vector<FakeHttpClient*> httpClients;
    std::vector<FakeHostLookup*> hostLookups;
    std::function<std::unique_ptr<SerialDevice>()> deviceFactory;
    std::unique_ptr<Windows> windows;

    explicit AppHarness(Identity identity = Identity::Multicopter)
    {
        ctx.identity = identity;
        ctx.settings = &settings;
        ctx.dialogs = &dialogs;
        ctx.pump = &pump;
        ctx.makeSerialDevice = [this]() -> std::unique_ptr<SerialDevice> {
            if (deviceFactory)
                return deviceFactory();
            auto d = std::make_unique<FakeSerialDevice>();
            device = d.get();
            return d;
        };
        ctx.makeHttpClient = [this]() -> std::unique_ptr<HttpClient> {
            auto c = std::make_unique<FakeHttpClient>();
            httpClients.push_back(c.get());
            return c;
        };
        ctx.makeHostLookup = [this]() -> std::unique_ptr<HostLookup> {
            auto l = std::make_unique<FakeHostLookup>();
            hostLookups.push_back(l.get());
            return l;
        };
        ctx.credentials = &credentials;
    }

    // The main window's port becomes the real serial port code, opened on path.
    void useRealPort(const std::string& path)
    {
        deviceFactory = [] { return std::make_unique<QtSerialDevice>(); };
        settings.setValue("Setup", "ComPort1.Port", path);
    }

    void create() { windows = std::make_unique<Windows>(ctx); }
    TFMain& main() { return *windows->FMain; }
    TFDebug& monitor() { return *windows->FDebug; }

    // Runs the event loop until pred holds or the time runs out.
    static bool waitFor(const std::function<bool()>& pred, int timeoutMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!pred()) {
            if (t.elapsed() > timeoutMs)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QTest::qWait(1);
        }
        return true;
    }

    // Shows the main window; the monitor that the first show opens is left at once through
    // "Controller flashen && Terminal..." so that the main window stays as the terminal.
    bool showAndReturnToTerminal()
    {
        auto* watcher = new QTimer(&main());
        QObject::connect(watcher, &QTimer::timeout, [this, watcher] {
            if (monitor().isVisible()) {
                monitor().BitBtn4->click();
                watcher->stop();
            }
        });
        watcher->start(5);
        main().show();
        return waitFor([this] { return main().FirstPaintPending == 0 && !monitor().isVisible(); });
    }

    // Shows the main window and runs scenario inside the monitor's modal loop, which the first show
    // opens; afterwards leaves the monitor through "Controller flashen && Terminal..." unless the
    // scenario closed it. False when the monitor never opened or did not close.
    bool runWithMonitor(const std::function<void()>& scenario, int timeoutMs = 60000)
    {
        bool ran = false;
        auto* watcher = new QTimer(&main());
        QObject::connect(watcher, &QTimer::timeout, [this, watcher, scenario, &ran] {
            if (!monitor().isVisible())
                return;
            watcher->stop();
            ran = true;
            scenario();
            if (monitor().isVisible())
                monitor().BitBtn4->click();
        });
        watcher->start(5);
        main().show();
        const bool closed =
            waitFor([this, &ran] { return ran && main().FirstPaintPending == 0 && !monitor().isVisible(); }, timeoutMs);
        delete watcher;
        return closed;
    }
};

}  // namespace rq::test
