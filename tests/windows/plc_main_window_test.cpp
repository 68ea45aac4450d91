// The main window in the PLC identity: its first show beside the multicopter's, the settings panel, the
// reset and address change, and the program transfer into the simulated Voltrino on the virtual clock.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>

#include "devsim/BootloaderSim.h"
#include "devsim/VirtualBoard.h"
#include "main/PlcProgramFile.h"
#include "platform/fake/VirtualClock.h"
#include "platform/qt/TextCodec.h"
#include "platform/widgets/ComTerminal.h"
#include "support/AppHarness.h"
#include "support/BootFakes.h"
#include "support/ClickThrough.h"
#include "support/FirmwareFixtures.h"
#include "support/RunningProgrammer.h"
#include "support/TerminalText.h"
#include "ui_FMain.h"

using namespace rq;
using rq::devsim::BootloaderConfig;
using rq::devsim::BootloaderSim;
using rq::devsim::VirtualBoard;
using rq::test::AppHarness;
namespace fs = std::filesystem;

namespace {

// Drives the real main window through its widgets and handlers and checks what the user sees, what
// the fake port received and what the simulated bootloader holds afterwards. The first tests start
// a bare harness per identity. The fixture tests attach a simulated board and a fake monitor to
// the harness, so a click runs a whole transfer on the virtual clock before it returns. Settings
// go in before the window is created, since the window is expected to start with them. Dialog
// answers are queued before the click that asks for them, and the recorded requests and message
// boxes are checked after it.
std::string Geometry(const QWidget* w)
{
    return std::to_string(w->x()) + "," + std::to_string(w->y()) + " " + std::to_string(w->width()) + "x" +
           std::to_string(w->height());
}

// What the first show leaves, in both identities.
struct FirstShow {
    // The order of these fields matters: Observe() fills the struct by position, so a new field
    // needs its value at the same place in that list.
    std::string caption, button1, button1Hint, button2, resetHint, terminal;
    bool button4, autoReload, address, monitorOpened;
    int columns, height;
    std::string rowsInView;  // "rows/rows that fit the terminal's view"
    std::string button4At, debugAt, resetAt, label6At, addressAt, button2At, button1At, checkUpdateAt;
};

// Starts a window of the given identity, lets it show itself once and returns what can be seen as
// plain values, because the harness and its widgets are gone when the function returns.
FirstShow Observe(Identity identity)
{
    AppHarness h(identity);
    // Both captions and both banner addresses are stored in either run, so the result shows which
    // of the two the identity picks, not merely which one was present.
    h.settings.setValue("Setup", "CaptionNotice", " (c) copter");
    h.settings.setValue("Setup", "PlcCaptionNotice", " (c) plc");
    h.settings.setValue("Setup", "BannerAddress", "www.copter.example");
    h.settings.setValue("Setup", "PlcBannerAddress", "www.plc.example");
    h.create();
    // Latched by a 1 ms timer while the first show runs the event loop: the monitor may open and
    // close again before showAndReturnToTerminal() returns, so a look afterwards would miss it.
    bool monitorOpened = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { monitorOpened = monitorOpened || h.monitor().isVisible(); });
    probe.start(1);
    EXPECT_TRUE(h.showAndReturnToTerminal());
    Ui::FMain& u = h.main().ui();
    // For rowsInView the second number is the smaller of the row count and viewport height divided
    // by cell height. With 25 rows and room for 24 it would read "25/24"; "25/25" means that no
    // row is cut off.
    FirstShow s{
        fromQString(h.main().windowTitle()),
        fromQString(u.Button1->text()),
        fromQString(u.Button1->toolTip()),
        fromQString(u.Button2->text()),
        fromQString(u.BReset->toolTip()),
        test::TerminalText(h.main().ComTerminal1()),
        u.Button4->isVisible(),
        u.CBAutoReload->isVisible(),
        u.SEAdresse->isVisible() && u.Label6->isVisible(),
        monitorOpened,
        h.main().ComTerminal1().columns(),
        h.main().height(),
        std::to_string(h.main().ComTerminal1().rows()) + "/" +
            std::to_string(std::min(h.main().ComTerminal1().rows(),
                                    h.main().ComTerminal1().viewport()->height() /
                                        h.main().ComTerminal1().cellSize().height())),
        Geometry(u.Button4),
        Geometry(u.BDebug),
        Geometry(u.BReset),
        Geometry(u.Label6),
        Geometry(u.SEAdresse),
        Geometry(u.Button2),
        Geometry(u.Button1),
        Geometry(u.BCheckUpdate),
    };
    return s;
}

