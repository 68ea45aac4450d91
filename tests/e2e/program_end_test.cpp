// The program ends when its main window closes, whatever runs at that moment: the program object runs
// in-process on the real event pump, HTTP client and name lookup (against a host on 127.0.0.1 that
// takes the request and never answers), a stand-in ISP programmer and a silent board; the user is
// played by clicks at the controls' centres.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Application.h"
#include "main/UMain.h"
#include "monitor/UDebug.h"
#include "platform/fake/FakeSerialDevice.h"
#include "platform/fake/MemoryCredentialStore.h"
#include "platform/fake/MemorySettings.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/QtHostLookup.h"
#include "platform/qt/QtHttpClient.h"
#include "platform/widgets/ComTerminal.h"
#include "support/ClickThrough.h"
#include "support/FirmwareFixtures.h"
#include "support/TerminalText.h"
#include "support/TinyHttpServer.h"
#include "ui_FMain.h"
#include "ui_FUpdate.h"
#include "versions/UUpdate.h"

using namespace rq;
namespace fs = std::filesystem;

namespace {

// A host on 127.0.0.1 that takes every request of the paths below and never answers.
struct SilentHost {
    static constexpr const char* CheckPath = "/php/spsexample/check_version.php?current_version=0";
    static constexpr const char* ListPath = "/files/RQ-Versions.txt";
    test::TinyHttpServer server;
    SilentHost()
    {
        test::TinyHttpServer::Route hang;
        hang.hang = true;
        server.routes[CheckPath] = hang;
        server.routes[ListPath] = hang;
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }
    // The request for path has arrived: the program waits for its answer.
    bool asked(const char* path) const
    {
        for (const QByteArray& head : server.heads)
            if (head.startsWith("GET " + QByteArray(path) + " "))
                return true;
        return false;
    }
};

// One program run: the user's steps, each taken as soon as its condition holds.
struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
};

struct ProgramRun {
    MemorySettings settings;
    ScriptedDialogs dialogs;
    QtEventPump pump;
    MemoryCredentialStore credentials;
    AppContext ctx;
    FakeSerialDevice* device = nullptr;  // the main window's port
    test::TempFolder folder;

    explicit ProgramRun(Identity identity)
    {
        ctx.identity = identity;
        ctx.settings = &settings;
        ctx.dialogs = &dialogs;
        ctx.makeSerialDevice = [this]() -> std::unique_ptr<SerialDevice> {
            auto d = std::make_unique<FakeSerialDevice>();
            if (!device)
                device = d.get();
            return d;
        };
        ctx.makeHttpClient = [this] { return std::make_unique<QtHttpClient>(pump); };
        ctx.makeHostLookup = [] { return std::make_unique<QtHostLookup>(); };
        ctx.credentials = &credentials;
        ctx.programFolder = folder.path().string();
        // Only the case that needs it checks the installer version.
        settings.setBoolean("Setup", "CBCheckForUpdates.Checked", false);
    }

    TFMain& main() { return *ctx.FMain; }
    bool mainReady() { return ctx.FMain && main().FirstPaintPending == 0 && main().isVisible() && !monitorShown(); }
    bool monitorShown() { return ctx.FDebug && ctx.FDebug->isVisible(); }

    // Runs the program until it ends; false when it had not ended after a generous while (then it is
    // told to quit, so the test goes on). stepsTaken: how many steps ran.
    bool run(std::vector<Step> steps, std::size_t& stepsTaken)
    {
        constexpr int GenerousMs = 120000;
        QObject guard;
        std::size_t next = 0;
        std::function<void()> poll = [&] {
            if (next >= steps.size())
                return;
            QTimer::singleShot(5, &guard, poll);  // before the step: a step may wait inside its click
            if (steps[next].ready()) {
                const std::size_t taken = next++;
                steps[taken].act();
            }
        };
        QTimer::singleShot(5, &guard, poll);
        bool ended = true;
        QTimer::singleShot(GenerousMs, &guard, [&] {
            ended = false;
            QCoreApplication::exit(1);
        });
        const int rc = RunProgram(ctx, pump);
        stepsTaken = next;
        return ended && rc == 0;
    }
};

// Leaves the monitor that the multicopter's first show opens, for the main window's terminal.
Step LeaveMonitorForTerminal(ProgramRun& p)
{
    return {[&p] { return p.monitorShown(); }, [&p] { test::clickUnderMouse(p.ctx.FDebug->BitBtn4); }};
}

// Button2 with file chosen; once the bootloader session it starts has written to the silent board,
// the main window closes.
std::vector<Step> CloseDuringSessionOf(ProgramRun& p, std::string file)
{
    return {{[&p] { return p.mainReady(); },
             [&p, file] {
                 p.dialogs.files.push_back(file);
                 p.device->written.clear();
                 test::clickUnderMouse(p.main().ui().Button2);
             }},
            {[&p] { return p.main().Client().sessionOpen() && !p.device->written.empty(); },
             [&p] { p.main().close(); }}};
}

}  // namespace

