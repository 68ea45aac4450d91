// The bootloader client against the simulated bootloader, on the virtual clock: connection, erase,
// program, verify, leaving, the EEPROM reset and one whole update from a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devsim/BootloaderSim.h"
#include "devsim/VirtualBoard.h"
#include "main/BootloaderClient.h"
#include "main/Crc16.h"
#include "main/FirmwareFileError.h"
#include "main/FirmwareUpdate.h"
#include "main/FrameWriter.h"
#include "platform/ComPort.h"
#include "platform/fake/FakeSerialDevice.h"
#include "platform/fake/RecordingTerminal.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/fake/VirtualClock.h"
#include "support/BootFakes.h"
#include "support/FirmwareFixtures.h"

using namespace rq;
using rq::devsim::BootloaderConfig;
using rq::devsim::BootloaderSim;
using rq::devsim::VirtualBoard;

namespace {

// Drives the bootloader client against a simulated board, so that its terminal text, wire bytes,
// flash contents and timing can be checked exactly. BootLink wires the pieces: the client writes
// through a serial port over a fake device, the board answers on the same device, and a virtual
// clock moves time for both. reset() rebuilds that chain for a new board configuration, which lets
// a table test start a row afresh. A typical test connects, then erases, writes or verifies, and
// ends the session; BootUpdate adds a temporary folder and runs the whole update from a file.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // Stepping by the length of part counts matches that do not overlap: ".." is found once in
    // "...". An empty part would not advance the search, so callers pass real text.
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size()))
        ++n;
    return n;
}

// The dots the client wrote between two texts.
std::string Between(const std::string& text, const std::string& from, const std::string& to)
{
    const auto a = text.find(from);
    // A missing marker comes back as a text naming it, so the caller's comparison fails with the
    // reason in its message instead of an exception from substr.
    if (a == std::string::npos)
        return "<no " + from + ">";
    const auto b = text.find(to, a + from.size());
    if (b == std::string::npos)
        return "<no " + to + ">";
    return text.substr(a + from.size(), b - a - from.size());
}

// Every part in order, each after the one before it.
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& parts)
{
    std::size_t at = 0;
    for (const auto& p : parts) {
        const auto f = text.find(p, at);
        if (f == std::string::npos)
            return ::testing::AssertionFailure() << "missing in order: \"" << p << "\" in\n" << text;
        // The next search starts behind this match, so a repeated part needs its own occurrence:
        // two "OK" entries need two "OK" texts. Other text between the parts is allowed, so what
        // must be absent needs a separate check.
        at = f + p.size();
    }
    return ::testing::AssertionSuccess();
}

// Shares one client, port and board among the steps of a test. dev and bl are borrowed: the port
// owns the device and the board owns the bootloader role, so both pointers go stale at the next
// reset(). The objects the client is built on are declared before it, and so outlive it when the
// fixture is destroyed.
struct BootLink : ::testing::Test {
    VirtualClock clock;
    FakeSerialDevice* dev = nullptr;
    std::unique_ptr<ComPort> port;
    ScriptedDialogs dialogs;
    RecordingTerminal term;
    BootConnectionState boot;
    std::unique_ptr<FirmwareImageState> fw = std::make_unique<FirmwareImageState>();
    std::unique_ptr<FrameWriter> writer;
    std::unique_ptr<test::FakeBootWindow> window;
    test::FakeMonitor monitor{&clock};
    std::unique_ptr<BootloaderClient> client;
    std::unique_ptr<VirtualBoard> sim;
    BootloaderSim* bl = nullptr;

    void SetUp() override { reset({}); }
    void TearDown() override { sim.reset(); }

    // A fresh port, client and board whose bootloader runs with cfg.
    void reset(BootloaderConfig cfg)
    {
        // Users go before what they use: the board talks to the device inside the port, and the
        // client was built on the writer, window and port. The clock, dialogs, boot state, monitor
        // and image are kept, so time, recorded boxes and firmware bytes carry over from one reset
        // to the next.
        sim.reset();
        client.reset();
        window.reset();
        writer.reset();
        port.reset();
        auto d = std::make_unique<FakeSerialDevice>();
        dev = d.get();
        port = std::make_unique<ComPort>(std::move(d));
        writer = std::make_unique<FrameWriter>(*port, clock, dialogs, boot);
        window = std::make_unique<test::FakeBootWindow>(*port);
        client = std::make_unique<BootloaderClient>(*port, clock, term, dialogs, *writer, boot, *fw, *window);
        client->setMonitor(&monitor);
        port->onRawReceive = [this](std::size_t n) { client->ComPort1RxChar(n); };
        sim = std::make_unique<VirtualBoard>(*dev, clock);
        auto role = std::make_unique<BootloaderSim>(sim->board(), cfg);
        bl = role.get();
        sim->board().setBootloader(std::move(role));
        ASSERT_TRUE(port->open());
        // The session's end returns the port to this rate, so it has to match what the port was
        // opened with.
        boot.SavedBaudRate = port->baudCode();
        boot.DetectedController = ctNone;
        boot.TransferBlockSize = 0;
        // Counts as one clear in the recorder, which is why tests that count clears start from 1.
        term.clear();
    }

    static BootloaderConfig Device(std::uint8_t code, std::uint16_t buffer = 256)
    {
        BootloaderConfig c;
        c.deviceCode = code;
        c.bufferSize = buffer;
        return c;
    }

    // Puts a reproducible pattern at the front of the image and makes size the program size. Bytes
    // behind it keep their earlier values, and size may not exceed the image array.
    void setImage(std::size_t size, unsigned seed = 3)
    {
        const auto data = test::PatternBytes(size, seed);
        std::copy(data.begin(), data.end(), fw->FirmwareImage.begin());
        fw->ProgramSize = static_cast<std::uint32_t>(size);
    }
    // Compares the first size bytes; anything a padded last block wrote behind them has to be
    // checked apart.
    bool flashHoldsImage(std::size_t size) const
    {
        return std::equal(fw->FirmwareImage.begin(), fw->FirmwareImage.begin() + static_cast<std::ptrdiff_t>(size),
                          bl->flash.begin());
    }
    std::string text() const { return term.text(); }
};

// ---- connection ----

TEST_F(BootLink, ConnectionSequenceDetachesThenIdentifiesAndReadsTheBuffer)
{
    client->FirmwareFileName = "/fw/MEGA644/main.hex";
    ASSERT_TRUE(client->ConnectBootloader(true));
    EXPECT_EQ(boot.DetectedController, ctMega644);
    EXPECT_EQ(boot.TransferBlockSize, 256u);
    EXPECT_TRUE(InOrder(text(), {"\r\nConnecting (ggf. Resetten).", "..", "OK", "\n\rController: MEGA644",
                                 "\n\rBootloader V1.2", "\n\rBuffer: 256 Bytes"}));
    EXPECT_EQ(Between(text(), "Resetten).", "OK"), "..");  // the inner pass's dot and the one after it
    EXPECT_EQ(term.textIn(OkColour), "OK");
    EXPECT_EQ(monitor.lines[2], "Connecting...");
    // Buttons off first, the splitter before the reset frame, the terminal after it.
    EXPECT_EQ(window->log, "buttons- splitter- terminal- ");
    // The reset frame is "#", "a", "R", two checksum characters and CR. The codes 35 + 97 + 82
    // give 214; 214 / 64 is 3 with remainder 22, and adding 61 to each gives 64 "@" and 83 "S".
    EXPECT_EQ(dev->written.substr(0, 6), std::string("\x23\x61\x52\x40\x53\x0D", 6));
    EXPECT_EQ(bl->commands, "tTVb");
    EXPECT_EQ(bl->wakeups, 1);
    EXPECT_TRUE(client->sessionOpen());

    client->EndBootloaderSession();
    // Leaving undoes the detaching in reverse order: terminal, splitter, buttons.
    EXPECT_EQ(window->log, "buttons- splitter- terminal- terminal+ splitter+ buttons+ ");
    EXPECT_FALSE(sim->board().inBootloader());
    EXPECT_FALSE(client->sessionOpen());
}

