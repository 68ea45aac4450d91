// The main window's first show, start-up steps, port selector, lamp and monitor round trip.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <fstream>
#include <unistd.h>

#include "platform/qt/WindowPlacement.h"
#include "platform/widgets/ComComboBox.h"
#include "platform/widgets/ComTerminal.h"
#include "support/AppHarness.h"
#include "support/BootFakes.h"
#include "support/ClickThrough.h"
#include "support/FirmwareFixtures.h"
#include "support/RunningProgrammer.h"
#include "support/TerminalText.h"
#include "ui_FMain.h"

using namespace rq;
using rq::test::AppHarness;

// The caption suffix has to be stored before create() for the title to carry it. The expected
// positions are in window coordinates and describe the state after the first show has finished.
TEST(MainWindowFirstShow, LaysOutTheButtonRowAndCaptionsOnce)
{
    AppHarness h;
    h.settings.setValue("Setup", "CaptionNotice", " (c) test");
    h.create();
    ASSERT_TRUE(h.showAndReturnToTerminal());
    Ui::FMain& u = h.main().ui();

    EXPECT_EQ(h.main().windowTitle(), QStringLiteral("Rotorquadra-Tool V1.52 (c) test"));
    EXPECT_EQ(u.Button1->text(), QStringLiteral("FLASH Bootloader (ISP)..."));
    EXPECT_EQ(u.Button1->toolTip(), QStringLiteral("Bootloader flashen..."));
    EXPECT_EQ(u.Button2->text(), QStringLiteral("Update Software (seriell)..."));
    EXPECT_EQ(u.Button2->toolTip(), QString::fromUtf8("über Bootlader updaten..."));
    EXPECT_EQ(u.BReset->toolTip(), QStringLiteral("EEPROM neu initalisieren..."));
    EXPECT_FALSE(u.Button4->isVisible());
    EXPECT_FALSE(u.CBAutoReload->isVisible());
    EXPECT_FALSE(u.CBAutoReload->isChecked());
    EXPECT_FALSE(u.SEAdresse->isVisible());
    EXPECT_FALSE(u.Label6->isVisible());
    EXPECT_EQ(h.main().ComTerminal1().columns(), 96);
    EXPECT_EQ(h.main().ComTerminal1().fontPointSize(), 8);

    // A width of -1 means that the width is not checked. The row is packed from left to right:
    // BCheckUpdate ends at 263 + 32 = 295, two pixels before BReset, which ends at 329. Button2
    // starts five pixels on at 334 and ends at 534, and Button1 follows after another five at 539.
    const struct {
        QWidget* w;
        int left;
        int width;
    } row[] = {{u.BDebug, 142, -1}, {u.BCheckUpdate, 263, 32}, {u.BReset, 297, 32}, {u.Button2, 334, 200}, {u.Button1, 539, 200}};
    for (const auto& b : row) {
        EXPECT_EQ(b.w->y(), 460) << b.w->objectName().toStdString();
        EXPECT_EQ(b.w->x(), b.left) << b.w->objectName().toStdString();
        if (b.width > 0)
            EXPECT_EQ(b.w->width(), b.width) << b.w->objectName().toStdString();
    }
    // The first show takes 25 pixels off the height, 521 - 25 = 496. The check after the second
    // show expects 496 again, so a layout that ran twice would be noticed there.
    EXPECT_EQ(h.main().height(), 521 - 25);
    EXPECT_EQ(h.main().width(), 858);

    // A later show changes nothing.
    const QString title = h.main().windowTitle();
    h.main().hide();
    h.main().show();
    // The condition never holds, so this wait only lets the events of the second show run before
    // the checks.
    AppHarness::waitFor([] { return false; }, 50);
    EXPECT_EQ(h.main().windowTitle(), title);
    EXPECT_EQ(u.Button1->x(), 539);
    EXPECT_EQ(h.main().height(), 496);
    EXPECT_FALSE(h.monitor().isVisible());
}

