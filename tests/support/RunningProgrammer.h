// A stand-in ISP programmer that writes one line and then keeps running until it is stopped, in a
// program folder of its own, and the run of Button1 around a scenario.
#pragma once
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/AppHarness.h"
#include "support/ClickThrough.h"
#include "support/FirmwareFixtures.h"
#include "support/TerminalText.h"
#include "ui_FMain.h"

namespace rq::test {

class RunningProgrammer {
public:
    static constexpr const char* Line = "avrdude: waiting for the chip";

    // Call before the harness creates its windows: the programmer goes into the program folder.
    explicit RunningProgrammer(AppHarness& h) : h_(h)
    {
        const std::filesystem::path program = folder_.path() / "avrdude";
        std::ofstream(program) << "#!/bin/sh\nprintf '" << Line << "\\n' >&2\nexec sleep 600\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        hexFile_ = (folder_.path() / "MEGA644" / "fw.hex").string();
        WriteFile(hexFile_, ":00000001FF\n");
        h_.ctx.programFolder = folder_.path().string();
    }

    const std::filesystem::path& folder() const { return folder_.path(); }

    // Chooses the HEX file for Button1 and clicks it by the mouse; once the programmer has written its
    // line, runs scenario (inside the run) and clicks "! STOP !" by the mouse. False when the
    // programmer never showed its line.
    bool runWhile(const std::function<void()>& scenario)
    {
        Ui::FMain& u = h_.main().ui();
        bool ran = false;
        QTimer watcher;
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (TerminalText(h_.main().ComTerminal1()).find(Line) == std::string::npos)
                return;
            watcher.stop();
            ran = true;
            scenario();
            clickUnderMouse(u.Button1);
        });
        watcher.start();
        h_.dialogs.files.push_back(hexFile_);
        clickUnderMouse(u.Button1);
        return ran;
    }

    struct Action {
        const char* what;
        std::function<void()> act;
    };

    // The actions of both identities that would use the port: a recent file, a re-flash tick, "Debug..."
    // and the port lamp, each by the mouse where it has a control and by its handler.
    std::vector<Action> sharedActions(const std::string& recentFile)
    {
        TFMain& m = h_.main();
        Ui::FMain& u = m.ui();
        return {
            {"a recent file", [&m, recentFile] { m.MRUManager1Click(recentFile); }},
            {"a re-flash tick",
             [&m] {
                 m.AutoReflashArmed = 1;
                 m.FirmwareFileAge = 0;  // differs from the file's time: a tick would re-flash
                 m.Timer1Timer();
             }},
            {"Debug... by the mouse", [&u] { clickUnderMouse(u.BDebug); }},
            {"Debug...'s handler", [&m] { m.BDebugClick(); }},
            {"the port lamp by the mouse", [&u] { clickUnderMouse(u.ComLed1); }},
            {"the port lamp's handler", [&m] { m.ComLed1Click(); }},
        };
    }

    // Inside runWhile: checks that the controls are disabled, then runs each action and checks that
    // none opened or wrote the port, opened a session or the monitor, asked for a file or showed a
    // box, and that the programmer's output stays on screen. A monitor that opens all the same is
    // noted and left, so the actions go on.
    void expectEachLeavesThePortAlone(std::initializer_list<QWidget*> disabled, const std::vector<Action>& actions)
    {
        for (QWidget* w : disabled)
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        bool monitorOpened = false;
        QTimer monitorWatch;
        QObject::connect(&monitorWatch, &QTimer::timeout, [&] {
            if (h_.monitor().isVisible()) {
                monitorOpened = true;
                h_.monitor().BitBtn4->click();
            }
        });
        monitorWatch.start(5);
        const std::size_t fileRequests = h_.dialogs.fileRequests.size();
        h_.device->written.clear();
        for (const Action& a : actions) {
            a.act();
            EXPECT_FALSE(h_.device->isOpen()) << a.what;
            EXPECT_FALSE(h_.main().Client().sessionOpen()) << a.what;
            EXPECT_FALSE(monitorOpened) << a.what;
            EXPECT_EQ(h_.dialogs.fileRequests.size(), fileRequests) << a.what;
            EXPECT_TRUE(h_.dialogs.boxes.empty()) << a.what;
            EXPECT_EQ(h_.device->written, "") << a.what;
            EXPECT_NE(TerminalText(h_.main().ComTerminal1()).find(Line), std::string::npos) << a.what;
        }
    }

private:
    AppHarness& h_;
    TempFolder folder_;
    std::string hexFile_;
};

}  // namespace rq::test
