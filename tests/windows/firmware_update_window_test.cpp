// The main window's firmware update: the file dialog, the "Boot" refusal, the recent files, the automatic
// re-flash and the EEPROM reset, against the simulated bootloader on the virtual clock (the re-flash
// timer itself runs in real time).
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <filesystem>

#include "devsim/BootloaderSim.h"
#include "devsim/VirtualBoard.h"
#include "firmware-crypto/HcxFile.h"
#include "platform/fake/VirtualClock.h"
#include "platform/widgets/ComTerminal.h"
#include "support/AppHarness.h"
#include "support/BootFakes.h"
#include "support/FirmwareFixtures.h"
#include "support/TerminalText.h"
#include "ui_FMain.h"

using namespace rq;
using rq::devsim::BootloaderSim;
using rq::devsim::VirtualBoard;
using rq::test::AppHarness;
namespace fs = std::filesystem;

namespace {

// Counts matches that don't overlap, as each search resumes behind the last match: "aa" is found
// twice in "aaaa". The part must not be empty, or the search would stay on the same spot forever.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size()))
        ++n;
    return n;
}

// Runs the real main window against a simulated board, with scripted dialogs and a fake monitor. A
// test queues files or answers, clicks or calls a handler, and then reads the result from the
// bootloader's flash, EEPROM and session count, the recorded dialogs, the terminal text and the
// monitor's events.
struct UpdateWindow : ::testing::Test {
    VirtualClock clock;
    AppHarness h;
    test::FakeMonitor monitor{&clock};
    std::unique_ptr<VirtualBoard> sim;
    // Not owned: it points into the board held by `sim` and is valid until TearDown resets that.
    BootloaderSim* bl = nullptr;
    test::TempFolder folder;
    std::vector<std::uint8_t> data = test::PatternBytes(700, 21);

    void SetUp() override
    {
        h.ctx.pump = &clock;  // the update's waits run on virtual time
        // Stored before the window is created; the dialog test expects its first request to start
        // in this folder.
        h.settings.setValue("Setup", "OpenDialog2.InitialDir", folder.path().string());
        prepare();
        h.create();
        sim = std::make_unique<VirtualBoard>(*h.device, clock);
        auto role = std::make_unique<BootloaderSim>(sim->board());
        // Taken before the move into the board, which leaves `role` empty.
        bl = role.get();
        sim->board().setBootloader(std::move(role));
        h.main().setMonitorControl(&monitor);
        // A fatal failure in SetUp keeps the test body from running, so the bodies can rely on a
        // shown window and an open port.
        ASSERT_TRUE(h.showAndReturnToTerminal());
        ASSERT_TRUE(h.main().ComPort1().isOpen());
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, so the monitor goes before the harness that owns
        // the window. Detaching it here keeps the window from holding a dead pointer.
        h.main().setMonitorControl(nullptr);
        // The board was built on the harness's device and must go first. `bl` is invalid from here
        // on.
        sim.reset();
    }
    // Called after the first setting is stored and before the window exists, so a derived fixture
    // can add settings that the window finds at its start.
    virtual void prepare() {}

    TFMain& main() { return h.main(); }
    Ui::FMain& ui() { return h.main().ui(); }
    std::string terminal() { return test::TerminalText(main().ComTerminal1()); }
    std::string hexFile(const std::string& relative, const std::vector<std::uint8_t>& bytes)
    {
        const fs::path p = folder.path() / relative;
        test::WriteFile(p, test::MakeHex(bytes));
        return p.string();
    }
    bool flashHolds(const std::vector<std::uint8_t>& bytes) const
    {
        // Compares only as many bytes as given, from the start of flash. After a 300-byte image,
        // whatever an earlier 700-byte one left behind it is ignored.
        return std::equal(bytes.begin(), bytes.end(), bl->flash.begin());
    }
    // A successful update through the dialog.
    std::string updateThroughDialog(const std::string& relative = "MEGA644/fw.hex")
    {
        const std::string path = hexFile(relative, data);
        // The file must be queued before the click, as an empty queue counts as a cancelled
        // dialog. The click returns when the update is over, so callers can check the results at
        // once.
        h.dialogs.files.push_back(path);
        ui().Button2->click();
        return path;
    }
};