// The order can only be seen while start-up is running, so a timer samples the window during the
// show and the result is checked afterwards.
TEST(MainWindowFirstShow, BannerThenMonitorThenDebugModeOffLine)
{
    AppHarness h;
    h.settings.setValue("Setup", "BannerAddress", "www.example.org");
    h.create();
    // Three states: -1 while the monitor has not been seen, 0 when it was open without the banner
    // in the terminal, 1 when the banner was already there. Only the first tick that sees the
    // monitor writes it, so text that arrives later cannot turn a 0 into a 1.
    int bannerSeenWhenMonitorOpened = -1;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (h.monitor().isVisible() && bannerSeenWhenMonitorOpened < 0)
            bannerSeenWhenMonitorOpened =
                test::TerminalText(h.main().ComTerminal1()).find("---== www.example.org ==---") != std::string::npos;
    });
    // The probe has to run before the show starts, since the monitor opens and closes again within
    // the next call.
    probe.start(1);
    ASSERT_TRUE(h.showAndReturnToTerminal());
    EXPECT_EQ(bannerSeenWhenMonitorOpened, 1);
    EXPECT_TRUE(h.device->isOpen());
    // The terminal is cleared when the monitor closes, then shows the rate.
    EXPECT_EQ(test::TerminalText(h.main().ComTerminal1()), "Debug-Mode off. Terminal @57600");
}

// The code sets the device's speed and the displayed rate separately: the port really opens at
// 14400 while the terminal line falls back to 0. The stored code 8 must survive unchanged in
// SavedBaudRate.
TEST(MainWindowFirstShow, UnlistedBaudCodeShowsRateZero)
{
    AppHarness h;
    h.settings.setValue("Setup", "ComPort1.BaudRate", "8");  // 14400 baud: not among the named rates
    h.create();
    ASSERT_TRUE(h.showAndReturnToTerminal());
    EXPECT_EQ(h.device->baudRate, 14400);
    EXPECT_EQ(test::TerminalText(h.main().ComTerminal1()), "Debug-Mode off. Terminal @0");
    EXPECT_EQ(h.main().SavedBaudRate, 8);
}

// One failing device is reported in two ways during the same start-up: the window's own attempt
// writes a line to the terminal, the monitor's attempt raises a message box.
TEST(MainWindowFirstShow, OpenFailureShowsTheLightRedLineAndStartUpGoesOn)
{
    AppHarness h;
    h.create();
    // Set before the show, because the port is opened during start-up and not in create().
    h.device->failOpen = true;
    // The monitor cannot open either: the port's error goes to the exception display.
    h.main().show();
    // Both conditions are needed: the start-up steps must be through, and the monitor's error must
    // have reached the dialogs.
    ASSERT_TRUE(AppHarness::waitFor([&] { return h.main().FirstPaintPending == 0 && !h.dialogs.boxes.empty(); }));
    const std::string text = test::TerminalText(h.main().ComTerminal1());
    // The terminal holds single-byte text, in which F6 is the o umlaut. The literal is split after
    // the escape because the two letters f that follow are hex digits and would be read as part of
    // it.
    EXPECT_NE(text.find("FEHLER: Konnte COM-Port nicht \xF6" "ffnen !"), std::string::npos);
    EXPECT_NE(text.find("---== "), std::string::npos);
    EXPECT_TRUE(test::TerminalHasColour(h.main().ComTerminal1(), "FEHLER", AlertColour));
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_NE(h.dialogs.boxes[0].text.find("Unable to open com port"), std::string::npos);
    EXPECT_FALSE(h.monitor().isVisible());
    EXPECT_TRUE(h.main().isVisible());
}