TEST_F(BootLink, ControllerTable)
{
    const struct {
        std::uint8_t first, second;
        ControllerType type;
        const char* line;
    } cases[] = {
        {0x72, 0, ctMega32, "\n\rController: MEGA32"},
        {0x74, 0, ctMega644, "\n\rController: MEGA644"},
        {0xE0, 0, ctStr91x, "\n\rController: STR91x"},
        {0x78, 0, ctMega168, "\n\rController: MEGA168"},
        {0x76, 0, ctMega8, "\n\rController: MEGA8"},
        {0x74, 1, ctNone, "\n\rController: 74 unknown - ABORT"},
        {0x3C, 0, ctNone, "\n\rController: 3C unknown - ABORT"},
    };
    for (const auto& c : cases) {
        reset({});
        // The forced two-byte answer replaces the configured device code. The row 0x74, 1 shows
        // that the second byte counts too: the same first byte with 0 is a MEGA644. The "unknown"
        // line prints the first byte in hexadecimal.
        bl->faults.deviceAnswer = std::array<std::uint8_t, 2>{c.first, c.second};
        boot.DetectedController = ctMega8;  // a failed check leaves ctNone
        const bool ok = client->ConnectBootloader(false);
        EXPECT_EQ(ok, c.type != ctNone) << c.line;
        EXPECT_EQ(boot.DetectedController, c.type) << c.line;
        EXPECT_NE(text().find(c.line), std::string::npos) << text();
        EXPECT_EQ(term.textIn(InfoColour).find(c.line) != std::string::npos, true) << c.line;
        // Nothing after an unknown controller: no 'T', 'V' or 'b'.
        EXPECT_EQ(bl->commands, c.type == ctNone ? "t" : "tTVb") << c.line;
        client->EndBootloaderSession();
    }
}

TEST_F(BootLink, SizeLimitPassesAtTheLimitAndFailsOneAbove)
{
    const struct {
        std::uint8_t code;
        std::uint32_t limit;
    } cases[] = {{0x72, 30719}, {0x74, 63487}, {0xE0, 262143}, {0x78, 260095}, {0x76, 129023}};
    for (const auto& c : cases) {
        // Each limit is tried as the largest size that passes and one byte above. For 0x72, 30719
        // connects, while 30720 is refused with the text "Programsize > 30720", so the message
        // names the first refused size.
        for (const std::uint32_t size : {c.limit, c.limit + 1}) {
            reset(Device(c.code));
            // No image is loaded: connecting looks at the number, and no block is sent.
            fw->ProgramSize = size;
            const bool ok = client->ConnectBootloader(false);
            const std::string message = "\n\rERROR: Programsize > " + std::to_string(c.limit + 1) + " Bytes !!!";
            EXPECT_EQ(ok, size == c.limit) << int(c.code) << " " << size;
            EXPECT_EQ(term.textIn(AlertColour) == message, size > c.limit) << text();
            EXPECT_EQ(boot.DetectedController == ctNone, size > c.limit);
            client->EndBootloaderSession();
        }
    }
    // Before any file was read every recognised controller passes (the EEPROM reset's case).
    reset(Device(0x72));
    fw->ProgramSize = 0;
    EXPECT_TRUE(client->ConnectBootloader(false));
}

TEST_F(BootLink, NameTestLooksAtTheWholePath)
{
    const struct {
        std::uint8_t code;
        const char* path;
        bool check;
        bool ok;
    } cases[] = {
        {0x74, "/fw/MEGA644/main.hex", true, true},  // a folder names the controller
        {0x74, "/fw/main_MEGA644.hex", true, true},
        {0x74, "/fw/mega644/main.hex", true, false},  // case exact
        {0x74, "/fw/MEGA168/main.hex", true, false},
        {0x74, "/fw/main.hex", false, true},  // the EEPROM reset does not test the name
        {0xE0, "/fw/STR912/app.rqx", true, true},
        {0x76, "/fw/MEGA88/x.hex", true, true},
        {0x72, "/fw/anything.hex", true, true},  // MEGA32 has no name text
    };
    for (const auto& c : cases) {
        reset(Device(c.code));
        // Set after reset(), because that builds a new client and the earlier name goes with the
        // old one.
        client->FirmwareFileName = c.path;
        EXPECT_EQ(client->ConnectBootloader(c.check), c.ok) << c.path;
        EXPECT_EQ(text().find("\n\rERROR: Controllertype mismatch !") != std::string::npos, !c.ok) << c.path;
        if (!c.ok) {
            EXPECT_EQ(term.textIn(AlertColour), "\n\rERROR: Controllertype mismatch !");
        }
        client->EndBootloaderSession();
    }
}

TEST_F(BootLink, BufferSizeAnswer)
{
    const struct {
        std::uint16_t size;
        bool answers;
        bool ok;
        const char* line;
    } cases[] = {
        {256, true, true, "\n\rBuffer: 256 Bytes"},
        {1, true, true, "\n\rBuffer: 1 Bytes"},
        {0, true, false, "\n\rTransmit-Buffer: nicht unterst\xFCtzt - ABBRUCH"},
        {256, false, false, "\n\rTransmit-Buffer: nicht unterst\xFCtzt - ABBRUCH"},
    };
    for (const auto& c : cases) {
        BootloaderConfig cfg;
        cfg.bufferSize = c.size;
        cfg.answersBufferSize = c.answers;
        reset(cfg);
        // reset() leaves 0 here, which is also the value expected after a failed query; the odd 99
        // proves that the client wrote the 0 itself.
        boot.TransferBlockSize = 99;
        EXPECT_EQ(client->ConnectBootloader(false), c.ok) << c.size;
        EXPECT_EQ(boot.TransferBlockSize, c.ok ? c.size : 0u);
        // A reported size of 0 and no answer at all end in the same line. \xFC is the single-byte
        // Latin-1 code of "ü", so the terminal text is not UTF-8.
        EXPECT_NE(term.textIn(InfoColour).find(c.line), std::string::npos) << text();
        client->EndBootloaderSession();
    }
}

TEST_F(BootLink, BaudSwitchOnlyFromMinorVersionTwo)
{
    // The switch needs both the option and minor version 2: version 1.1 with the option, and 1.2
    // without it, stay at 57600.
    const struct {
        char minor;
        bool checked;
        bool switched;
    } cases[] = {{'2', true, true}, {'1', true, false}, {'2', false, false}};
    for (const auto& c : cases) {
        BootloaderConfig cfg = Device(0xE0);
        cfg.version = {'1', c.minor};
        reset(cfg);
        client->STRxspeedup1_Checked = c.checked;
        ASSERT_TRUE(client->ConnectBootloader(false));
        EXPECT_EQ(dev->baudRate, c.switched ? 115200 : 57600) << c.minor;
        // A switch adds "HT" between "V" and "b": 'H' asks for the higher rate, and a second 'T'
        // checks the link at that rate before the buffer size is read.
        EXPECT_EQ(bl->commands, c.switched ? "tTVHTb" : "tTVb");
        EXPECT_EQ(text().find("\n\rSwitching to higher baudrate...OK") != std::string::npos, c.switched) << text();

        // Leaving sends 'E' at the raised rate (the board hears it only there), then returns to the saved rate.
        client->EndBootloaderSession();
        EXPECT_EQ(bl->commands.back(), 'E');
        EXPECT_FALSE(sim->board().inBootloader());
        EXPECT_EQ(port->baudCode(), BaudCode57600);
        EXPECT_EQ(dev->baudRate, 57600);
    }
}