TEST(PlcFirstShow, DiffersFromTheMulticopterWhereTheIdentityDecides)
{
    const FirstShow copter = Observe(Identity::Multicopter);
    const FirstShow plc = Observe(Identity::Plc);
    // One table for both identities. Flags and numbers are compared as text, so "0" and "1" stand
    // for hidden and shown. An item that matters to the PLC alone has "" on the copter side for
    // both the value and the wish, which makes that half of the check pass. For Label6 just the
    // first seven characters, its position, are compared and its size is left open.
    const struct {
        const char* item;
        std::string copter, plc;
        std::string wantCopter, wantPlc;
    } rows[] = {
        {"caption", copter.caption, plc.caption, "Rotorquadra-Tool V1.52 (c) copter",
         "Voltrino Downloader V1.52 (c) plc"},
        {"Button1", copter.button1, plc.button1, "FLASH Bootloader (ISP)...", "Laden && Prog"},
        {"Button1 hint", copter.button1Hint, plc.button1Hint, "Bootloader flashen...", ""},
        {"Button2", copter.button2, plc.button2, "Update Software (seriell)...", "Neuladen && Prog"},
        {"BReset hint", copter.resetHint, plc.resetHint, "EEPROM neu initalisieren...", "RESET"},
        {"Button4 shown", std::to_string(copter.button4), std::to_string(plc.button4), "0", "1"},
        {"CBAutoReload shown", std::to_string(copter.autoReload), std::to_string(plc.autoReload), "0", "1"},
        {"Adr.: shown", std::to_string(copter.address), std::to_string(plc.address), "0", "1"},
        {"monitor opened", std::to_string(copter.monitorOpened), std::to_string(plc.monitorOpened), "1", "0"},
        {"columns", std::to_string(copter.columns), std::to_string(plc.columns), "96", "90"},
        {"height", std::to_string(copter.height), std::to_string(plc.height), "496", "521"},
        {"rows in view", "", plc.rowsInView, "", "25/25"},
        {"terminal", copter.terminal, plc.terminal, "Debug-Mode off. Terminal @57600",
         "---== www.plc.example ==---\nBitte Datei w\xE4hlen..."},
        // The layout places of the PLC identity's lower row.
        {"Button4", "", plc.button4At, "", "-4,490 122x24"},
        {"BDebug", "", plc.debugAt, "", "124,490 95x24"},
        {"BReset", "", plc.resetAt, "", "217,490 32x24"},
        {"Label6", "", plc.label6At.substr(0, 7), "", "265,494"},
        {"SEAdresse", "", plc.addressAt, "", "303,491 50x24"},
        {"Button2", "", plc.button2At, "", "357,490 129x25"},
        {"BCheckUpdate", "", plc.checkUpdateAt, "", "473,460 32x24"},
        {"Button1", "", plc.button1At, "", "509,460 129x25"},
    };
    // The item's name goes into the failure message, since the loop reports the same source line
    // for all rows.
    for (const auto& r : rows) {
        EXPECT_EQ(r.copter, r.wantCopter) << r.item;
        EXPECT_EQ(r.plc, r.wantPlc) << r.item;
    }
}

TEST(PlcFirstShow, SecondPaintChangesNothingAndThePanelIsItsOwn)
{
    AppHarness h(Identity::Plc);
    h.create();
    ASSERT_TRUE(h.showAndReturnToTerminal());
    Ui::FMain& u = h.main().ui();
    EXPECT_TRUE(h.device->isOpen());
    EXPECT_EQ(h.main().ComTerminal1().rows(), 25);
    EXPECT_FALSE(u.PConfig->isVisible());
    EXPECT_FALSE(u.PTerm->isAncestorOf(u.PConfig)); // hiding the terminal panel must not hide the settings
    EXPECT_EQ(Geometry(u.PConfig), "0,0 500x492");
    EXPECT_EQ(u.PageControl1->currentWidget(), u.TS_SPS);
    EXPECT_EQ(u.PageControl1->tabText(0), QStringLiteral("Voltrino-Einstellungen"));
    EXPECT_EQ(u.PageControl1->tabText(1), QStringLiteral("Programm-Einstellungen"));
    // A find result of 0 means that the title begins with this text; what follows the dash is left
    // open.
    EXPECT_EQ(h.main().windowTitle().toStdString().find("Voltrino Downloader V1.52 - "), 0u);

    // Taken before the second paint, so the banner being printed again, or the terminal being
    // cleared, would show as a difference.
    const std::string text = test::TerminalText(h.main().ComTerminal1());
    // Two ways to a second paint: the handler called directly, and a real hide and show of the
    // window.
    h.main().FormPaint();
    h.main().hide();
    h.main().show();
    // The condition is never true, so this runs the event loop for the full 50 ms and gives
    // anything the repaint has queued time to happen before the checks.
    AppHarness::waitFor([] { return false; }, 50);
    EXPECT_EQ(test::TerminalText(h.main().ComTerminal1()), text);
    EXPECT_EQ(h.device->openCount, 1);
    EXPECT_EQ(Geometry(u.Button2), "357,490 129x25");
    EXPECT_FALSE(h.monitor().isVisible());
}