// Both values are sampled by a timer while the monitor is visible, since the port is closed again
// by the time the show returns.
TEST(MainWindowFirstShow, CloseComportSettingKeepsThePortClosedUntilTheMonitorOpens)
{
    AppHarness h;
    h.settings.setValue("Setup", "CBCloseComport.Checked", "1");
    h.create();
    bool openWhileMonitorShown = false;
    int opensBeforeMonitor = -1;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (h.monitor().isVisible()) {
            // Overwritten on each tick, so it tells the state when the monitor was last seen,
            // whereas the open count below is kept from the first sighting.
            openWhileMonitorShown = h.device->isOpen();
            if (opensBeforeMonitor < 0)
                opensBeforeMonitor = h.device->openCount;
        }
    });
    probe.start(1);
    ASSERT_TRUE(h.showAndReturnToTerminal());
    EXPECT_TRUE(openWhileMonitorShown);
    EXPECT_EQ(opensBeforeMonitor, 1);  // only the monitor's connect opened it
    // Leaving the monitor with the setting checked closes the port again.
    EXPECT_FALSE(h.device->isOpen());
}

TEST(MainWindowPortSelector, ShowsTheOpenPortWhateverTheStoredIndexNames)
{
    // Index 0 names another port, 3 and 7 lie beyond the list, -1 names none: the selector shows the
    // open port in every case, and the stored index is kept as it was.
    for (const int tag : {0, 1, 3, 7, -1}) {
        AppHarness h;
        h.settings.setValue("Setup", "ComComboBox1.Tag", std::to_string(tag));
        h.settings.setValue("Setup", "ComPort1.Port", "/dev/ttyB");
        h.create();
        // The list is replaced after create() and before the show, so the ports of the machine
        // that runs the test play no part. The open port stands at index 1, so only the tag 1
        // agrees with it.
        h.main().ui().ComComboBox1->setPorts({"/dev/ttyA", "/dev/ttyB", "/dev/ttyC"}, "/dev/ttyB");
        ASSERT_TRUE(h.showAndReturnToTerminal());
        EXPECT_EQ(h.main().ui().ComComboBox1->currentText(), QStringLiteral("/dev/ttyB")) << tag;
        EXPECT_EQ(h.device->openedName, "/dev/ttyB") << "the port keeps its stored name";
        // The tag carries the stored index and is separate from the selected entry. With the tag
        // 7, for example, the selector shows the entry at index 1 and the tag still reads 7.
        EXPECT_EQ(h.main().ui().ComComboBox1->tag(), tag);
    }
}

TEST(MainWindowPortSelector, ChoosingAnotherPortReopensItAndStoresTheIndex)
{
    AppHarness h;
    h.settings.setValue("Setup", "ComPort1.Port", "/dev/ttyA");
    h.create();
    h.main().ui().ComComboBox1->setPorts({"/dev/ttyA", "/dev/ttyB"}, "/dev/ttyA");
    ASSERT_TRUE(h.showAndReturnToTerminal());
    ASSERT_TRUE(h.device->isOpen());
    // The handler is called directly with the new index, 1 for /dev/ttyB, instead of through the
    // combo box.
    h.main().ComComboBox1Change(1);
    EXPECT_TRUE(h.device->isOpen());
    EXPECT_EQ(h.device->openedName, "/dev/ttyB");
    // One opening at start-up and one for the new port. The monitor shown in between used the port
    // that was already open and added none.
    EXPECT_EQ(h.device->openCount, 2);
    EXPECT_EQ(h.main().ui().ComComboBox1->tag(), 1);

    // The port's name and index are looked up in the settings after the window has closed, which
    // writes them.
    h.main().close();
    EXPECT_EQ(h.settings.value("Setup", "ComComboBox1.Tag"), "1");
    EXPECT_EQ(h.settings.value("Setup", "ComPort1.Port"), "/dev/ttyB");
}

TEST(MainWindowPortSelector, ShowsTheStoredNameWhenTheSystemDoesNotListIt)
{
    ComComboBox box;
    box.setPorts({"/dev/ttyS0"}, "/dev/pts/7");
    // The listed port plus the stored one. Without the added entry the selector could not show the
    // port that the settings name.
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.currentText(), QStringLiteral("/dev/pts/7"));
}