TEST_F(UpdateWindow, DialogUpdateAndWhatItLeavesBehind)
{
    // Polling resumes after an update for a shown monitor, so this is needed for the polling check
    // below.
    monitor.shown = true;
    const std::string path = updateThroughDialog();
    ASSERT_EQ(h.dialogs.fileRequests.size(), 1u);
    // The literal is split because "b" is a hex digit and would otherwise become part of the
    // escape.
    EXPECT_EQ(h.dialogs.fileRequests[0].title, "\xDC" "ber Bootloader updaten...");
    EXPECT_EQ(h.dialogs.fileRequests[0].filter, "HEX-Datei (*.hex,*.hcx) (*.hex *.hcx)");
    EXPECT_EQ(h.dialogs.fileRequests[0].initialDir, folder.path().string());

    EXPECT_TRUE(flashHolds(data));
    EXPECT_EQ(main().OpenDialog2_FileName, path);
    // The dialog opened in the old folder; the folder of the chosen file is remembered for the
    // next time.
    EXPECT_EQ(main().setup().OpenDialog2_InitialDir, (folder.path() / "MEGA644").string());
    // A successful update arms the re-flash whether or not "Auto Update" is checked. The check box
    // decides only whether the timer runs.
    EXPECT_EQ(main().AutoReflashArmed, 1);
    EXPECT_FALSE(main().Timer1->isActive());  // "Auto Update" unchecked
    // -1 is the age recorded for a file that is gone, so this shows that a real file time was
    // stored.
    EXPECT_NE(main().FirmwareFileAge, -1);
    EXPECT_FALSE(monitor.transfer);
    EXPECT_TRUE(monitor.polling);  // the shown monitor polls again
    EXPECT_TRUE(ui().Button1->isEnabled() && ui().Button2->isEnabled() && ui().BDebug->isEnabled() &&
                ui().BReset->isEnabled());
    EXPECT_TRUE(main().ComPort1().isAttached(&main().ComTerminal1()));
    EXPECT_TRUE(main().ComPort1().isAttached(&main().ComDataPacket1()));

    const std::string t = terminal();
    // rfind from position 0 matches only at the very start, so the text that stood in the terminal
    // before has been cleared.
    EXPECT_EQ(t.rfind("Flashprogramm - Update", 0), 0u) << t;
    EXPECT_NE(t.find("Transmitting data........OK"), std::string::npos) << t;
    EXPECT_NE(t.find("Verifying data.OK"), std::string::npos) << t;
    EXPECT_TRUE(test::TerminalHasColour(main().ComTerminal1(), "Flashprogramm - Update", AlertColour));
    // "Reset..." is eight characters long, so it must be the last thing written.
    EXPECT_EQ(t.substr(t.size() - 8), "Reset...");

    // The file is the newest recent file.
    ASSERT_EQ(main().MRUManager1().names().size(), 1u);
    EXPECT_EQ(main().MRUManager1().names()[0], path);
    EXPECT_TRUE(main().Lastopenedfiles1->isEnabled());
    ASSERT_EQ(main().Lastopenedfiles1->actions().size(), 1);
    EXPECT_EQ(main().Lastopenedfiles1->actions()[0]->text().toStdString(), path);
}

TEST_F(UpdateWindow, AutoUpdateTakesEffectAtTheEndOfTheNextSuccessfulUpdate)
{
    EXPECT_FALSE(ui().CBAutoReload->isChecked());
    // The menu item and the check box show one state: triggering the item has to change both.
    main().AutoUpdate1Item()->trigger();
    EXPECT_TRUE(main().AutoUpdate1Item()->isChecked());
    EXPECT_TRUE(ui().CBAutoReload->isChecked());
    EXPECT_FALSE(main().Timer1->isActive());  // checking it starts nothing
    updateThroughDialog();
    EXPECT_TRUE(main().Timer1->isActive());
    EXPECT_EQ(main().Timer1->interval(), 1000);

    // Unchecking it leaves the running timer alone.
    main().AutoUpdate1Item()->trigger();
    EXPECT_FALSE(ui().CBAutoReload->isChecked());
    EXPECT_TRUE(main().Timer1->isActive());

    // This option reaches the client at once, without waiting for an update.
    main().STRxspeedup1Item()->trigger();
    EXPECT_TRUE(main().Client().STRxspeedup1_Checked);
}