TEST(PlcFirstShow, RefusedPlcSettingIsShownAtOnce)
{
    AppHarness h(Identity::Plc);
    // A value the settings must refuse. The window then keeps 8192 and names the entry with its
    // rejected text in the terminal during the first show.
    h.settings.setValue("Plc", "MemorySize", "9000");
    h.create();
    ASSERT_TRUE(h.showAndReturnToTerminal());
    EXPECT_NE(test::TerminalText(h.main().ComTerminal1()).find("[Plc] MemorySize = \"9000\""), std::string::npos);
    EXPECT_EQ(h.main().Plc().PlcMemorySize, 8192u);
}

// The PLC main window against the simulated Voltrino (MEGA32 with its program memory).
struct PlcWindow : ::testing::Test {
    // Must equal the "StartAddress" text that SetUp() stores: one is what the window uses, the
    // other is where the simulated board has its program memory.
    static constexpr std::uint16_t StartAddress = 0x1234;
    // Declared before the harness, the monitor and the board, all of which are given the clock, so
    // it is destroyed after them.
    VirtualClock clock;
    AppHarness h{Identity::Plc};
    test::FakeMonitor monitor{&clock};
    std::unique_ptr<VirtualBoard> sim;
    // Not owned: the board owns the bootloader, so this pointer is valid until TearDown() resets
    // sim.
    BootloaderSim* bl = nullptr;
    test::TempFolder folder;

    // The order counts. The clock and the settings must be in place before create(), the board
    // needs the harness's device, and the fake monitor has to be set before the first show.
    void SetUp() override
    {
        h.ctx.pump = &clock;
        h.settings.setValue("Plc", "StartAddress", "0x1234");
        // The same 1,024 bytes over which expectedImage() forms its checksum, and the base of the
        // percentage the terminal prints for the used memory.
        h.settings.setValue("Plc", "MemorySize", "1024");
        prepare();
        h.create();
        sim = std::make_unique<VirtualBoard>(*h.device, clock);
        BootloaderConfig cfg;
        cfg.deviceCode = 0x72;
        // The block size of the transfer. The tests that compare program memory round the
        // program's length up to this number.
        cfg.bufferSize = 16;
        cfg.plcProgram = true;
        cfg.plcProgramStart = StartAddress;
        auto role = std::make_unique<BootloaderSim>(sim->board(), cfg);
        // Fetched before the move, after which role is empty.
        bl = role.get();
        sim->board().setBootloader(std::move(role));
        h.main().setMonitorControl(&monitor);
        ASSERT_TRUE(h.showAndReturnToTerminal());
    }
    // The monitor is a member declared after the harness and so dies before it; the window must
    // let go of it first. The board goes while its device and clock still exist.
    void TearDown() override
    {
        h.main().setMonitorControl(nullptr);
        sim.reset();
    }
    // Runs before create(), so a derived fixture can add settings that the window reads at its
    // start.
    virtual void prepare() {}

    TFMain& main() { return h.main(); }
    Ui::FMain& ui() { return h.main().ui(); }
    std::string terminal() { return test::TerminalText(main().ComTerminal1()); }
    // Writes the text as a file in the fixture's temporary folder and returns its full path, ready
    // to queue as a dialog answer or to set as the current program.
    std::string program(const std::string& name, const std::string& text)
    {
        const fs::path p = folder.path() / name;
        test::WriteFile(p, text);
        return p.string();
    }
    // The image as the program must send it: built from the file, with its checksum over 1,024 bytes.
    std::vector<std::uint8_t> expectedImage(const std::string& text, std::uint32_t& n)
    {
        std::vector<std::uint8_t> image(PlcImageSize);
        // n receives the number of bytes the program uses; the image itself is larger.
        n = BuildPlcImage(ReadPlcProgramText(text).Memo2, image);
        // Formed before the sum is stored in bytes 1 and 2, so it covers those two places as
        // BuildPlcImage() left them.
        const std::uint16_t sum = PlcChecksum(image, 1024);
        // Low byte first: a sum of 0xABCD is stored as CD at index 1 and AB at index 2. The
        // terminal prints the high byte first, so it reads 0xABCD again.
        image[1] = static_cast<std::uint8_t>(sum & 0xFF);
        image[2] = static_cast<std::uint8_t>(sum >> 8);
        return image;
    }
};