// The lamp follows the port's state, so port and lamp are checked together after each click.
TEST(MainWindowLamp, ClickTogglesThePortAndDoesNothingWhileTheTerminalIsDetached)
{
    AppHarness h;
    h.create();
    ASSERT_TRUE(h.showAndReturnToTerminal());
    ASSERT_TRUE(h.device->isOpen());
    EXPECT_TRUE(h.main().ui().ComLed1->isLit());
    h.main().ComLed1Click();
    EXPECT_FALSE(h.device->isOpen());
    EXPECT_FALSE(h.main().ui().ComLed1->isLit());
    h.main().ComLed1Click();
    EXPECT_TRUE(h.device->isOpen());
    EXPECT_TRUE(h.main().ui().ComLed1->isLit());

    // The port is open at this point, so a click that still toggled would close it and the last
    // check would fail.
    h.main().ComPort1().detach(&h.main().ComTerminal1());
    h.main().ComLed1Click();
    EXPECT_TRUE(h.device->isOpen());
}

// The device goes away without any click or close call, and the lamp must follow that as well.
TEST(MainWindowLamp, APulledDeviceLeavesTheProgramRunningWithTheLampDark)
{
    AppHarness h;
    h.create();
    ASSERT_TRUE(h.showAndReturnToTerminal());
    h.device->pull();
    EXPECT_FALSE(h.device->isOpen());
    EXPECT_FALSE(h.main().ui().ComLed1->isLit());
    EXPECT_TRUE(h.main().isVisible());
}

TEST(MainWindowMonitor, ExitClosesTheMainWindowAndSavesTheSettings)
{
    AppHarness h;
    h.create();
    // Start-up shows the monitor by itself, so the click on its exit button has to come from a
    // timer that is already running. The main window is the timer's parent and deletes it.
    auto* watcher = new QTimer(&h.main());
    QObject::connect(watcher, &QTimer::timeout, [&] {
        if (h.monitor().isVisible()) {
            h.monitor().BitBtn5->click();
            // Stopped after the first click, so that the button is not pressed again.
            watcher->stop();
        }
    });
    watcher->start(5);
    h.main().show();
    // The window must be hidden and its start-up steps finished, because the exit is chosen in the
    // middle of them.
    ASSERT_TRUE(AppHarness::waitFor([&] { return h.main().FirstPaintPending == 0 && !h.main().isVisible(); }));
    EXPECT_FALSE(h.device->isOpen());
    // The test stored neither value, so both are defaults that closing wrote to the settings.
    EXPECT_EQ(h.settings.value("Setup", "ComPort1.Port"), "COM1");
    EXPECT_EQ(h.settings.value("Setup", "CBVerify.Checked"), "1");
}

TEST(MainWindowMonitor, DebugButtonOpensTheMonitorAgain)
{
    AppHarness h;
    h.create();
    ASSERT_TRUE(h.showAndReturnToTerminal());
    bool shown = false;
    // The timer is set before the click because shown is checked straight after it: the click
    // returns only once the monitor has closed, and this callback is what closes it.
    QTimer::singleShot(20, [&] {
        shown = h.monitor().isVisible();
        h.monitor().BitBtn4->click();
    });
    h.main().ui().BDebug->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(h.main().isVisible());
}

// One stored value is valid, one is out of range and the port's values are absent. The value 99 is
// replaced by the default 5 and not cut down to the nearest limit.
TEST(MainWindowSettings, DefaultsAndStoredValuesReachTheControls)
{
    AppHarness h;
    h.settings.setValue("Setup", "CBVerify.Checked", "0");
    h.settings.setValue("Setup", "SECheckDaysForUpdate.Value", "99");  // out of range: default
    h.create();
    EXPECT_FALSE(h.main().ui().CBVerify->isChecked());
    EXPECT_EQ(h.main().ui().SECheckDaysForUpdate->value(), 5);
    EXPECT_EQ(h.main().ComPort1().portName(), "COM1");
    EXPECT_EQ(h.main().ComPort1().baudCode(), 12);
}