TEST(ProgramEnd, LeavingTheMonitorDuringTheInstallerCheckEndsTheProgramAndAsksNothing)
{
    SilentHost host;
    ASSERT_TRUE(host.server.listen());
    ProgramRun p(Identity::Plc);
    p.settings.setValue("Setup", "PlcVersionHost", host.host());
    p.settings.setBoolean("Setup", "CBCheckForUpdates.Checked", true);  // never checked before: due now
    std::size_t steps = 0;
    EXPECT_TRUE(p.run({{[&] { return p.mainReady() && host.asked(SilentHost::CheckPath); },
                        [&] { test::clickUnderMouse(p.main().ui().BDebug); }},
                       {[&] { return p.monitorShown(); },
                        [&] {
                            QPushButton* exit = p.ctx.FDebug->BitBtn5;
                            ASSERT_TRUE(test::reachesUnderMouse(exit));
                            QTest::mouseClick(exit, Qt::LeftButton, Qt::NoModifier, exit->rect().center());
                            // The request's next wait begins before the event loop has handled
                            // anything else (as it does when the wait it was in has run out while
                            // the monitor was open): the end must not get lost in it.
                            p.pump.delay(10);
                        }}},
                      steps));
    EXPECT_EQ(steps, 2u);
    EXPECT_TRUE(p.dialogs.boxes.empty());
    EXPECT_EQ(p.settings.real("Setup", "LastUpdateCheck", -1.0), 0.0);  // no answer was read
}

TEST(ProgramEnd, ClosingTheMainWindowEndsWhateverRuns)
{
    SilentHost host;
    ASSERT_TRUE(host.server.listen());
    struct Case {
        const char* what;
        Identity identity;
        std::function<std::vector<Step>(ProgramRun&)> steps;
        std::function<void(ProgramRun&)> check;
    };
    const Case cases[] = {
        {"the ISP programmer runs", Identity::Multicopter,
         [](ProgramRun& p) {
             const fs::path programmer = p.folder.path() / "avrdude";
             std::ofstream(programmer) << "#!/bin/sh\necho $$ > " << (p.folder.path() / "pid").string()
                                       << "\nprintf 'avrdude: waiting\\n' >&2\nexec sleep 600\n";
             fs::permissions(programmer, fs::perms::owner_all);
             test::WriteFile(p.folder.path() / "MEGA644" / "fw.hex", ":00000001FF\n");
             return std::vector<Step>{
                 LeaveMonitorForTerminal(p),
                 {[&p] { return p.mainReady(); },
                  [&p] {
                      p.dialogs.files.push_back((p.folder.path() / "MEGA644" / "fw.hex").string());
                      test::clickUnderMouse(p.main().ui().Button1);
                  }},
                 {[&p] {
                      return test::TerminalText(p.main().ComTerminal1()).find("avrdude: waiting") != std::string::npos;
                  },
                  [&p] { p.main().close(); }}};
         },
         [](ProgramRun& p) {
             // The programmer ended with the program.
             std::ifstream in(p.folder.path() / "pid");
             int pid = 0;
             in >> pid;
             ASSERT_GT(pid, 0);
             EXPECT_NE(::kill(pid, 0), 0);
         }},
        {"a firmware update waits for a silent board", Identity::Multicopter,
         [](ProgramRun& p) {
             test::WriteFile(p.folder.path() / "MEGA644" / "gyro.hex", ":00000001FF\n");
             std::vector<Step> steps{LeaveMonitorForTerminal(p)};
             for (Step& step : CloseDuringSessionOf(p, (p.folder.path() / "MEGA644" / "gyro.hex").string()))
                 steps.push_back(std::move(step));
             return steps;
         },
         nullptr},
        {"a PLC transfer waits for a silent board", Identity::Plc,
         [](ProgramRun& p) {
             test::WriteFile(p.folder.path() / "demo.vts", "0:0:0\r\n7\r\n");
             return CloseDuringSessionOf(p, (p.folder.path() / "demo.vts").string());
         },
         nullptr},
        // The version window hides the main window; closing it during a fetch brings the main window
        // back at once, and that one's close ends the program.
        {"the release list comes from a slow host", Identity::Multicopter,
         [&host](ProgramRun& p) {
             p.settings.setValue("Update", "ReleaseListHost", host.host());
             p.settings.setValue("Update", "ReleaseLookupHost", "localhost");
             return std::vector<Step>{
                 LeaveMonitorForTerminal(p),
                 {[&p] { return p.mainReady(); }, [&p] { test::clickUnderMouse(p.main().ui().BCheckUpdate); }},
                 {[&p] { return p.ctx.FUpdate->isVisible(); },
                  [&p] { test::clickUnderMouse(p.ctx.FUpdate->ui().BCheckForUpdates); }},
                 {[&p, &host] { return host.asked(SilentHost::ListPath); }, [&p] { p.ctx.FUpdate->close(); }},
                 {[&p] { return p.mainReady() && !p.ctx.FUpdate->isVisible(); }, [&p] { p.main().close(); }}};
         },
         nullptr},
    };
    for (const Case& c : cases) {
        ProgramRun p(c.identity);
        const std::vector<Step> steps = c.steps(p);
        std::size_t taken = 0;
        EXPECT_TRUE(p.run(steps, taken)) << c.what;
        EXPECT_EQ(taken, steps.size()) << c.what;
        EXPECT_TRUE(p.dialogs.boxes.empty()) << c.what << ": " << (p.dialogs.boxes.empty() ? "" : p.dialogs.boxes[0].text);
        if (c.check)
            c.check(p);
    }
}