// The literal is split after \xDF because the "e" that follows is itself a hex digit and would be
// taken into the escape. Header numbers are hexadecimal: the 10 appears in the terminal as a
// buffer of 16 bytes.
constexpr const char* Program = ";Voltrino\r\n10:8:1\r\n1:\"Gr\xFC\xDF"
                                "e\":2:3:4:5:6:7:8:9:A\r\n";

TEST_F(PlcWindow, ChoosingAProgramTransfersItAndAReloadNeedsNoDialog)
{
    // The first click has no current program and must ask. Its answer becomes the current program,
    // which the second click uses without a dialog.
    const std::string path = program("demo.vts", Program);
    h.dialogs.files.push_back(path);
    test::clickUnderMouse(ui().Button2);
    ASSERT_EQ(h.dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(h.dialogs.fileRequests[0].filter, "SPS-Daten (*.vts)");

    std::uint32_t n = 0;
    const auto image = expectedImage(Program, n);
    // For example, n = 20 gives 35 / 16 = 2 blocks, so 32 bytes; n = 32 stays at 32.
    const std::uint32_t sent = (n + 15) / 16 * 16; // the last block is full, padded with 0xFF
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + sent, bl->program.begin()));
    EXPECT_TRUE(std::all_of(bl->program.begin() + sent, bl->program.end(), [](std::uint8_t b) { return b == 0xFF; }))
        << "erased before the writes";
    // Compares the first erase with the first block load in the recorded commands. If the erase
    // were missing, find() would return npos, the largest value, and the check would fail.
    EXPECT_LT(bl->commands.find('m'), bl->commands.find('B'));
    char checksum[40];
    std::snprintf(checksum, sizeof checksum, "Datei-ChkSum16: 0x%02X%02X", image[2], image[1]);
    const std::string t = terminal();
    // rfind() with position 0 tests for a beginning: the transfer's text starts the terminal, so
    // the banner of the first show is gone.
    EXPECT_EQ(t.rfind("demo.vts loaded.\nDatei:", 0), 0u) << t;
    // 16 of at most 256 bytes is 6.25 %, shown as 6.
    EXPECT_NE(t.find("\nBuffer:   16 Bytes (  6%)\nSignale:   4 Bytes (  3%)\n"), std::string::npos) << t;
    EXPECT_NE(t.find(checksum), std::string::npos) << t;
    EXPECT_NE(t.find(std::to_string(n) + " Bytes (  2%) benutzt.\nResete SPS..."), std::string::npos) << t;
    EXPECT_EQ(main().AutoReflashArmed, 1);
    EXPECT_TRUE(main().Timer1->isActive());
    // The leading comment line of the file is not carried into the memo, and the line ends have
    // become plain newlines.
    EXPECT_EQ(fromQString(ui().Memo2->toPlainText()), "10:8:1\n1:\"Gr\xFC\xDF"
                                                      "e\":2:3:4:5:6:7:8:9:A");
    EXPECT_TRUE(ui().Button2->isEnabled());

    // "Neuladen": the same file again, without asking.
    main().Timer1->stop();
    // Overwritten with zeros so that the old image cannot satisfy the comparison below; the second
    // transfer must write it anew.
    std::fill(bl->program.begin(), bl->program.end(), 0x00);
    ui().Button2->click();
    EXPECT_EQ(h.dialogs.fileRequests.size(), 1u);
    // A running total: one erase for each of the two transfers.
    EXPECT_EQ(bl->plcErases, 2);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + sent, bl->program.begin()));
}

TEST_F(PlcWindow, NoProgramAsksForOneAndNeverRunsTheIspProgrammer)
{
    // Two answers that give no usable program. Either must leave the bootloader without a session,
    // and the next click must ask again.
    const struct {
        std::optional<std::string> chosen;
        const char* why;
    } rows[] = {
        {std::nullopt, "cancelled"},
        {program("isp.hex", ":00000001FF\n"), "a HEX file is no PLC program"},
    };
    for (const auto& r : rows) {
        h.dialogs.files.push_back(r.chosen);
        ui().Button2->click();
        EXPECT_EQ(h.dialogs.fileRequests.back().filter, "SPS-Daten (*.vts)") << r.why;
        EXPECT_EQ(bl->sessions, 0) << r.why;
        // While the ISP programmer runs, this button reads "! STOP !", so the unchanged text shows
        // that it was not started.
        EXPECT_EQ(fromQString(ui().Button1->text()), "Laden && Prog") << r.why;
    }
    // The ISP's own HEX file, chosen earlier, is not taken as the program either.
    main().OpenDialog1_FileName = program("boot.hex", ":00000001FF\n");
    ui().Button2->click();
    // Two requests from the loop and one from this click: the HEX file set as current did not stop
    // the window from asking.
    EXPECT_EQ(h.dialogs.fileRequests.size(), 3u);
    EXPECT_EQ(bl->sessions, 0);

    // The menu's first entry chooses another program at any time.
    const std::string path = program("b.vts", "0:0:0\r\n7\r\n");
    // With a valid program current, Button2 would reload it; the menu entry must ask all the same,
    // replace it and transfer the new one at once.
    main().OpenDialog1_FileName = program("a.vts", "0:0:0\r\n");
    h.dialogs.files.push_back(path);
    main().ChoosePlcProgramItem()->trigger();
    EXPECT_EQ(main().OpenDialog1_FileName, path);
    EXPECT_EQ(bl->plcErases, 1);
    // The "7" on the line after the header is the first program byte and lands at index 9 of the
    // image.
    EXPECT_EQ(bl->program[9], 0x07);
}