TEST(WindowPlacement, AWindowLiesOnAScreenWhenItsTopBandShowsThereWhateverTheSignOfItsCoordinates)
{
    // A screen left of the primary one and one above it have negative coordinates.
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(-1280, 0, 1280, 1024), QRect(0, -900, 1600, 900)};
    // The size of the main window after its first show.
    const QSize size(858, 496);
    // The window is 858 by 496. At x = 1920 - 120 = 1800 it shows 120 columns on the primary
    // screen and passes, at 1840 it shows 80 and fails. At y = 1020 it shows 60 rows and passes,
    // at 1040 it shows 40 and fails. In the row at 1700, -20 the x matters: the upper screen ends
    // at column 1599, so no screen holds the window's top edge.
    const struct {
        QPoint at;
        bool lies;
    } cases[] = {
        {{100, 100}, true},     {{-1000, 100}, true},  // on the primary screen, on the left one
        {{-1250, 100}, true},   {{300, -800}, true},   // across two screens, on the one above
        {{-1280 - 900, 0}, false},                     // left of every screen
        {{1920 - 120, 100}, true}, {{1920 - 80, 100}, false}, // 120 or only 80 pixels wide on a screen
        {{100, 1080 - 60}, true},  {{100, 1080 - 40}, false}, // 60 or only 40 pixels high
        {{1700, -20}, false},   // its top edge above the screen: the title bar cannot be reached
        {{-50000, -50000}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LiesOnScreens(QRect(c.at, size), screens), c.lies) << c.at.x() << "," << c.at.y();
    // A window smaller than the least visible part needs to show whole.
    EXPECT_TRUE(LiesOnScreens(QRect(1920 - 60, 0, 60, 30), screens));
    // Moved one pixel to the right, the window shows only 59 of its 60 columns and no longer
    // counts, although the same 30 rows are visible.
    EXPECT_FALSE(LiesOnScreens(QRect(1920 - 59, 0, 60, 30), screens));
}

TEST(MainWindowSettings, TheStoredPositionIsUsedWhenTheWindowLiesOnAScreenThere)
{
    // The positions are built from the real screen's free area, so the cases hold for whatever
    // screen size the test platform has.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        // Without a value neither coordinate is written to the settings, which is a different case
        // from a stored position that cannot be used.
        std::optional<QPoint> stored;
        bool used; // else centred
    } cases[] = {
        {"none stored", std::nullopt, false},
        {"on the screen", area.topLeft() + QPoint(30, 40), true},
        {"partly left of the screen", area.topLeft() + QPoint(-40, 10), true},
        {"far left of every screen", QPoint(-50000, area.top()), false},
        {"title bar above the screen", area.topLeft() + QPoint(10, -20), false},
        {"only a sliver on the screen", QPoint(area.right() - 40, area.top()), false},
    };
    for (const auto& c : cases) {
        AppHarness h;
        if (c.stored) {
            h.settings.setValue("Setup", "FMain.Left", std::to_string(c.stored->x()));
            h.settings.setValue("Setup", "FMain.Top", std::to_string(c.stored->y()));
        }
        h.create();
        // Placed before the first show (the test platform nudges shown windows off its left edge).
        const QPoint centred = area.center() - QPoint(h.main().width() / 2, h.main().height() / 2);
        // A position that cannot be used is dropped as a whole and the window is centred. It is
        // not pushed back to the nearest edge.
        EXPECT_EQ(h.main().pos(), c.used ? *c.stored : centred) << c.what;
        ASSERT_TRUE(h.showAndReturnToTerminal()) << c.what;
        EXPECT_FALSE(h.main().isMinimized()) << c.what;
    }
}