TEST_F(UpdateWindow, CancellingTheDialogStopsTheReflashTimer)
{
    // Sets up by hand the state that a successful update with "Auto Update" leaves, so there is a
    // running timer to stop.
    main().AutoReflashArmed = 1;
    main().Timer1->start();
    ui().Button2->click();  // no file queued: cancelled
    EXPECT_EQ(h.dialogs.fileRequests.size(), 1u);
    EXPECT_FALSE(main().Timer1->isActive());
    EXPECT_EQ(bl->sessions, 0);
    // Still the line from the start: a cancelled dialog neither clears the terminal nor writes to
    // it.
    EXPECT_EQ(terminal(), "Debug-Mode off. Terminal @57600");
}

TEST_F(UpdateWindow, BootInThePathIsRefusedAndNothingElseChanges)
{
    // The image itself is valid; the path alone causes the refusal. "Boot" as part of a folder
    // name is enough.
    updateThroughDialog("Bootfiles/MEGA644/fw.hex");
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_EQ(h.dialogs.boxes[0].caption, "FEHLER");
    EXPECT_EQ(h.dialogs.boxes[0].text, "Ein Bootloader muss mit einem ISP-Programm \xFC" "bertragen werden!");
    EXPECT_EQ(h.dialogs.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(bl->sessions, 0);
    EXPECT_TRUE(main().MRUManager1().empty());
    EXPECT_FALSE(main().Lastopenedfiles1->isEnabled());
    EXPECT_EQ(terminal(), "Debug-Mode off. Terminal @57600");
    EXPECT_TRUE(monitor.events.empty());  // TransferActive not touched
}

TEST_F(UpdateWindow, BootFileAmongTheRecentFilesDoesNotLeaveTheMonitorSuspended)
{
    // No file is written here, since the path decides before the content matters. Unlike the
    // dialog test, this one doesn't require that the monitor was left untouched, only that the
    // transfer state is off at the end.
    main().MRUManager1Click((folder.path() / "Boot" / "MEGA644" / "fw.hex").string());
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_EQ(h.dialogs.boxes[0].caption, "FEHLER");
    EXPECT_EQ(bl->sessions, 0);
    EXPECT_FALSE(monitor.transfer);
}

// Starts the window with a full list of ten names, f0 the newest and f9 the oldest.
struct UpdateWindowWithRecentFiles : UpdateWindow {
    void prepare() override
    {
        std::vector<std::string> names;
        for (int i = 0; i < 10; ++i)
            names.push_back("/old/MEGA644/f" + std::to_string(i) + ".hex");
        h.settings.setList("Setup", "MRUManager1.Files", names);
    }
};

TEST_F(UpdateWindowWithRecentFiles, TenNamesNewestFirstStoredAndPickedFromTheMenu)
{
    ASSERT_EQ(main().Lastopenedfiles1->actions().size(), 10);
    const std::string path = updateThroughDialog();
    std::vector<std::string> names = main().MRUManager1().names();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[0], path);
    EXPECT_EQ(names[1], "/old/MEGA644/f0.hex");
    // The list stays at ten: the new path takes place 0, f0 to f8 move down to places 1 to 9 and
    // f9 is lost.
    EXPECT_EQ(names[9], "/old/MEGA644/f8.hex");  // the oldest dropped out

    // Picking a recent file re-flashes it without the dialog and moves it to the top.
    const std::string other = hexFile("MEGA644/other.hex", test::PatternBytes(300, 8));
    main().MRUManager1().add(other);
    // Adding a name already in the list moves it to the top, which leaves `path` first and `other`
    // second. The pick below then has a move to show.
    main().MRUManager1().add(path);
    ASSERT_EQ(main().MRUManager1().names()[1], other);
    // Forgets the request of the first update, so that any entry seen later comes from the pick.
    h.dialogs.fileRequests.clear();
    main().MRUManager1Click(other);
    EXPECT_TRUE(h.dialogs.fileRequests.empty());
    EXPECT_TRUE(flashHolds(test::PatternBytes(300, 8)));
    EXPECT_EQ(main().MRUManager1().names()[0], other);
    EXPECT_FALSE(monitor.transfer);

    // Through the menu: a file that no longer exists runs the closing steps, then shows the error.
    QAction* missing = nullptr;
    // The two additions pushed out only f8, so f5 is still in the menu.
    for (QAction* a : main().Lastopenedfiles1->actions())
        if (a->text() == QStringLiteral("/old/MEGA644/f5.hex"))
            missing = a;
    ASSERT_NE(missing, nullptr);
    // Updates have already run in this test, so the count is compared with its value before the
    // pick.
    const int sessions = bl->sessions;
    missing->trigger();
    EXPECT_EQ(bl->sessions, sessions);
    ASSERT_FALSE(h.dialogs.boxes.empty());
    EXPECT_NE(h.dialogs.boxes.back().text.find("/old/MEGA644/f5.hex"), std::string::npos);
    EXPECT_EQ(terminal().substr(terminal().size() - 8), "Reset...");
    EXPECT_FALSE(monitor.transfer);

    // The list is stored with the window's settings.
    main().close();
    const auto stored = h.settings.list("Setup", "MRUManager1.Files");
    ASSERT_EQ(stored.size(), 10u);
    // The missing file leads the stored list: picking it moved it to the top although its update
    // failed. `other`, on top until then, comes second.
    EXPECT_EQ(stored[0], "/old/MEGA644/f5.hex");
    EXPECT_EQ(stored[1], other);
}