TEST_F(PlcWindow, FailedTransferStillStartsTimer1ButLeavesItDisarmed)
{
    const std::string path = program("p.vts", Program);
    // Setting the name directly makes this the current program, so the click transfers it without
    // a dialog.
    main().OpenDialog1_FileName = path;
    // The simulated bootloader withholds its acknowledgement of the first block, so the transfer
    // breaks off after the session has opened.
    bl->faults.dropAckBlocks = {0};
    // Armed beforehand, so that the 0 expected below proves the failure cleared it.
    main().AutoReflashArmed = 1;
    ui().Button2->click();
    EXPECT_NE(terminal().find("ERROR"), std::string::npos) << terminal();
    EXPECT_TRUE(main().Timer1->isActive());
    EXPECT_EQ(main().AutoReflashArmed, 0);
    EXPECT_FALSE(main().Client().sessionOpen());

    // A header over its limit stops before any connection and starts no timer.
    main().Timer1->stop();
    // Read as hexadecimal, 101 is 257, one more than the 256 bytes allowed.
    main().OpenDialog1_FileName = program("big.vts", "101:0:0\r\n");
    // The failed transfer above has already opened a session, so the count is compared with this
    // value and not with zero.
    const int sessions = bl->sessions;
    ui().Button2->click();
    EXPECT_NE(terminal().find("FEHLER: max. 256 Bytes!"), std::string::npos);
    EXPECT_EQ(bl->sessions, sessions);
    EXPECT_FALSE(main().Timer1->isActive());
}

TEST_F(PlcWindow, CloseComportClosesThePortAfterTheTransferWhateverItsOutcome)
{
    ui().CBCloseComport->setChecked(true);
    main().OpenDialog1_FileName = program("p.vts", Program);
    // The second pass starts with the port closed by the first, so the transfer has to open it by
    // itself.
    for (const bool fails : {false, true}) {
        bl->faults.dropAckBlocks.clear();
        if (fails)
            bl->faults.dropAckBlocks = {0};
        ui().Button2->click();
        EXPECT_FALSE(h.device->isOpen()) << fails;
        // Counted over both passes. The failing one adds its erase too, because the erase comes
        // before the block whose acknowledgement is dropped.
        EXPECT_EQ(bl->plcErases, fails ? 2 : 1);
    }
}

TEST_F(PlcWindow, RefusedProgramReachesTheExceptionDisplayAndIsNotKeptAsTheProgram)
{
    // Larger than any program text can sensibly be: refused before it is read.
    const std::string huge = program("huge.vts", "0:0:0\r\n" + std::string(5 * 1024 * 1024, ';'));
    const std::string good = program("good.vts", "0:0:0\r\n");
    // A refused choice leaves the earlier program current, or none if there was none. If the
    // current program itself is refused it is dropped, otherwise each further click would bring up
    // the same box.
    const struct {
        const char* how;
        std::string current; // the program before the click; "" none
        bool choose;         // through the menu's "choose" entry, else "Neuladen && Prog" on the current one
        std::string wantText, wantCurrentAfter;
    } rows[] = {
        {"chosen while another is current", good, true, "SPS-Datei zu gro\xDF (max. 4 MB): " + huge, good},
        {"chosen with none current", "", true, "SPS-Datei zu gro\xDF (max. 4 MB): " + huge, ""},
        {"the current one grew", huge, false, "SPS-Datei zu gro\xDF (max. 4 MB): " + huge, ""},
    };
    for (const auto& r : rows) {
        // From here to the click, the state is set for this row and baselines are taken, since the
        // window, the memo and the counters carry over from one row to the next.
        main().OpenDialog1_FileName = r.current;
        h.dialogs.boxes.clear();
        const std::size_t requests = h.dialogs.fileRequests.size();
        const QString memo = ui().Memo2->toPlainText();
        const std::string before = terminal();
        const int sessions = bl->sessions;
        if (r.choose) {
            h.dialogs.files.push_back(huge);
            main().ChoosePlcProgramItem()->trigger();
        } else {
            ui().Button2->click();
        }
        ASSERT_EQ(h.dialogs.boxes.size(), 1u) << r.how;
        EXPECT_EQ(h.dialogs.boxes[0].caption, "Voltrino Downloader") << r.how;
        EXPECT_EQ(h.dialogs.boxes[0].text, r.wantText) << r.how;
        EXPECT_EQ(main().OpenDialog1_FileName, r.wantCurrentAfter) << r.how;
        EXPECT_EQ(terminal(), before) << r.how;
        EXPECT_EQ(ui().Memo2->toPlainText(), memo) << r.how;
        EXPECT_EQ(bl->sessions, sessions) << r.how;

        // The next "Neuladen && Prog" transfers the program that stayed, or asks for one: no second box.
        h.dialogs.files.push_back(std::nullopt);
        ui().Button2->click();
        EXPECT_EQ(h.dialogs.boxes.size(), 1u) << r.how;
        // Requests since the start of the row: the first row gives 1 + 0, the second 1 + 1, the
        // third 0 + 1.
        EXPECT_EQ(h.dialogs.fileRequests.size() - requests,
                  (r.choose ? 1u : 0u) + (r.wantCurrentAfter.empty() ? 1u : 0u))
            << r.how;
        EXPECT_EQ(bl->sessions - sessions, r.wantCurrentAfter.empty() ? 0 : 1) << r.how;
        h.dialogs.files.clear();
    }
}