// The first part shows what closing a minimised window stores, the second what a new window makes
// of such settings.
TEST(MainWindowSettings, AWindowClosedMinimisedStartsMinimised)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint at = area.topLeft() + QPoint(-30, 20);
    AppHarness first;
    first.create();
    ASSERT_TRUE(first.showAndReturnToTerminal());
    // Moved before it is minimised: the stored Left must be this position of the normal window.
    first.main().move(at);
    first.main().showMinimized();
    first.main().close();
    EXPECT_EQ(first.settings.value("Setup", "FMain.Minimized"), "1");
    EXPECT_EQ(first.settings.value("Setup", "FMain.Left"), std::to_string(at.x()));

    // The row without the flag shows that it alone decides the minimised start, since the position
    // is the same in both.
    for (const bool minimised : {true, false}) {
        AppHarness h;
        h.settings.setValue("Setup", "FMain.Left", std::to_string(at.x()));
        h.settings.setValue("Setup", "FMain.Top", std::to_string(at.y()));
        h.settings.setValue("Setup", "FMain.Minimized", minimised ? "1" : "0");
        h.create();
        EXPECT_EQ(h.main().pos(), at) << minimised;
        ASSERT_TRUE(h.showAndReturnToTerminal()) << minimised;
        EXPECT_EQ(h.main().isMinimized(), minimised);
        // The first show has run all the same.
        EXPECT_EQ(h.main().windowTitle().left(16), QStringLiteral("Rotorquadra-Tool")) << minimised;
    }
}

TEST(MainWindowIsp, Button1RunsTheProgrammerFromTheProgramFolderAndShowsItsOutput)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("rq-isp-" + std::to_string(::getpid()));
    fs::create_directories(dir / "MEGA644");
    {
        std::ofstream s(dir / "avrdude");
        s << "#!/bin/sh\nprintf 'avrdude: flashing %s\\n' \"$7\" >&2\nexit 0\n";
    }
    // Without the execute permission the script could not be started.
    fs::permissions(dir / "avrdude", fs::perms::owner_all);
    // The unnamed stream closes the file at the end of the statement, so it is complete before the
    // programmer runs. The line is the Intel HEX end-of-file record, which makes a valid file
    // without data.
    std::ofstream(dir / "MEGA644" / "boot.hex") << ":00000001FF\n";

    // After the run Button1 shows its own identity's caption again.
    const struct {
        Identity identity;
        const char* caption;
    } rows[] = {{Identity::Multicopter, "FLASH Bootloader (ISP)..."}, {Identity::Plc, "Laden && Prog"}};
    for (const auto& r : rows) {
        AppHarness h(r.identity);
        h.ctx.programFolder = dir.string();
        h.create();
        ASSERT_TRUE(h.showAndReturnToTerminal());
        // Queued before the click, because the click is what asks for the file.
        h.dialogs.files.push_back((dir / "MEGA644" / "boot.hex").string());
        h.main().ui().Button1->click();
        // The programmer is a separate process, so its output and the reopening of the port arrive
        // some time after the click and have to be waited for.
        EXPECT_TRUE(AppHarness::waitFor(
            [&] { return test::TerminalText(h.main().ComTerminal1()).find("avrdude: flashing") != std::string::npos; }));
        EXPECT_TRUE(AppHarness::waitFor([&] { return h.main().ComPort1().isOpen(); }));  // reopened after the run
        EXPECT_EQ(h.main().ui().Button1->text(), QString::fromLatin1(r.caption)) << r.caption;
    }
    fs::remove_all(dir);
}