TEST_F(UpdateWindow, TouchingTheFileReflashesWithinASecond)
{
    main().AutoUpdate1Item()->trigger();
    const std::string path = updateThroughDialog();
    ASSERT_TRUE(main().Timer1->isActive());
    ASSERT_EQ(bl->sessions, 1);

    // A new build, stamped an hour older: any change of the time counts.
    const auto newer = test::PatternBytes(700, 99);
    test::WriteFile(path, test::MakeHex(newer));
    // Setting the time explicitly makes the change certain, even if the rewrite falls within the
    // file system's time resolution.
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
    // The next tick of the one-second timer finds the change (the wait only guards against a hang).
    ASSERT_EQ(main().Timer1->interval(), 1000);
    // The session count alone could reach 2 while the update is still running, so the wait also
    // asks for the session to be closed.
    ASSERT_TRUE(AppHarness::waitFor([&] { return bl->sessions == 2 && !main().Client().sessionOpen(); }, 5000));
    EXPECT_TRUE(flashHolds(newer));
    EXPECT_NE(terminal().find("Transmitting data........OK"), std::string::npos);
    EXPECT_TRUE(main().Timer1->isActive());  // armed again for the next build
    // Still the one request from the first update: the re-flash uses the remembered file name.
    EXPECT_EQ(h.dialogs.fileRequests.size(), 1u);
}