TEST_F(BootLink, UnacknowledgedBaudSwitchGoesOnAtTheSavedRate)
{
    BootloaderConfig cfg = Device(0xE0);
    cfg.supportsHighBaud = false;  // 'H' unknown: the board stays at 57600 and misses the 'T' at 115200
    reset(cfg);
    client->STRxspeedup1_Checked = true;
    ASSERT_TRUE(client->ConnectBootloader(false));
    // Three dots belong to the heading. The other ten are the STR91x acknowledge wait running out:
    // one dot per 500 ms over 5000 ms.
    EXPECT_NE(text().find("\n\rSwitching to higher baudrate.............ERROR"), std::string::npos) << text();
    EXPECT_NE(term.textIn(AlertColour).find("ERROR"), std::string::npos);
    EXPECT_EQ(dev->baudRate, 57600);
    // The buffer size still arrives, which shows that client and board are back at a common rate.
    EXPECT_EQ(boot.TransferBlockSize, 256u);
}

TEST_F(BootLink, WakeupAnswerWithoutTheTagWakesAgainWithoutResettingTheCounter)
{
    BootloaderConfig cfg;
    cfg.wrongTagAnswers = 2;  // "R-XX" twice, then "RQBL"
    reset(cfg);
    ASSERT_TRUE(client->ConnectBootloader(false));
    EXPECT_EQ(bl->wakeups, 3);
    // Counter 0: inner dot, the dot after the loop; counter 1 and 2: only the dots after the loop.
    EXPECT_EQ(Between(text(), "Resetten).", "OK"), "....");
}

TEST_F(BootLink, WakeupAnsweredOnlyAfterSomeTries)
{
    BootloaderConfig cfg;
    cfg.wakeupsBeforeAnswer = 12;
    reset(cfg);
    ASSERT_TRUE(client->ConnectBootloader(false));
    EXPECT_EQ(bl->wakeups, 13);
    EXPECT_EQ(Between(text(), "Resetten).", "OK"), "...");  // counters 0 and 10, then the outer dot
}

TEST_F(BootLink, NoBootloaderTimesOutAfter101PassesAndTwelveDots)
{
    BootloaderConfig cfg;
    cfg.wakeupsBeforeAnswer = -1;
    reset(cfg);
    boot.DetectedController = ctMega168;
    const auto start = clock.nowMs();
    EXPECT_FALSE(client->ConnectBootloader(false));
    // Counters 0 to 100 make 101 passes of 100 ms, hence at least 10100 ms. A dot at every tenth
    // counter gives 11 (0, 10, up to 100), and the one after the loop makes 12.
    EXPECT_EQ(bl->wakeups, 101);
    EXPECT_EQ(Between(text(), "Resetten).", "\n\rTIMEOUT!"), "............");
    // The last ten characters are the line break pair and the eight of "TIMEOUT!", so nothing in
    // this colour follows.
    EXPECT_EQ(term.textIn(InfoColour).substr(term.textIn(InfoColour).size() - 10), "\n\rTIMEOUT!");
    EXPECT_EQ(boot.DetectedController, ctMega168);  // unchanged after a time-out
    EXPECT_GE(clock.nowMs() - start, 10100);
    EXPECT_LT(clock.nowMs() - start, 10500);
}

