// The real program updates rq-devsim's simulated bootloader over a pseudo-terminal: from a HEX file
// (and again by itself when the file changes), an .hcx file and an .rqx file, each verified; the
// EEPROM reset; and a board that goes away in the middle of an update.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "firmware-crypto/HcxFile.h"
#include "platform/qt/QtSerialDevice.h"
#include "platform/widgets/ComTerminal.h"
#include "support/AppHarness.h"
#include "support/BootFakes.h"
#include "support/DevsimProcess.h"
#include "support/FirmwareFixtures.h"
#include "support/TerminalText.h"
#include "monitor/UDebug.h"
#include "platform/widgets/LedMatrixLine.h"
#include "ui_FDebug.h"
#include "ui_FMain.h"

using namespace rq;
using rq::test::AppHarness;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector rather than an error, so a dump that is not
// there yet simply fails the size checks below.
std::vector<std::uint8_t> ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Fixture for updates over a pseudo-terminal: start() joins simulator, window and fake monitor,
// update() runs one update to its end, and flashed() compares the simulator's flash dump with the
// expected bytes. The simulator is declared before the harness and so destroyed after it: the port
// keeps its other end until the window is gone.
struct FlashOverPty : ::testing::Test {
    test::TempFolder folder;
    std::unique_ptr<test::DevsimProcess> sim;
    AppHarness h;
    test::FakeMonitor monitor;
    fs::path flashDump, eepromDump;

    void start()
    {
        flashDump = folder.path() / "flash.bin";
        eepromDump = folder.path() / "eeprom.bin";
        sim = std::make_unique<test::DevsimProcess>(
            QStringList{"--free-text", "0", "--bootloader", "--flash-dump", QString::fromStdString(flashDump.string()),
                        "--eeprom-dump", QString::fromStdString(eepromDump.string())});
        ASSERT_TRUE(sim->ok());
        h.useRealPort(sim->path());
        h.create();
        h.main().setMonitorControl(&monitor);
        ASSERT_TRUE(h.showAndReturnToTerminal());
        ASSERT_TRUE(h.main().ComPort1().isOpen());
        monitor.shown = true;
    }
    void TearDown() override
    {
        // The monitor is declared after h and so destroyed before it; the window must drop its
        // pointer first. The check covers a start() that ended before the window was created.
        if (h.windows)
            h.main().setMonitorControl(nullptr);
    }
    std::string terminal() { return test::TerminalText(h.main().ComTerminal1()); }