TEST_F(UpdateWindow, ReflashTickStopsTheShownMonitorAndWritesTheBanner)
{
    updateThroughDialog();
    // Assigned in place: the window's pointer stays valid, while the events and history of the
    // first update are gone and index 0 below belongs to the tick.
    monitor = test::FakeMonitor(&clock);
    monitor.shown = true;
    monitor.polling = true;
    main().FirmwareFileAge -= 1;  // as if the file had changed
    main().Timer1Timer();
    EXPECT_EQ(bl->sessions, 2);
    // Guards the indexed reads that follow.
    ASSERT_GE(monitor.events.size(), 3u);
    EXPECT_EQ(monitor.events[0].what, "transfer+");
    EXPECT_EQ(monitor.events[1].what, "poll-");
    EXPECT_EQ(monitor.events[1].atMs, monitor.events[0].atMs);
    // Polling stops in the same millisecond as the transfer begins, and the monitor's window is
    // disabled 400 ms later. Exact values can be compared because these waits run on the virtual
    // clock.
    EXPECT_EQ(monitor.lastTime("window-") - monitor.events[1].atMs, 400);
    EXPECT_EQ(monitor.history[0], std::vector<std::string>{"--= Rotorquadra  =--"});
    EXPECT_EQ(monitor.history[1], std::vector<std::string>{""});
    // The tick sends a banner and a blank line first. The update's heading and its progress lines
    // then share one history entry.
    EXPECT_EQ(monitor.history[2].front(), "[Firmware-Update...]");
    EXPECT_EQ(monitor.history[2][1], "Connecting...");
    EXPECT_EQ(monitor.history[3].front(), "");
    EXPECT_TRUE(monitor.windowEnabled && monitor.polling && !monitor.transfer);
    // The tick's line comes before the update clears the terminal; the update's heading is what stays.
    EXPECT_EQ(terminal().rfind("Flashprogramm - Update", 0), 0u);
}

// A re-flash needs both an armed flag and a changed file time. Each tick here lacks one of them.
TEST_F(UpdateWindow, TicksWithoutACauseDoNothing)
{
    main().Timer1Timer();  // not armed
    EXPECT_EQ(bl->sessions, 0);
    updateThroughDialog();
    main().Timer1Timer();  // the file is unchanged
    EXPECT_EQ(bl->sessions, 1);
}

TEST_F(UpdateWindow, DeletedFileStartsAnUpdateThatEndsInTheClosingSteps)
{
    main().AutoUpdate1Item()->trigger();
    const std::string path = updateThroughDialog();
    fs::remove(path);
    h.ctx.guarded([&] { main().Timer1Timer(); });  // as the timer's tick runs it
    EXPECT_EQ(bl->sessions, 1);                    // the bootloader is not contacted
    // The age of the missing file differs from the stored one, so the tick takes the deletion for
    // a change and starts an update.
    EXPECT_EQ(main().FirmwareFileAge, -1);
    EXPECT_FALSE(main().Timer1->isActive());
    // Only the timer is stopped; the flag set by the first update stays as it was.
    EXPECT_EQ(main().AutoReflashArmed, 1);
    EXPECT_NE(terminal().find("Reset..."), std::string::npos);
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_NE(h.dialogs.boxes[0].text.find("fw.hex"), std::string::npos);
    EXPECT_FALSE(monitor.transfer);
    EXPECT_TRUE(ui().Button2->isEnabled());
}

TEST_F(UpdateWindow, TicksClicksAndRecentPicksDuringAnUpdateStartNothing)
{
    const std::string path = hexFile("MEGA644/fw.hex", data);
    // Armed by hand, so that the tick inside the callback is held back by the running update and
    // not by a missing flag.
    main().AutoReflashArmed = 1;
    bool fired = false;
    // While it programs, the file changes and a tick, a click, a recent-files pick and BReset arrive.
    monitor.onLine = [&](int index, std::string_view text) {
        // Lets just the programming line through, a moment at which the session is certainly open.
        if (index != 2 || text != "Programming...")
            return;
        fired = true;
        EXPECT_TRUE(main().Client().sessionOpen());
        fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(2));
        main().Timer1Timer();
        main().BFirmwareupdateClick();
        main().MRUManager1Click(path);
        // Called directly, this would normally ask its question first; the empty box list below
        // shows that it returned before that.
        main().ReinitEeprom();
    };
    h.dialogs.files.push_back(path);
    ui().Button2->click();
    // Without this the test could pass with the callback never having acted.
    ASSERT_TRUE(fired);
    EXPECT_EQ(bl->sessions, 1);
    EXPECT_EQ(h.dialogs.fileRequests.size(), 1u);
    EXPECT_TRUE(h.dialogs.boxes.empty());  // no EEPROM question either
    EXPECT_EQ(Count(terminal(), "Flashprogramm - Update"), 1u);
    EXPECT_TRUE(flashHolds(data));
    // The change made during the update is seen by the next tick.
    main().Timer1Timer();
    // The change is still noticed, so the time stored by the first update must be the one from
    // before it.
    EXPECT_EQ(bl->sessions, 2);
}