TEST_F(BootLink, PortThatWillNotOpenIsReportedAndTheSessionRestoresTheWindow)
{
    // The fixture opened the port, so it is closed first; otherwise the client would have no open
    // that could fail.
    port->close();
    dev->failOpen = true;
    monitor.transfer = true;
    EXPECT_FALSE(client->ConnectBootloader(false));
    // The literal is split after \xF6 because the letters "ff" are hexadecimal digits and would be
    // read as part of the escape.
    EXPECT_NE(term.textIn(AlertColour)
                  .find("FEHLER: Konnte COM-Port nicht \xF6" "ffnen !"),
              std::string::npos);
    EXPECT_NE(term.textIn(InfoColour).find("Unable to open com port"), std::string::npos);
    // A failed connection leaves the buttons locked. The caller has to end the session even then,
    // which gives buttons, terminal, splitter and monitor back.
    EXPECT_FALSE(window->buttonsEnabled);
    client->EndBootloaderSession();
    EXPECT_TRUE(window->buttonsEnabled);
    EXPECT_TRUE(window->terminalAttached());
    EXPECT_TRUE(window->splitterAttached());
    EXPECT_FALSE(monitor.transfer);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(BootLink, FailedReopenAfterTheBaudSwitchIsReportedAndTheWindowRestored)
{
    reset(Device(0xE0));
    client->STRxspeedup1_Checked = true;
    ASSERT_TRUE(client->ConnectBootloader(false));
    // Asserted because the failure under test lies on the way back from the raised rate: the port
    // stays closed, yet the window is restored.
    ASSERT_EQ(port->baudCode(), BaudCode115200);
    dev->failOpen = true;
    term.clear();
    client->EndBootloaderSession();
    EXPECT_NE(term.textIn(AlertColour).find("FEHLER: Konnte COM-Port nicht"), std::string::npos);
    EXPECT_FALSE(port->isOpen());
    EXPECT_TRUE(window->buttonsEnabled);
    EXPECT_TRUE(window->terminalAttached() && window->splitterAttached());
}

// ---- the waits ----

TEST_F(BootLink, AckWaitLengthDotsAndEarlyEnds)
{
    // One dot per 500 ms of waiting: 1000 ms gives two, 5000 ms gives ten.
    const struct {
        ControllerType controller;
        std::int64_t ms;
        const char* dots;
    } cases[] = {{ctMega644, 1000, ".."}, {ctStr91x, 5000, ".........."}};
    for (const auto& c : cases) {
        boot.DetectedController = c.controller;
        term.clear();
        const auto start = clock.nowMs();
        EXPECT_FALSE(client->WaitForAck());
        EXPECT_EQ(text(), c.dots);
        EXPECT_EQ(clock.nowMs() - start, c.ms);
    }
    // The CRC-error answer ends the wait at once.
    window->setTerminalAttached(false);
    window->setSplitterAttached(false);
    boot.DetectedController = ctMega644;
    term.clear();
    clock.schedule(12, [this] { dev->deliver("\x22"); });
    const auto start = clock.nowMs();
    EXPECT_FALSE(client->WaitForAck());
    EXPECT_EQ(text(), ".CRC-ERROR.");
    EXPECT_LT(clock.nowMs() - start, 20);
    // Termination stops it after the current poll.
    boot.ClearRx();
    term.clear();
    clock.setTerminating(true);
    const auto stop = clock.nowMs();
    EXPECT_FALSE(client->WaitForAck());
    // One poll lasts 5 ms, and the terminating flag is seen at its end.
    EXPECT_EQ(clock.nowMs() - stop, 5);
    EXPECT_EQ(text(), "");
    clock.setTerminating(false);
}

// Each wait ends when its answer is in the buffer, and runs out at its limit in elapsed time; an answer that
// arrives at the limit counts, one a millisecond later does not. The dots come every half second of waiting.
TEST_F(BootLink, WaitsEndOnArrivalAndRunOutAtTheirLimit)
{
    enum Wait { Ack, ReadBack, RxCount };
    struct Arrival {
        std::int64_t atMs;
        // A std::string with its own length, because answers may hold a zero byte that would end a
        // plain literal.
        std::string bytes;
    };
    const struct {
        const char* name;
        Wait wait;
        ControllerType controller;
        std::vector<Arrival> arrivals;
        bool ok;
        std::int64_t endsAtMs;
        std::string text;
    } cases[] = {
        {"ack at the limit", Ack, ctMega644, {{1000, "\r"}}, true, 1000, ".."},
        {"ack after the limit", Ack, ctMega644, {{1001, "\r"}}, false, 1000, ".."},
        {"STR91x ack at its limit", Ack, ctStr91x, {{5000, "\r"}}, true, 5000, ".........."},
        {"STR91x ack after it", Ack, ctStr91x, {{5001, "\r"}}, false, 5000, ".........."},
        {"ack after the first dot", Ack, ctMega644, {{702, "\r"}}, true, 702, "."},
        {"CRC-error answer", Ack, ctMega644, {{702, "\x22"}}, false, 702, "..CRC-ERROR."},
        {"another byte", Ack, ctMega644, {{100, "x"}}, false, 1000, ".."},
        {"block complete at the limit", ReadBack, ctMega644, {{300, "abcdefgh"}, {750, "ijklmnop"}}, true, 750, ""},
        {"block complete after it", ReadBack, ctMega644, {{300, "abcdefgh"}, {751, "ijklmnop"}}, false, 750,
         "TIMEOUT"},
        {"count reached at the limit", RxCount, ctMega644, {{100, "t"}, {2000, std::string(1, '\0')}}, true, 2000,
         ""},
        {"count reached early", RxCount, ctMega644, {{333, std::string("t\0", 2)}}, true, 333, ""},
        {"count reached after it", RxCount, ctMega644, {{100, "t"}, {2001, std::string(1, '\0')}}, false, 2000, ""},
    };
    window->setTerminalAttached(false);
    window->setSplitterAttached(false);
    const std::string block = "abcdefghijklmnop";
    for (const auto& c : cases) {
        boot.DetectedController = c.controller;
        boot.ClearRx();
        // Both the client's buffer and the device's queues are emptied, so that an answer of the
        // row before cannot satisfy this one.
        dev->purge(true, true);
        term.clear();
        for (const Arrival& a : c.arrivals)
            clock.schedule(a.atMs, [this, bytes = a.bytes] { dev->deliver(bytes); });
        const auto start = clock.nowMs();
        bool ok = false;
        switch (c.wait) {
        case Ack: ok = client->WaitForAck(); break;
        case ReadBack:
            // The 16 bytes arrive in two halves of eight, so a wait that ended on the first
            // arrival would compare half a block.
            ok = client->CompareReadBlock(reinterpret_cast<const std::uint8_t*>(block.data()), boot.BootRxBuffer.data(),
                                          16, 16);
            break;
        case RxCount:
            // Success is read from the count itself. With 10 as the second argument the wait lasts
            // up to 2000 ms, so the 't' at 100 ms does not end it, while a second byte at 2000 ms
            // still counts.
            client->WaitForRxCount(2, 10);
            ok = boot.BootRxCount >= 2;
            break;
        }
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(clock.nowMs() - start, c.endsAtMs) << c.name;
        EXPECT_EQ(text(), c.text) << c.name;
        clock.advance(10);  // what came late lands before the next case
    }
}

// Closing the program ends every wait within a poll, without its dots.
TEST_F(BootLink, ClosingTheProgramEndsAWait)
{
    const struct {
        const char* name;
        std::function<bool(BootLink&)> wait;
        const char* text;
    } cases[] = {
        {"ack", [](BootLink& t) { return t.client->WaitForAck(); }, "."},  // the dot at 500 ms came before
        {"read-back",
         [](BootLink& t) {
             return t.client->CompareReadBlock(t.fw->FirmwareImage.data(), t.boot.BootRxBuffer.data(), 256, 256);
         },
         "TIMEOUT"},
        {"byte count",
         [](BootLink& t) {
             t.client->WaitForRxCount(3, 10);
             return t.boot.BootRxCount >= 3;
         },
         ""},
    };
    for (const auto& c : cases) {
        boot.DetectedController = ctStr91x;
        boot.ClearRx();
        term.clear();
        // 702 ms lies behind the first dot at 500 ms and before the limits: 750 ms for the
        // read-back, 2000 ms for the count and 5000 ms for this controller's acknowledge. So the
        // flag ends the wait, and the read-back still writes its "TIMEOUT".
        clock.schedule(702, [this] { clock.setTerminating(true); });
        const auto start = clock.nowMs();
        EXPECT_FALSE(c.wait(*this)) << c.name;
        EXPECT_GE(clock.nowMs() - start, 702) << c.name;
        EXPECT_LE(clock.nowMs() - start, 707) << c.name;
        EXPECT_EQ(text(), c.text) << c.name;
        clock.setTerminating(false);
    }
}

// With the answers 7 ms after each command, every block goes out the moment its acknowledge (or its
// read-back bytes) arrived: 'A' and four blocks take five answer times.
TEST_F(BootLink, BlocksFollowTheirAnswersWithoutAPause)
{
    reset(Device(0x74, 64));
    setImage(256);
    ASSERT_TRUE(client->ConnectBootloader(false));
    ASSERT_TRUE(client->EraseFlash());
    // Set after connecting and erasing, so the measured spans hold nothing but answers of 7 ms:
    // five of them make 35 ms.
    sim->latencyMs = 7;
    auto start = clock.nowMs();
    ASSERT_TRUE(client->WriteFlashImage(256));
    EXPECT_EQ(clock.nowMs() - start, 5 * 7);
    start = clock.nowMs();
    ASSERT_TRUE(client->VerifyFlashImage(256));
    EXPECT_EQ(clock.nowMs() - start, 5 * 7);
}

// The simulated bootloader's own reply delays: an erase answered at the acknowledge limit succeeds, one a
// millisecond later fails with the wait's dots; a read-back block at its limit compares, one later times out.
TEST_F(BootLink, SlowBootloaderAnswersAtTheLimits)
{
    const struct {
        std::uint8_t code;
        std::int64_t eraseMs;
        bool ok;
        const char* text;
    } erases[] = {
        {0x74, 1000, true, ".."}, {0x74, 1001, false, ".."}, {0xE0, 5000, true, ".........."},
        {0xE0, 5001, false, ".........."},
    };
    for (const auto& c : erases) {
        BootloaderConfig cfg = Device(c.code);
        // The erase is answered by an ordinary acknowledge, so the limit is that of the
        // controller: 1000 ms, or 5000 ms for STR91x.
        cfg.eraseMs = c.eraseMs;
        reset(cfg);
        setImage(256);
        ASSERT_TRUE(client->ConnectBootloader(false));
        term.clear();
        EXPECT_EQ(client->EraseFlash(), c.ok) << int(c.code) << " " << c.eraseMs;
        EXPECT_EQ(text(), c.text) << int(c.code) << " " << c.eraseMs;
        client->EndBootloaderSession();
    }
    for (const std::int64_t latency : {750, 751}) {
        reset({});
        setImage(512);
        ASSERT_TRUE(client->ConnectBootloader(false));
        ASSERT_TRUE(client->EraseFlash());
        ASSERT_TRUE(client->WriteFlashImage(512));
        sim->latencyMs = latency;  // each 'g' reaches the board this long after it was sent
        term.clear();
        // 750 ms is within the 1000 ms acknowledge limit, so 'A' passes at both latencies; the
        // read-back limit of 750 ms is what separates them.
        EXPECT_EQ(client->VerifyFlashImage(512), latency == 750);
        // The acknowledge of 'A', as late, shows the dot of its first half second.
        EXPECT_EQ(text(), latency == 750 ? ".\n\rVerifying data." : ".\n\rVerifying data.TIMEOUT");
        client->EndBootloaderSession();
    }
}

TEST_F(BootLink, RawReceiveKeepsTwoThousandBytesAndAZero)
{
    window->setTerminalAttached(false);
    window->setSplitterAttached(false);
    dev->deliver(std::string(1500, 'a'));
    // 2300 bytes arrive and 2000 are kept: 1500 'a' and the first 500 'b'. The zero at index 2000
    // ends the text, so the array needs one place more than the count allows.
    dev->deliver(std::string(800, 'b'));
    EXPECT_EQ(boot.BootRxCount, 2000u);
    EXPECT_EQ(boot.BootRxBuffer[1999], 'b');
    EXPECT_EQ(boot.BootRxBuffer[2000], 0);
    // While the terminal is attached the bytes go to it, not to the buffer.
    boot.ClearRx();
    window->setTerminalAttached(true);
    dev->deliver("xyz");
    EXPECT_EQ(boot.BootRxCount, 0u);
    EXPECT_EQ(window->terminal.got, "xyz");
}

// ---- erase, program, verify ----

TEST_F(BootLink, TwentyFiveBlocksDotsProgressAndTheFinalLine)
{
    reset(Device(0x74, 16));
    setImage(400);
    ASSERT_TRUE(client->ConnectBootloader(false));
    ASSERT_TRUE(client->EraseFlash());
    term.clear();
    ASSERT_TRUE(client->WriteFlashImage(400));
    EXPECT_EQ(bl->blocks, 25);
    EXPECT_TRUE(flashHoldsImage(400));
    const std::string t = text();
    EXPECT_EQ(t.substr(0, 1), "\n");
    // Each block goes back to the line's start, blanks it with spaces and writes it anew, so 400 /
    // 16 = 25 blocks give 25 headings.
    EXPECT_EQ(Count(t, "\r                              \rTransmitting data... "), 25u);
    // Block n of 25, counted from 0, shows 4n percent, the share done before it. The last figure
    // is therefore 96, and 100% comes from the verify pass.
    EXPECT_TRUE(InOrder(t, {"data... 0%.", "data... 4%\r", "data... 40%.", "data... 80%.", "data... 96%"}));
    EXPECT_EQ(Count(t, "%."), 3u);  // dots after blocks 0, 10 and 20 only
    EXPECT_EQ(monitor.history[3].size(), 25u);
    EXPECT_EQ(monitor.lines[3], "Progress:  96%");
    EXPECT_EQ(monitor.history[3][0], "Progress:   0%");

    term.clear();
    ASSERT_TRUE(client->VerifyFlashImage(400));
    EXPECT_EQ(text(), "\n\rVerifying data...");
    EXPECT_EQ(monitor.lines[3], "Progress: 100%");
}

TEST_F(BootLink, SizeOneAboveAMultipleSendsOneMoreFullBlock)
{
    const struct {
        // The count is rounded up: 513 and 767 bytes need 3 blocks of 256, just as 768 would.
        std::uint32_t size;
        int blocks;
    } cases[] = {{0, 0}, {256, 1}, {512, 2}, {513, 3}, {767, 3}};
    for (const auto& c : cases) {
        reset({});
        setImage(c.size, c.size);
        // Bytes past the image's end go out as the image buffer holds them.
        fw->FirmwareImage[c.size] = 0x5A;
        ASSERT_TRUE(client->ConnectBootloader(false));
        ASSERT_TRUE(client->EraseFlash());
        ASSERT_TRUE(client->WriteFlashImage(c.size)) << c.size;
        EXPECT_EQ(bl->blocks, c.blocks) << c.size;
        EXPECT_TRUE(flashHoldsImage(c.size));
        // For 513 bytes three blocks cover 768, so the marker behind the image reaches the flash.
        // For 512 the blocks end with the image, and the erased 0xFF stays.
        EXPECT_EQ(bl->flash[c.size], c.blocks * 256u > c.size ? 0x5A : 0xFF) << c.size;
        ASSERT_TRUE(client->VerifyFlashImage(c.size)) << c.size;
        EXPECT_EQ(monitor.lines[3], "Progress: 100%");
        const auto reads = std::count(bl->commands.begin(), bl->commands.end(), 'g');
        // Verify rounds the same way, so a size of 0 reads nothing and still reports 100%.
        EXPECT_EQ(reads, c.blocks) << c.size;
        client->EndBootloaderSession();
    }
}

TEST_F(BootLink, ImageFillingTheWholeBufferPadsTheLastBlockWithZeros)
{
    constexpr std::uint32_t whole = FirmwareImageState::FirmwareImageSize;  // 563,200 = 1877 * 300 + 100
    BootloaderConfig cfg = Device(0x78, 300);
    // 1878 blocks of 300 write 563,400 bytes, 200 more than the image, and the simulated flash
    // must hold them.
    cfg.flashSize = 600000;
    reset(cfg);
    ASSERT_TRUE(client->ConnectBootloader(false));
    // Loaded after connecting, because 563,200 bytes are over the 260,095 that the connection
    // accepts for this controller.
    setImage(whole, 11);
    ASSERT_TRUE(client->EraseFlash());
    ASSERT_TRUE(client->WriteFlashImage(whole));
    EXPECT_EQ(bl->blocks, 1878);
    EXPECT_TRUE(flashHoldsImage(whole));
    // The last block takes 100 bytes from the image; reading on would leave the array, so the
    // other 200 go out as zeros.
    EXPECT_TRUE(std::all_of(bl->flash.begin() + whole, bl->flash.begin() + whole + 200, [](auto b) { return b == 0; }));
    EXPECT_TRUE(client->VerifyFlashImage(whole));
}

TEST_F(BootLink, Str91xErasesWithTheSizeAndSendsTheCrcTrailer)
{
    // Ties Crc16 to a number from outside; the checks below use the same function for the expected
    // value and could not notice a wrong polynomial.
    EXPECT_EQ(Crc16(reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0x29B1);  // the catalogue's check

    reset(Device(0xE0));
    setImage(600);
    ASSERT_TRUE(client->ConnectBootloader(false));
    ASSERT_TRUE(client->EraseFlash());
    EXPECT_EQ(bl->commands.substr(bl->commands.size() - 2), "Xe");
    ASSERT_TRUE(bl->announcedSize);
    // The announced size is the unrounded one: 600, although the three blocks sent later cover 768
    // bytes.
    EXPECT_EQ(*bl->announcedSize, 600u);
    dev->written.clear();
    ASSERT_TRUE(client->WriteFlashImage(600));  // the board checks every trailer
    EXPECT_EQ(bl->blocks, 3);
    EXPECT_TRUE(flashHoldsImage(600));
    // The first block on the wire: 'B' 1 0 'F', 256 bytes, the CRC high byte first.
    const std::uint16_t crc = Crc16(fw->FirmwareImage.data(), 256);
    // Offset 3 skips the 'A' command. Four header bytes and 256 data bytes put the CRC at offsets
    // 260 and 261 of the block.
    const std::string first = dev->written.substr(3, 4 + 256 + 2);
    EXPECT_EQ(first.substr(0, 4), std::string("B\x01\x00" "F",
                                              4));
    EXPECT_EQ(static_cast<std::uint8_t>(first[260]), crc >> 8);
    EXPECT_EQ(static_cast<std::uint8_t>(first[261]), crc & 0xFF);
}

TEST_F(BootLink, BlockAnsweredWithCrcErrorOrNotAtAllFailsAtOnce)
{
    const struct {
        bool crc;
        const char* tail;
    } cases[] = {{true, ".CRC-ERROR."}, {false, ".."}};
    for (const auto& c : cases) {
        reset({});
        setImage(2048);
        if (c.crc)
            bl->faults.crcErrorBlocks = {3};
        else
            bl->faults.dropAckBlocks = {3};
        ASSERT_TRUE(client->ConnectBootloader(false));
        term.clear();
        EXPECT_FALSE(client->WriteFlashImage(2048));
        // Blocks count from 0, so the fault at 3 hits the fourth of eight, and the count stops at
        // 4.
        EXPECT_EQ(bl->blocks, 4);  // not sent again
        const std::string t = text();
        EXPECT_EQ(t.substr(t.size() - std::string(c.tail).size()), c.tail) << t;
        client->EndBootloaderSession();
    }
}

TEST_F(BootLink, RqxRecordsStreamOneResendAndTheDamagedFile)
{
    std::string unused;
    // Each record is its payload plus two length bytes: 42, 5 and 102, and the empty end record 2,
    // which makes 151 bytes.
    const auto bytes = test::MakeRqx({40, 3, 100}, unused);
    const auto load = [&] {
        std::copy(bytes.begin(), bytes.end(), fw->FirmwareImage.begin());
        fw->ProgramSize = static_cast<std::uint32_t>(bytes.size());
        client->FirmwareFileName = "/fw/MEGA644/app.rqx";
    };

    // A record not acknowledged once is sent again and the stream goes on.
    reset({});
    load();
    bl->faults.dropAckBlocks = {1};
    ASSERT_TRUE(client->ConnectBootloader(false));
    term.clear();
    ASSERT_TRUE(client->WriteFlashImage(fw->ProgramSize));
    EXPECT_EQ(bl->blocks, 5);
    ASSERT_EQ(bl->records.size(), 4u);
    EXPECT_EQ(bl->records[1].size(), 5u);
    EXPECT_TRUE(flashHoldsImage(bytes.size()));
    // Skips the "tTVb" of the connection. 'C' opens the stream, and the five 'r' are four records
    // and one resend.
    EXPECT_EQ(bl->commands.substr(4), "Crrrrr");
    EXPECT_EQ(text().find("CRC error"), std::string::npos);
    EXPECT_EQ(Count(text(), "Transmitting data... "), 5u);
    // Acknowledged bytes of 151: the resent record shows the same percentage twice.
    EXPECT_TRUE(InOrder(text(), {"data... 0%", "data... 27%..", "data... 27%", "data... 31%", "data... 98%"}));
    // The stream's bytes read back as they were sent.
    EXPECT_TRUE(client->VerifyFlashImage(fw->ProgramSize));
    client->EndBootloaderSession();

    // Two failures in a row: the file is damaged.
    reset({});
    load();
    // Faults count transfers, not records, so 1 and 2 are the first try and the resend of the
    // second record.
    bl->faults.crcErrorBlocks = {1, 2};
    ASSERT_TRUE(client->ConnectBootloader(false));
    term.clear();
    EXPECT_FALSE(client->WriteFlashImage(fw->ProgramSize));
    EXPECT_EQ(Count(text(), ".CRC-ERROR."), 2u);
    EXPECT_EQ(text().substr(text().size() - 27), "\n\rCRC error. File damaged.\n");
    client->EndBootloaderSession();
}

TEST_F(BootLink, RqxSwitchIsCaseExact)
{
    // The switch looks for ".rqx" or ".RQX" anywhere in the path: a folder name is enough, while a
    // file with the mixed case ".Rqx" goes out as plain blocks.
    const struct {
        const char* path;
        bool stream;
    } cases[] = {{"/f/MEGA644/a.rqx", true},
                 {"/f/MEGA644/a.RQX", true},
                 {"/f/MEGA644/a.Rqx", false},
                 {"/f/x.rqx/MEGA644/a.hex", true}};
    for (const auto& c : cases) {
        reset({});
        std::string unused;
        const auto bytes = test::MakeRqx({10}, unused);
        std::copy(bytes.begin(), bytes.end(), fw->FirmwareImage.begin());
        fw->ProgramSize = static_cast<std::uint32_t>(bytes.size());
        client->FirmwareFileName = c.path;
        ASSERT_TRUE(client->ConnectBootloader(false));
        EXPECT_TRUE(client->WriteFlashImage(fw->ProgramSize));
        EXPECT_EQ(bl->commands.find('C') != std::string::npos, c.stream) << c.path;
        client->EndBootloaderSession();
    }
    // Size 0: only 'C'.
    reset({});
    fw->ProgramSize = 0;
    client->FirmwareFileName = "/f/a.rqx";
    ASSERT_TRUE(client->ConnectBootloader(false));
    EXPECT_TRUE(client->WriteFlashImage(0));
    EXPECT_EQ(bl->commands, "tTVbC");
}

TEST_F(BootLink, ReadBackMismatchAndTimeout)
{
    reset({});
    setImage(1024);
    fw->FirmwareImage[256 + 5] = 0x0C;
    bl->faults.flipReadBackAt = 256 + 5;
    // 0x0C XOR 0xFF is 0xF3, and the read-back 0x0C XOR 0xF3 gives the 0xFF in the message.
    bl->faults.flipMask = 0x0C ^ 0xFF;
    ASSERT_TRUE(client->ConnectBootloader(false));
    ASSERT_TRUE(client->EraseFlash());
    ASSERT_TRUE(client->WriteFlashImage(1024));
    term.clear();
    EXPECT_FALSE(client->VerifyFlashImage(1024));
    // The position counts within the block: image offset 261 is byte 5 of the second block.
    EXPECT_EQ(text(), "\n\rVerifying data. Pos 5: 0C != FF ");
    client->EndBootloaderSession();

    // A block larger than the 2,000 bytes the receive buffer keeps never completes.
    reset(Device(0x74, 2048));
    setImage(2048);
    ASSERT_TRUE(client->ConnectBootloader(false));
    term.clear();
    const auto start = clock.nowMs();
    EXPECT_FALSE(client->VerifyFlashImage(2048));
    EXPECT_EQ(text(), "\n\rVerifying data.TIMEOUT");
    // The bound is the 750 ms read-back limit with 10 ms to spare. Nothing had to be written
    // first, since the block cannot complete.
    EXPECT_LE(clock.nowMs() - start, 760);
}

// ---- EEPROM reset ----

TEST_F(BootLink, EepromResetAsksThenWritesFourBytes)
{
    // With No the client stops at the question: nothing is sent, and the terminal is not cleared.
    dialogs.answers = {MsgAnswer::No};
    client->ReinitEeprom();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "EEPROM initalisieren...");
    EXPECT_EQ(dialogs.boxes[0].text,
              "Wollen Sie wirklich das EEPROM neu initalisieren ?\n\nAlle Parameter werden auf Defaultwerte "
              "zur\xFC" "ckgesetzt !");
    EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::Question);
    EXPECT_EQ(dialogs.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(term.clears, 1);  // only the fixture's own
    EXPECT_TRUE(dev->written.empty());

    // A value other than 0xFF, so the four written bytes stand out and byte 4 shows that the write
    // went no further.
    std::fill(bl->eeprom.begin(), bl->eeprom.end(), 0x11);
    dialogs.answers = {MsgAnswer::Yes};
    client->ReinitEeprom();
    EXPECT_EQ(term.clears, 2);
    EXPECT_TRUE(std::all_of(bl->eeprom.begin(), bl->eeprom.begin() + 4, [](auto b) { return b == 0xFF; }));
    EXPECT_EQ(bl->eeprom[4], 0x11);
    // The length 8 is given because the text holds a zero byte: 'B', the count 0 4 with its high
    // byte first, 'E' and four 0xFF.
    EXPECT_NE(dev->written.find(std::string("B\x00\x04" "E\xFF\xFF\xFF\xFF",
                                            8)),
              std::string::npos);
    EXPECT_EQ(term.pieces.front().colour, AlertColour);
    EXPECT_EQ(term.pieces.front().text.substr(0, 25), "EEPROM neu initalisieren:");
    EXPECT_TRUE(InOrder(text(), {"EEPROM neu initalisieren:", "\n\rBuffer: 256 Bytes",
                                 "\n\rEEPROM init. vorbereiten...", "\n\rReset..."}));
    EXPECT_FALSE(sim->board().inBootloader());
    EXPECT_TRUE(window->buttonsEnabled);
}

TEST_F(BootLink, EepromResetWithoutBootloaderWritesNothing)
{
    BootloaderConfig cfg;
    cfg.wakeupsBeforeAnswer = -1;
    reset(cfg);
    client->ReinitEeprom();
    // The closing steps run after the failed connection too, while the heading that precedes the
    // write is absent.
    EXPECT_TRUE(InOrder(text(), {"EEPROM neu initalisieren:", "\n\rTIMEOUT!", "\n\rReset..."}));
    EXPECT_EQ(text().find("vorbereiten"), std::string::npos);
    EXPECT_EQ(dev->written.find(std::string("B\x00\x04" "E",
                                            4)),
              std::string::npos);
}

// ---- leaving ----

TEST_F(BootLink, LeavingResumesAShownMonitorAfterHalfASecond)
{
    for (const bool shown : {true, false}) {
        reset({});
        // Assigned in place, so the pointer that reset() gave the client stays valid.
        monitor = test::FakeMonitor(&clock);
        monitor.shown = shown;
        monitor.transfer = true;
        // Starts disabled, so the result shows whether leaving enabled the monitor window: a
        // hidden one is left as it was.
        monitor.windowEnabled = false;
        ASSERT_TRUE(client->ConnectBootloader(false));
        const auto start = clock.nowMs();
        client->EndBootloaderSession();
        // Leaving itself takes 300 ms; a shown monitor adds the half second before it polls again.
        EXPECT_EQ(clock.nowMs() - start, shown ? 800 : 300);
        EXPECT_FALSE(monitor.transfer);
        EXPECT_EQ(monitor.polling, shown);
        EXPECT_EQ(monitor.windowEnabled, shown);
        if (shown) {
            EXPECT_EQ(monitor.lastTime("poll+") - start, 800);
        }
    }
    // Without a monitor every call is skipped.
    reset({});
    client->setMonitor(nullptr);
    ASSERT_TRUE(client->ConnectBootloader(false));
    client->EndBootloaderSession();
    EXPECT_TRUE(window->buttonsEnabled);
}

// ---- the whole update from a file ----

struct BootUpdate : BootLink {
    // The folder's own name holds no controller name, so the subfolder in a test's file name
    // decides the name test.
    test::TempFolder folder;
    std::string write(const std::string& name, const std::string& text)
    {
        const auto p = folder.path() / name;
        test::WriteFile(p, text);
        return p.string();
    }
};

TEST_F(BootUpdate, HexFileIsWrittenVerifiedAndReportedInOrder)
{
    const auto data = test::PatternBytes(1000, 5);
    const std::string path = write("MEGA644/fw.hex", test::MakeHex(data));
    monitor.shown = true;
    monitor.transfer = true;
    int succeeded = 0;
    // The arguments ask for the verify pass and hand over a callback, which must run once on
    // success; the failure test below expects 0 calls.
    ASSERT_TRUE(RunFirmwareUpdate(*client, path, true, HcxKeys{}, [&] { ++succeeded; }));
    EXPECT_EQ(succeeded, 1);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), bl->flash.begin()));
    EXPECT_FALSE(sim->board().inBootloader());
    // One clear from the fixture and one from the update.
    EXPECT_EQ(term.clears, 2);
    EXPECT_TRUE(InOrder(text(), {"Flashprogramm - Update",
                                 "\n\r============================",
                                 "\n\r",
                                 path,
                                 "\n\rReading file...",
                                 "OK",
                                 "\n\rProgramsize: 1000 Bytes",
                                 "\r\nConnecting (ggf. Resetten).",
                                 "OK",
                                 "\n\rController: MEGA644",
                                 "\n\rBootloader V1.2",
                                 "\n\rBuffer: 256 Bytes",
                                 "\n\rErasing flash...",
                                 "OK",
                                 "\n",
                                 "Transmitting data... 0%.",
                                 "Transmitting data... 66%",
                                 "\rTransmitting data........",
                                 "OK",
                                 "\n\rVerifying data.",
                                 "OK",
                                 "\n\rReset..."}));
    EXPECT_EQ(term.pieces[0].colour, AlertColour);
    EXPECT_EQ(term.pieces[0].text, "Flashprogramm - Update\n\r============================");
    EXPECT_EQ(term.textIn(OkColour), "OKOKOKOKOK");  // read, connected, erased, written, verified
    EXPECT_EQ(monitor.history[2],
              (std::vector<std::string>{"Connecting...", "Erasing...", "Programming...", "Verifying..."}));
    EXPECT_EQ(monitor.lines[3], "Progress: 100%");
    EXPECT_FALSE(monitor.transfer);
    EXPECT_TRUE(monitor.polling);
    EXPECT_TRUE(window->buttonsEnabled);
}