    // Picks the file in the dialog and runs the update; the click returns when it has ended.
    void update(const fs::path& file)
    {
        h.dialogs.files.push_back(file.string());
        // Cleared before the click, so that flashed() finds it true only if the update itself
        // switched polling on again.
        monitor.polling = false;
        h.main().ui().Button2->click();
    }
    // The board's flash starts with bytes (and the program saw a verified update end).
    ::testing::AssertionResult flashed(const std::vector<std::uint8_t>& bytes)
    {
        const std::string t = terminal();
        if (t.find("Verifying data") == std::string::npos || t.find("Reset...") == std::string::npos)
            return ::testing::AssertionFailure() << t;
        if (t.find("Verifying data.OK") == std::string::npos && t.find("Verifying data..OK") == std::string::npos)
            return ::testing::AssertionFailure() << "verify did not end with OK:\n" << t;
        const auto flash = ReadBytes(flashDump);
        // The size test comes first, so std::equal cannot read past a short dump. Only the
        // beginning is compared, as the dump may be longer than the program.
        if (flash.size() < bytes.size() || !std::equal(bytes.begin(), bytes.end(), flash.begin()))
            return ::testing::AssertionFailure() << "flash differs from the file";
        if (monitor.transfer || !monitor.polling || !h.main().ui().Button2->isEnabled())
            return ::testing::AssertionFailure() << "window or monitor not restored";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(FlashOverPty, HexFileAndTheAutomaticReflash)
{
    start();
    const auto data = test::PatternBytes(1500, 31);
    // Only the folder names a controller, the file name does not; the terminal must still report
    // "Controller: MEGA644".
    const fs::path file = folder.path() / "MEGA644" / "fw.hex";
    test::WriteFile(file, test::MakeHex(data));
    // Switched on before the update, whose end must then leave Timer1 active for the re-flash
    // below.
    h.main().AutoUpdate1Item()->trigger();
    update(file);
    EXPECT_TRUE(flashed(data));
    EXPECT_NE(terminal().find("Controller: MEGA644"), std::string::npos);
    ASSERT_TRUE(h.main().Timer1->isActive());

    // A new build of the file: the program re-flashes by itself.
    const auto next = test::PatternBytes(1500, 32);
    test::WriteFile(file, test::MakeHex(next));
    // Both writes can fall within one tick of the file system's clock; moving the time stamp five
    // seconds ahead makes the second build differ from the first in any case.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    // Matching bytes alone are not enough: they can be in the dump while the verify still runs.
    // Waiting for the session to close as well lets flashed() find the OK and the restored window.
    ASSERT_TRUE(AppHarness::waitFor(
        [&] {
            const auto flash = ReadBytes(flashDump);
            return flash.size() >= next.size() && std::equal(next.begin(), next.end(), flash.begin()) &&
                   !h.main().Client().sessionOpen();
        },
        15000));
    EXPECT_TRUE(flashed(next));
    // Still one request after two updates: the re-flash took the path from the first one without
    // asking.
    EXPECT_EQ(h.dialogs.fileRequests.size(), 1u);
}

TEST_F(FlashOverPty, EncryptedHcxFile)
{
    start();
    const auto data = test::PatternBytes(900, 41);
    const fs::path file = folder.path() / "MEGA644" / "fw.hcx";
    // The comparison below uses the bytes from before the encoding, so it holds only if the
    // program has decoded the file correctly.
    test::WriteFile(file, EncodeHcxText(test::MakeHex(data), HcxKeys{}));
    update(file);
    EXPECT_TRUE(flashed(data));
}

TEST_F(FlashOverPty, RqxRecordFile)
{
    start();
    std::string text;
    // MakeRqx returns the expected flash contents and puts the text of the file into its second
    // argument.
    const auto bytes = test::MakeRqx({60, 250, 7, 300}, text);
    const fs::path file = folder.path() / "MEGA644" / "fw.rqx";
    test::WriteFile(file, text);
    update(file);
    EXPECT_TRUE(flashed(bytes));
    EXPECT_EQ(h.main().Firmware().ProgramSize, bytes.size());
}

TEST_F(FlashOverPty, EepromReset)
{
    start();
    // Queued before the click, because the question is asked and answered while click() is still
    // running.
    h.dialogs.answers = {MsgAnswer::Yes};
    h.main().ui().BReset->click();
    const auto eeprom = ReadBytes(eepromDump);
    ASSERT_GE(eeprom.size(), 5u);
    // The fifth byte tells the reset from a plain erase, which would leave 0xFF there too.
    EXPECT_EQ(std::vector<std::uint8_t>(eeprom.begin(), eeprom.begin() + 5),
              (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
    EXPECT_NE(terminal().find("EEPROM init. vorbereiten..."), std::string::npos);
    EXPECT_TRUE(h.main().ui().BReset->isEnabled());
}

// The board's end of the link goes away at 12 % of the transfer (a pulled adapter): the write error
// once, the update's "ERROR", its closing steps, and the lamp dark.
TEST_F(FlashOverPty, DeviceLostDuringTheTransfer)
{
    start();
    const auto data = test::PatternBytes(25 * 256, 51);
    const fs::path file = folder.path() / "MEGA644" / "fw.hex";
    test::WriteFile(file, test::MakeHex(data));

    // Paused as the block at 12 % goes out, then ended once the program waits for an answer that nothing
    // will send.
    bool paused = false, killed = false;
    monitor.onLine = [&](int index, std::string_view text) {
        if (index == 3 && text == "Progress:   8%" && !paused) {
            sim->pause();
            paused = true;
        }
    };
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (paused && !killed && h.main().Boot().BootRxBuffer[0] == 0 && h.main().ComPort1().bytesWaiting() == 0) {
            sim->kill();
            killed = true;
        }
    });
    probe.start(20);
    update(file);
    probe.stop();

    ASSERT_TRUE(killed);
    EXPECT_TRUE(test::PortDisabledBoxOnce(h.dialogs));
    const std::string t = terminal();
    const auto failed = t.find("Transmitting data... 12%..ERROR");
    EXPECT_NE(failed, std::string::npos) << t;
    EXPECT_NE(t.find("\nReset...", failed), std::string::npos) << t;
    EXPECT_EQ(t.find("Transmitting data........"), std::string::npos) << t;
    EXPECT_FALSE(h.main().ComPort1().isOpen());
    EXPECT_FALSE(h.main().ui().ComLed1->isLit());
    EXPECT_TRUE(h.main().ui().Button2->isEnabled());
    EXPECT_FALSE(monitor.transfer);
    EXPECT_FALSE(h.main().Client().sessionOpen());
}

}  // namespace

// The real monitor: an update started while it is shown suspends its poll, writes the status words
// into its display, and the monitor picks the link up again afterwards.
TEST(FlashWithMonitor, TheMonitorResumesAfterAnUpdate)
{
    test::TempFolder folder;
    const fs::path flashDump = folder.path() / "flash.bin";
    test::DevsimProcess sim({"--free-text", "0", "--bootloader", "--flash-dump", QString::fromStdString(flashDump.string())});
    ASSERT_TRUE(sim.ok());
    AppHarness h;
    h.useRealPort(sim.path());
    h.create();
    const auto data = test::PatternBytes(1200, 7);
    const fs::path file = folder.path() / "MEGA644" / "fw.hex";
    test::WriteFile(file, test::MakeHex(data));

    // Filled in while the monitor is shown and checked after runWithMonitor() has returned, so a
    // failed step does not cut the run short.
    bool connectedBefore = false, flashedOk = false, pollSuspendedDuring = false, resumed = false;
    std::string statusAfter;
    ASSERT_TRUE(h.runWithMonitor([&] {
        // The link must be up before the update starts; otherwise there would be no running poll
        // to suspend and resume.
        connectedBefore = AppHarness::waitFor([&] { return h.monitor().poll().CBDebugOut; }, 10000);
        // The update runs inside the click call below, so its middle state can only be seen from a
        // timer that fires while that call handles events. One sample with both the session open
        // and the transfer active is enough.
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (h.main().Client().sessionOpen() && h.monitor().transferActive())
                pollSuspendedDuring = true;
        });
        probe.start(20);
        h.dialogs.files.push_back(file.string());
        h.main().BFirmwareupdateClick();
        probe.stop();
        const auto flash = ReadBytes(flashDump);
        flashedOk = flash.size() >= data.size() && std::equal(data.begin(), data.end(), flash.begin());
        // Read directly after the update returns, before the poll has had time to overwrite the
        // status words with the board's own "Taste:" line.
        statusAfter = h.monitor().ui().LCD_Zeile3->text();
        // After 500 ms the poll runs again and the board's display lines come back.
        resumed = AppHarness::waitFor(
            [&] {
                return h.monitor().pollRunning() && !h.monitor().transferActive() &&
                       h.monitor().ui().LCD_Zeile3->text().rfind("Taste:", 0) == 0;
            },
            10000);
    }, 90000));
    EXPECT_TRUE(connectedBefore);
    EXPECT_TRUE(pollSuspendedDuring);
    EXPECT_TRUE(flashedOk);
    // rfind with position 0 matches only at the start of the text, so npos means the line does not
    // begin with "Taste:".
    EXPECT_EQ(statusAfter.rfind("Taste:", 0), std::string::npos) << statusAfter;
    EXPECT_TRUE(resumed);
}