TEST_F(PlcWindow, KeysTypedDuringTheTransferNeverReachTheBootloader)
{
    main().OpenDialog1_FileName = program("p.vts", Program);
    int typed = 0;
    monitor.onLine = [&](int, std::string_view) {
        // Types on the first monitor line alone. These letters would be erase commands if the
        // terminal passed them on to the port.
        if (typed++ == 0)
            QTest::keyClicks(&main().ComTerminal1(), "eEmE");
    };
    ui().Button2->click();
    // Without a monitor line nothing would have been typed, and the checks below would prove
    // nothing.
    ASSERT_GT(typed, 0);
    EXPECT_EQ(bl->erases, 0);
    EXPECT_EQ(bl->plcErases, 1);
    // The first erase letter of any kind in the recorded commands is the transfer's own 'm', so no
    // typed 'e' or 'E' came ahead of it.
    EXPECT_EQ(bl->commands.find_first_of("eEm"), bl->commands.find('m')) << bl->commands;
    // Attached again, the terminal sends what is typed.
    h.device->written.clear();
    QTest::keyClicks(&main().ComTerminal1(), "x");
    EXPECT_EQ(h.device->written, "x");
}

TEST_F(PlcWindow, AddressChangeShowsTheOldAddressDuringAndTheNewOneOnlyAfterSuccess)
{
    const struct {
        bool answers;
        int after;
    } rows[] = {{true, 7}, {false, 3}};
    for (const auto& r : rows) {
        // With 0 the board answers at the first wake-up, with -1 not at all, which makes the
        // address change fail.
        bl->config.wakeupsBeforeAnswer = r.answers ? 0 : -1;
        ui().SEaltAdr->setValue(3);
        ui().SEneuAdr->setValue(7);
        // A third value, different from both the old and the new address, so that the 3 seen
        // during the change must have been put there by it.
        ui().SEAdresse->setValue(12);
        int during = -1;
        monitor.onLine = [&](int, std::string_view) {
            // Keeps the value seen at the first monitor line; -1 marks that none has come yet.
            if (during < 0)
                during = ui().SEAdresse->value();
        };
        test::clickUnderMouse(ui().Button4);
        ASSERT_TRUE(ui().PConfig->isVisible());
        test::clickUnderMouse(ui().BitBtn1);
        // The callback refers to a variable of this pass, so it is removed before the pass ends.
        monitor.onLine = nullptr;
        EXPECT_FALSE(ui().PConfig->isVisible());
        EXPECT_TRUE(ui().PTerm->isVisible());
        EXPECT_EQ(during, 3) << r.answers;
        EXPECT_EQ(ui().SEAdresse->value(), r.after) << r.answers;
        const std::string t = terminal();
        EXPECT_EQ(t.rfind("Voltrino-Adresse \xE4ndern:", 0), 0u) << t;
        // The reset line is 13 characters long, its newline included, and must be the last thing
        // printed, after success and failure alike.
        EXPECT_EQ(t.substr(t.size() - 13), "\nReset SPS...") << t;
        EXPECT_FALSE(main().Client().sessionOpen());
        EXPECT_TRUE(ui().Button2->isEnabled());
    }
}