TEST_F(BootUpdate, WithoutVerifyOrOnStr91xTheUpdateEndsAfterProgramming)
{
    const auto data = test::PatternBytes(300, 9);
    for (const bool str9 : {false, true}) {
        reset(Device(str9 ? 0xE0 : 0x74));
        const std::string path = write(str9 ? "STR9/fw.hex" : "MEGA644/fw.hex", test::MakeHex(data));
        // The flag str9 is also the verify argument: the MEGA644 run has it off, while the STR91x
        // run has it on and still reads nothing back.
        ASSERT_TRUE(RunFirmwareUpdate(*client, path, str9, HcxKeys{}, nullptr));
        EXPECT_EQ(text().find("Verifying"), std::string::npos);
        EXPECT_EQ(monitor.history[2].back(), "Programming...");
        EXPECT_EQ(bl->commands.find('g'), std::string::npos);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), bl->flash.begin()));
    }
}

TEST_F(BootUpdate, FailuresEndWithTheirMessageAndTheClosingSteps)
{
    // 2000 bytes make eight blocks of 256. The wrong byte at 1500 is in block 5, counted from 0:
    // 1500 - 5 * 256 = 220, the position in the message.
    const auto data = test::PatternBytes(2000, 4);
    const struct {
        const char* name;
        std::function<void(BootUpdate&)> arrange;
        const char* message;
        bool error;  // "ERROR" added after the step's own message
    } cases[] = {
        {"no bootloader", [](BootUpdate& t) { t.bl->config.wakeupsBeforeAnswer = -1; }, "\n\rTIMEOUT!", false},
        {"wrong controller",
         [](BootUpdate& t) {
             t.bl->faults.deviceAnswer = std::array<std::uint8_t, 2>{0x78, 0};
         },
         "\n\rERROR: Controllertype mismatch !", false},
        {"missing ack", [](BootUpdate& t) { t.bl->faults.dropAckBlocks = {2}; }, "..ERROR", true},
        {"CRC error", [](BootUpdate& t) { t.bl->faults.crcErrorBlocks = {0}; }, ".CRC-ERROR.ERROR", true},
        {"silent", [](BootUpdate& t) { t.bl->faults.silentAfterBlocks = 5; }, "..ERROR", true},
        {"wrong byte", [](BootUpdate& t) { t.bl->faults.flipReadBackAt = 1500; }, " Pos 220: ", true},
    };
    for (const auto& c : cases) {
        reset({});
        const std::string path = write("MEGA644/fw.hex", test::MakeHex(data));
        // Comes after reset(), since the faults live in the bootloader that reset() creates.
        c.arrange(*this);
        // Raised by hand so that the check below proves the closing steps lowered it.
        monitor.transfer = true;
        int succeeded = 0;
        EXPECT_FALSE(RunFirmwareUpdate(*client, path, true, HcxKeys{}, [&] { ++succeeded; })) << c.name;
        EXPECT_EQ(succeeded, 0);
        const std::string t = text();
        EXPECT_TRUE(InOrder(t, {c.message, "\n\rReset..."})) << c.name << "\n" << t;
        // A failed connection has already named its cause, so "ERROR" follows a failing write or
        // verify but not a time-out or a mismatch.
        EXPECT_EQ(t.find("ERROR\n\rReset...") != std::string::npos, c.error) << c.name;
        EXPECT_FALSE(monitor.transfer) << c.name;
        EXPECT_TRUE(window->buttonsEnabled && window->terminalAttached() && window->splitterAttached()) << c.name;
    }
}

