// The real serial port code on a pseudo-terminal: device text in the terminal, typed keys
// to the device, the lamp, and a device that disappears.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/qt/QtSerialDevice.h"
#include "support/AppHarness.h"
#include "support/PtyPair.h"
#include "support/TerminalText.h"
#include "ui_FMain.h"

using namespace rq;
using rq::test::AppHarness;
using rq::test::PtyPair;

namespace {
// Joins a pseudo-terminal pair to the whole program, so that the tests play the device on the
// master side while the program uses the slave through its real port code. The path and the device
// factory are set before create() builds the windows. pty is declared before h and is therefore
// destroyed after it, which keeps the pair alive until the windows are gone.
struct PtyApp {
    PtyPair pty;
    AppHarness h;
    PtyApp()
    {
        h.useRealPort(pty.slavePath());
        h.create();
    }
};
}  // namespace

TEST(PtyEndToEnd, DeviceTextReachesTheTerminalAndKeysReachTheDevice)
{
    PtyApp a;
    ASSERT_TRUE(a.pty.ok());
    ASSERT_TRUE(a.h.showAndReturnToTerminal());
    ASSERT_TRUE(a.h.main().ComPort1().isOpen());
    a.pty.releaseSlave();

    a.pty.send("\n\rHello from the board");
    ASSERT_TRUE(AppHarness::waitFor([&] {
        return test::TerminalText(a.h.main().ComTerminal1()).find("Hello from the board") != std::string::npos;
    }));
    EXPECT_TRUE(test::TerminalHasColour(a.h.main().ComTerminal1(), "Hello", PlainColour));

    a.pty.receive();  // what the monitor sent while it was open and when it closed
    a.h.main().ComTerminal1().setFocus();
    QTest::keyClicks(&a.h.main().ComTerminal1(), "ab");
    QTest::keyClick(&a.h.main().ComTerminal1(), Qt::Key_Return);
    // The typed bytes may arrive over several reads, so they are collected until there are three:
    // 'a', 'b' and the CR of the Return key.
    std::string got;
    ASSERT_TRUE(AppHarness::waitFor([&] {
        got += a.pty.receive();
        return got.size() >= 3;
    }));
    EXPECT_EQ(got, "ab\r");
    // No local echo.
    EXPECT_EQ(test::TerminalText(a.h.main().ComTerminal1()).find("ab"), std::string::npos);
}

TEST(PtyEndToEnd, LampClickClosesAndReopens)
{
    PtyApp a;
    ASSERT_TRUE(a.h.showAndReturnToTerminal());
    a.h.main().ComLed1Click();
    EXPECT_FALSE(a.h.main().ComPort1().isOpen());
    EXPECT_FALSE(a.h.main().ui().ComLed1->isLit());
    a.h.main().ComLed1Click();
    EXPECT_TRUE(a.h.main().ComPort1().isOpen());
    // The test's own hold on the slave lasts through the close and reopen above. Without it the
    // master would see a hang-up while the program has the port closed.
    a.pty.releaseSlave();
    a.pty.send("after reopen");
    EXPECT_TRUE(AppHarness::waitFor([&] {
        return test::TerminalText(a.h.main().ComTerminal1()).find("after reopen") != std::string::npos;
    }));
}

TEST(PtyEndToEnd, ClosingTheDeviceSideLeavesTheProgramRunningWithTheLampDark)
{
    PtyApp a;
    ASSERT_TRUE(a.h.showAndReturnToTerminal());
    a.pty.releaseSlave();
    a.pty.closeMaster();
    // The loss is noticed while the event loop runs, so the state is polled, not checked once.
    EXPECT_TRUE(AppHarness::waitFor([&] { return !a.h.main().ComPort1().isOpen(); }));
    EXPECT_FALSE(a.h.main().ui().ComLed1->isLit());
    EXPECT_TRUE(a.h.main().isVisible());
}