TEST_F(PlcWindow, EraseFromTheSettingsPanel)
{
    test::clickUnderMouse(ui().Button4);
    // Checked before the click, so a covered or clipped button is reported as such and not as an
    // erase that did not happen.
    ASSERT_TRUE(test::reachesUnderMouse(ui().BEraseProgram));
    test::clickUnderMouse(ui().BEraseProgram);
    EXPECT_TRUE(ui().PTerm->isVisible());
    EXPECT_EQ(bl->plcErases, 1);
    EXPECT_TRUE(std::all_of(bl->program.begin(), bl->program.end(), [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_NE(terminal().find("L\xF6sche SPS-Programm...OK\nReset SPS..."), std::string::npos) << terminal();
}

TEST_F(PlcWindow, ResetGoesToAddressZeroAndClearsTheTerminalEvenWithThePortClosed)
{
    // An address other than 0, to show that the reset does not use the one in the field.
    ui().SEAdresse->setValue(5);
    h.device->written.clear();
    test::clickUnderMouse(ui().BReset);
    EXPECT_EQ(h.device->written.substr(0, 3), "#aR"); // address 0 is 'a'
    EXPECT_EQ(terminal(), "");

    // Puts something into the terminal again, so that the empty text at the end shows a second
    // clearing and not the first one.
    main().ComTerminal1().put("text", InfoColour);
    main().DisconnectTerminal();
    h.device->written.clear();
    // With the port closed nothing may be sent, yet the terminal is still cleared.
    main().BResetClick();
    EXPECT_EQ(h.device->written, "");
    EXPECT_EQ(terminal(), "");
}

TEST_F(PlcWindow, EveryControlOfTheSettingsPanelCanBeClickedAndItsCloseButtonReturns)
{
    test::clickUnderMouse(ui().Button4);
    ASSERT_TRUE(ui().PConfig->isVisible());
    EXPECT_FALSE(ui().PTerm->isVisible());
    for (int page = 0; page < ui().PageControl1->count(); ++page)
        EXPECT_EQ(ui().PageControl1->tabArea(page).width(), 200) << page;
    for (int page = 0; page < ui().PageControl1->count(); ++page) {
        ui().PageControl1->setCurrentIndex(page);
        // Lets the page just selected be shown and laid out before its controls are probed.
        QApplication::processEvents();
        for (QWidget* w : ui().PageControl1->widget(page)->findChildren<QWidget*>()) {
            // Labels, frames and other passive children are passed over; the search goes through
            // nested containers as well.
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QSpinBox*>(w)) {
                EXPECT_TRUE(test::reachesUnderMouse(w)) << w->objectName().toStdString();
            }
        }
    }
    // Unchecking a check box by the mouse reaches the stored setting.
    ui().PageControl1->setCurrentWidget(ui().TabSheet1);
    test::clickUnderMouse(ui().CBVerify);
    EXPECT_FALSE(ui().CBVerify->isChecked());
    test::clickUnderMouse(ui().Button3);
    EXPECT_FALSE(ui().PConfig->isVisible());
    EXPECT_TRUE(ui().PTerm->isVisible());
    EXPECT_TRUE(ui().ComTerminal1->isVisible());
}

TEST_F(PlcWindow, CheckForUpdatesByTheMouseStartsOneLookupOfTheVersionHost)
{
    // The first paint started a check (none was ever made); it ends without an answer.
    FakeHostLookup* lookup = nullptr;
    // The harness keeps a list of fake lookups; the one that has been asked for a host is the one
    // the first paint started.
    for (FakeHostLookup* l : h.hostLookups)
        if (!l->hosts.empty())
            lookup = l;
    ASSERT_NE(lookup, nullptr);
    // The first check must end before the clicks, because a click during a running lookup starts
    // nothing.
    ASSERT_TRUE(lookup->finish(HostLookup::NotFound));

    test::clickUnderMouse(ui().Button4);
    ui().PageControl1->setCurrentWidget(ui().TabSheet1);
    QApplication::processEvents();
    ASSERT_TRUE(test::reachesUnderMouse(ui().BCheckForUpdates));
    test::clickUnderMouse(ui().BCheckForUpdates);
    test::clickUnderMouse(ui().BCheckForUpdates);  // while the lookup runs: nothing more starts
    // One host from the first paint and one from the two clicks together.
    ASSERT_EQ(lookup->hosts.size(), 2u);
    EXPECT_EQ(lookup->hosts[1], lookup->hosts[0]);
}

// While the programmer runs it has the port: no PLC operation, update, reset or monitor opens or uses
// it, by the mouse or by the handlers behind the controls; after the stop everything works again.
TEST(PlcIsp, NothingOpensThePortWhileTheProgrammerRuns)
{
    AppHarness h(Identity::Plc);
    test::RunningProgrammer programmer(h);
    h.create();
    ASSERT_TRUE(h.showAndReturnToTerminal());
    TFMain& m = h.main();
    Ui::FMain& u = m.ui();
    const std::string firmware = (programmer.folder() / "fw.hex").string();
    test::WriteFile(firmware, ":00000001FF\n");
    // Both a firmware file and a program are current and exist on disk, so an action that does
    // nothing was held back by the running programmer and not by a missing file.
    m.OpenDialog2_FileName = firmware;
    m.OpenDialog1_FileName = (programmer.folder() / "demo.vts").string();
    test::WriteFile(m.OpenDialog1_FileName, Program);
    // A control of the settings panel, clicked by the mouse on its own page.
    const auto onPanel = [&](QWidget* w) {
        test::clickUnderMouse(u.Button4);
        // Climbs from the control to the ancestor that is a page of the tab widget, since a
        // control may sit inside further containers.
        QWidget* page = w;
        while (page && u.PageControl1->indexOf(page) < 0)
            page = page->parentWidget();
        u.PageControl1->setCurrentWidget(page);
        QApplication::processEvents();
        EXPECT_TRUE(test::reachesUnderMouse(w)) << w->objectName().toStdString();
        test::clickUnderMouse(w);
        // Closes the panel, so the next action starts from the terminal view again.
        test::clickUnderMouse(u.Button3);
    };

    // Most operations appear twice, by the mouse and by their handler: a disabled button would
    // stop the mouse, while the direct call has to be refused by the handler itself.
    std::vector<test::RunningProgrammer::Action> actions = {
        {"Neuladen && Prog by the mouse", [&] { test::clickUnderMouse(u.Button2); }},
        {"Neuladen && Prog's handler", [&] { m.Button2Click(); }},
        {"choosing a program", [&] { m.ChoosePlcProgramItem()->trigger(); }},
        {"R by the mouse", [&] { test::clickUnderMouse(u.BReset); }},
        {"R's handler", [&] { m.BResetClick(); }},
        {"the panel's firmware update", [&] { onPanel(u.BFirmwareupdate); }},
        {"the panel's address change", [&] { onPanel(u.BitBtn1); }},
        {"the address change's handler", [&] { m.BitBtn1Click(); }},
        {"the panel's erase", [&] { onPanel(u.BEraseProgram); }},
        {"the erase's handler", [&] { m.BEraseProgramClick(); }},
    };
    for (test::RunningProgrammer::Action& a : programmer.sharedActions(firmware))
        actions.push_back(std::move(a));
    // The checks run while the programmer is active; when runWhile() returns it has been stopped.
    ASSERT_TRUE(programmer.runWhile([&] {
        EXPECT_EQ(u.Button1->text(), QStringLiteral("! STOP !"));
        programmer.expectEachLeavesThePortAlone({u.Button2, u.BDebug, u.BReset, u.ComLed1, u.BFirmwareupdate,
                                                 u.BitBtn1, u.BEraseProgram},
                                                actions);
    }));
    EXPECT_TRUE(h.device->isOpen());  // the stop opened it again
    EXPECT_EQ(u.Button1->text(), QStringLiteral("Laden && Prog"));
    test::clickUnderMouse(u.BReset);
    EXPECT_EQ(h.device->written.substr(0, 3), "#aR");
}

} // namespace

TEST(PlcDisplaySelection, TheChosenControllerSurvivesARestart)
{
    // Lives outside the inner block, so the stored values outlast the first window, which is
    // destroyed completely before the second is made.
    MemorySettings stored;
    {
        AppHarness h(Identity::Plc);
        h.create();
        ASSERT_TRUE(h.showAndReturnToTerminal());
        QComboBox* box = h.main().ui().CBDisplay;
        ASSERT_EQ(box->count(), 3);
        EXPECT_EQ(box->itemText(0), QStringLiteral("HD447780 "));
        EXPECT_EQ(box->currentIndex(), 0);
        box->setCurrentIndex(2);
        // Changing the index in code does not emit activated(), which Qt sends for a user's
        // choice, so the test sends it itself.
        emit box->activated(2);
        EXPECT_EQ(box->currentIndex(), 2);
        h.main().close();
        // Copied after close(), so that anything the window stores on closing is included.
        stored.values = h.settings.values;
    }
    AppHarness again(Identity::Plc);
    again.settings.values = stored.values;
    again.create();
    ASSERT_TRUE(again.showAndReturnToTerminal());
    EXPECT_EQ(again.main().ui().CBDisplay->currentIndex(), 2);
    EXPECT_EQ(again.main().ui().CBDisplay->currentText(), QStringLiteral("ST7036 (z.B. EA DOGMxxx)"));
}