TEST_F(BootUpdate, WriteFailureClosesThePortAndLeavesOutTheResultPieces)
{
    const std::string path = write("MEGA644/fw.hex", test::MakeHex(test::PatternBytes(600, 2)));
    // The monitor line is written between erasing and the first block, which makes it the hook for
    // a write failure at exactly that point: the erase still ends with "OK".
    monitor.onLine = [this](int index, std::string_view text) {
        if (index == 2 && text == "Programming...")
            dev->failWrite = true;
    };
    EXPECT_FALSE(RunFirmwareUpdate(*client, path, true, HcxKeys{}, nullptr));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "ERROR");
    EXPECT_EQ(dialogs.boxes[0].text, "Write Error - Comport disabled !");
    EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::Error);
    EXPECT_FALSE(port->isOpen());
    // The message box takes the place of the terminal's "ERROR" here, so the alert text must not
    // hold it.
    EXPECT_EQ(term.textIn(AlertColour).find("ERROR"), std::string::npos);
    EXPECT_TRUE(InOrder(text(), {"Erasing flash...OK", "\n\rReset..."}));
}

// A port lost while the update owns it is reported as a failed write, once, and the update takes its
// failure path with its "ERROR"; outside a session the port just closes.
TEST_F(BootUpdate, LostPortShowsTheWriteErrorOnceAndTheFailurePath)
{
    // 25 blocks make each one 4 percent, so pulling the device at the fourth block leaves 12% on
    // screen.
    const auto data = test::PatternBytes(25 * 256, 6);
    const std::string block("B\x01\x00" "F", 4);
    const std::string readBack("g\x01\x00" "F", 4);
    const struct {
        const char* name;
        std::string at;
        int nth;
        std::vector<std::string> lines;  // in order, the last one before "\n\rReset..."
        bool error;                      // "ERROR" right before "\n\rReset..."
        bool succeeded;
    } cases[] = {
        {"waking", "\x1B", 1, {"Connecting (ggf. Resetten).", "\n\rTIMEOUT!"}, false, false},
        {"erasing", "e", 1, {"\n\rErasing flash...", ".."}, true, false},
        {"at 12 %", block, 4, {"Erasing flash...OK", "Transmitting data... 12%.."}, true, false},
        {"verifying", readBack, 2, {"\n\rVerifying data.", "TIMEOUT"}, true, false},
        {"leaving", "E", 1, {"\n\rVerifying data", "OK"}, false, true},
    };
    for (const auto& c : cases) {
        reset({});
        // reset() keeps the dialogs, so the box of the row before would be counted again.
        dialogs.boxes.clear();
        const std::string path = write("MEGA644/fw.hex", test::MakeHex(data));
        test::PullDeviceAt(*dev, clock, c.at, c.nth);
        monitor.transfer = true;
        // Losing the port at 'E' still counts as success, because the flash was written and
        // verified by then; the box appears all the same.
        EXPECT_EQ(RunFirmwareUpdate(*client, path, true, HcxKeys{}, nullptr), c.succeeded) << c.name;
        EXPECT_TRUE(test::PortDisabledBoxOnce(dialogs)) << c.name;
        EXPECT_FALSE(port->isOpen()) << c.name;
        const std::string t = text();
        auto lines = c.lines;
        // The closing text is joined to "ERROR" where one is due, so nothing may stand between the
        // two.
        lines.push_back(std::string(c.error ? "ERROR" : "") + "\n\rReset...");
        EXPECT_TRUE(InOrder(t, lines)) << c.name;
        EXPECT_EQ(t.find("ERROR\n\rReset...") != std::string::npos, c.error) << c.name << "\n" << t;
        if (c.error) {
            EXPECT_EQ(term.pieces[term.pieces.size() - 2].colour, AlertColour) << c.name;
        }
        EXPECT_FALSE(client->sessionOpen()) << c.name;
        EXPECT_FALSE(monitor.transfer) << c.name;
        EXPECT_TRUE(window->buttonsEnabled && window->terminalAttached() && window->splitterAttached()) << c.name;
    }

    // Without a session a lost port closes without a word.
    ASSERT_TRUE(port->open());
    dev->pull();
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(BootLink, LostPortDuringTheEepromResetShowsTheWriteErrorOnce)
{
    dialogs.answers = {MsgAnswer::Yes};
    test::PullDeviceAt(*dev, clock, std::string("B\x00\x04" "E", 4));
    client->ReinitEeprom();
    ASSERT_EQ(dialogs.boxes.size(), 2u);  // the question, then the write error
    // Takes the question out, so that the helper sees the write error alone.
    dialogs.boxes.erase(dialogs.boxes.begin());
    EXPECT_TRUE(test::PortDisabledBoxOnce(dialogs));
    EXPECT_TRUE(InOrder(text(), {"\n\rEEPROM init. vorbereiten...", "\n\rReset..."}));
    EXPECT_TRUE(window->buttonsEnabled);
}

TEST_F(BootUpdate, UnreadableFilesEndInTheClosingStepsWithoutTheBootloader)
{
    // A HEX error: the reader's message, then the closing steps; the bootloader is not contacted.
    const std::string bad = write("MEGA644/bad.hex", ":0400000001020304F1\r\n\r\n");
    monitor.transfer = true;
    EXPECT_FALSE(RunFirmwareUpdate(*client, bad, true, HcxKeys{}, nullptr));
    EXPECT_TRUE(InOrder(text(), {"Checksum error in line 1", "\n\rReset..."}));
    EXPECT_EQ(bl->sessions, 0);
    EXPECT_FALSE(monitor.transfer);

    // A missing file: the closing steps, then the error goes on to the caller.
    monitor.transfer = true;
    // The closing steps must run before the exception leaves, or the window would stay locked.
    EXPECT_THROW(RunFirmwareUpdate(*client, (folder.path() / "MEGA644/none.hex").string(), true, HcxKeys{}, nullptr),
                 FirmwareFileError);
    EXPECT_NE(text().find("\n\rReset..."), std::string::npos);
    EXPECT_FALSE(monitor.transfer);
    EXPECT_TRUE(window->buttonsEnabled);
}

TEST(FirmwareFileTimeTest, MissingFileIsMinusOneAndATouchChangesIt)
{
    test::TempFolder folder;
    const auto p = folder.path() / "fw.hex";
    EXPECT_EQ(FirmwareFileTime(p.string()), -1);
    test::WriteFile(p, "x");
    const auto t = FirmwareFileTime(p.string());
    EXPECT_NE(t, -1);
    // A whole hour is far above the resolution of file times, so the change cannot be lost in
    // rounding. The time moves back, so the test also covers a file that became older.
    std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) - std::chrono::hours(1));
    EXPECT_NE(FirmwareFileTime(p.string()), t);
}

}  // namespace