// While the programmer runs it has the port: nothing of the main window opens or uses it, by the mouse
// or by the handlers behind the controls; after the stop everything works again.
TEST(MainWindowIsp, NothingOpensThePortWhileTheProgrammerRuns)
{
    AppHarness h;
    test::RunningProgrammer programmer(h);
    h.create();
    ASSERT_TRUE(h.showAndReturnToTerminal());
    TFMain& m = h.main();
    Ui::FMain& u = m.ui();
    const std::string firmware = (programmer.folder() / "MEGA644" / "gyro.hex").string();
    test::WriteFile(firmware, ":00000001FF\n");
    m.OpenDialog2_FileName = firmware;
    // Each way in is tried twice: the mouse meets the state of the control, while the direct call
    // skips the control and so meets only the handler's own check.
    std::vector<test::RunningProgrammer::Action> actions = {
        {"Update Software (seriell)... by the mouse", [&] { test::clickUnderMouse(u.Button2); }},
        {"the update's handler", [&] { m.BFirmwareupdateClick(); }},
        {"EEPROM reset by the mouse", [&] { test::clickUnderMouse(u.BReset); }},
        {"EEPROM reset's handler", [&] { m.ReinitEeprom(); }},
    };
    for (test::RunningProgrammer::Action& a : programmer.sharedActions(firmware))
        actions.push_back(std::move(a));
    ASSERT_TRUE(programmer.runWhile([&] {
        // Button1 is the way to stop the run, so it must stay enabled and is left out of the
        // controls handed to the check below.
        EXPECT_EQ(u.Button1->text(), QStringLiteral("! STOP !"));
        EXPECT_TRUE(u.Button1->isEnabled());
        programmer.expectEachLeavesThePortAlone({u.Button2, u.BDebug, u.BReset, u.ComLed1}, actions);
    }));
    EXPECT_TRUE(h.device->isOpen());  // the stop opened it again
    EXPECT_EQ(u.Button1->text(), QStringLiteral("FLASH Bootloader (ISP)..."));
    for (QWidget* w : {static_cast<QWidget*>(u.Button2), static_cast<QWidget*>(u.BDebug),
                       static_cast<QWidget*>(u.BReset), static_cast<QWidget*>(u.ComLed1)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // The port was just seen open, so this click must close it, which shows that the lamp works
    // again after the run.
    test::clickUnderMouse(u.ComLed1);
    EXPECT_FALSE(h.device->isOpen());
}

TEST(MainWindowReflash, ARefusedBootFileStartsNothingRetriesNothingAndLeavesTheMonitorAsItWas)
{
    test::TempFolder folder;
    // Both files have the same name and content and differ only in the folder, so a refusal can
    // only come from the path.
    const std::string good = (folder.path() / "MEGA644" / "fw.hex").string();
    const std::string boot = (folder.path() / "Boot" / "MEGA644" / "fw.hex").string();
    test::WriteFile(good, ":00000001FF\n");
    test::WriteFile(boot, ":00000001FF\n");
    const struct {
        const char* how;
        std::function<void(TFMain&)> pick;
    } rows[] = {
        {"a re-flash tick meets it",
         [&](TFMain& m) {
             m.OpenDialog2_FileName = boot;
             m.Timer1Timer();
             m.Timer1Timer();  // the next tick finds nothing to do
         }},
        {"picked among the recent files", [&](TFMain& m) { m.MRUManager1Click(boot); }},
    };
    for (const auto& r : rows) {
        AppHarness h;
        h.create();
        ASSERT_TRUE(h.showAndReturnToTerminal());
        test::FakeMonitor monitor;
        // The monitor is shown and polling, the state in which a transfer would have to interrupt
        // it. Any such step would appear in events.
        monitor.shown = monitor.polling = true;
        h.main().setMonitorControl(&monitor);
        h.main().OpenDialog2_FileName = good;
        // Everything is set up for a re-flash, so that nothing but the refusal of the boot file
        // can hold it back.
        h.main().FirmwareFileAge = 0;  // differs from the file's time: a tick would re-flash
        h.main().AutoReflashArmed = 1;
        h.main().Timer1->start();

        r.pick(h.main());
        // In the first row this follows two ticks: the refusal disarms the timer, so the second
        // tick does not bring a second box.
        EXPECT_EQ(h.dialogs.boxes.size(), 1u) << r.how;
        EXPECT_FALSE(h.main().Timer1->isActive()) << r.how;
        EXPECT_EQ(h.main().AutoReflashArmed, 0) << r.how;
        EXPECT_TRUE(monitor.events.empty()) << r.how;
        // The monitor must still be polling with its window enabled, so the refusal has to come
        // before it is prepared for a transfer.
        EXPECT_TRUE(monitor.polling && monitor.windowEnabled && !monitor.transfer) << r.how;
        EXPECT_EQ(test::TerminalText(h.main().ComTerminal1()).find("Starte Firmware-Update"), std::string::npos) << r.how;
        EXPECT_FALSE(h.main().Client().sessionOpen()) << r.how;
        // The fake monitor is declared after the harness and is destroyed before it, so the window
        // must give up the pointer first.
        h.main().setMonitorControl(nullptr);
    }
}