TEST_F(UpdateWindow, EepromResetFromTheButtonAsksFirst)
{
    // A value other than 0xFF, so that erased bytes stand out from untouched ones.
    std::fill(bl->eeprom.begin(), bl->eeprom.end(), 0x42);
    h.dialogs.answers = {MsgAnswer::No};
    ui().BReset->click();
    EXPECT_EQ(bl->sessions, 0);
    EXPECT_EQ(terminal(), "Debug-Mode off. Terminal @57600");
    h.dialogs.answers = {MsgAnswer::Yes};
    ui().BReset->click();
    EXPECT_EQ(bl->sessions, 1);
    EXPECT_EQ(bl->eeprom[0], 0xFF);
    EXPECT_EQ(bl->eeprom[3], 0xFF);
    // Byte 3 is erased and byte 4 keeps its 0x42, which fixes the end of the reset area: it must
    // not run into the settings behind it.
    EXPECT_EQ(bl->eeprom[4], 0x42);
    EXPECT_TRUE(test::TerminalHasColour(main().ComTerminal1(), "EEPROM neu initalisieren:", AlertColour));
    EXPECT_EQ(h.dialogs.boxes.size(), 2u);
    EXPECT_TRUE(ui().BReset->isEnabled());
}

TEST_F(UpdateWindow, HcxFileIsReadWithTheKeysFromTheSettings)
{
    HcxKeys keys;
    // 0xA7 is one byte here but C2 A7 in the settings below, so the window has to convert the
    // stored UTF-8 before it decodes.
    keys.HcxOuterKey = "outer key of this test \xA7";
    keys.HcxInnerKey = "inner %s key";
    const fs::path p = folder.path() / "MEGA644" / "fw.hcx";
    test::WriteFile(p, EncodeHcxText(test::MakeHex(data), keys));

    // With the built-in keys the file does not decode.
    h.dialogs.files.push_back(p.string());
    ui().Button2->click();
    // The file is decoded before the bootloader is contacted, so a wrong key costs no session and
    // arms nothing.
    EXPECT_EQ(bl->sessions, 0);
    EXPECT_EQ(main().AutoReflashArmed, 0);

    h.settings.setValue("Setup", "HcxOuterKey", "outer key of this test \xC2\xA7");  // UTF-8 in the store
    h.settings.setValue("Setup", "HcxInnerKey", "inner %s key");
    // The first click used up the queued file. The keys were changed while the window was open, so
    // they must be read for each update and not just at the start.
    h.dialogs.files.push_back(p.string());
    ui().Button2->click();
    EXPECT_EQ(bl->sessions, 1);
    EXPECT_TRUE(flashHolds(data));
    EXPECT_EQ(terminal().find("outer key"), std::string::npos);
}

TEST_F(UpdateWindow, PortThatWillNotOpenLeavesTheWindowUsable)
{
    // Closed first, so that the update has to open the port itself and meets the failure set on
    // the device.
    main().ComPort1().close();
    h.device->failOpen = true;
    updateThroughDialog();
    EXPECT_NE(terminal().find("FEHLER: Konnte COM-Port nicht \xF6" "ffnen !"),
              std::string::npos);
    EXPECT_TRUE(ui().Button2->isEnabled() && ui().BReset->isEnabled());
    // The receivers must be attached again on the failure path too, or the terminal would stay
    // silent once the port opens.
    EXPECT_TRUE(main().ComPort1().isAttached(&main().ComTerminal1()));
    EXPECT_FALSE(monitor.transfer);
    // Only a successful update arms the re-flash.
    EXPECT_EQ(main().AutoReflashArmed, 0);
}

}  // namespace
