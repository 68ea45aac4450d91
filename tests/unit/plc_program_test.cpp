// PLC program files: data lines, words, header limits, the image bytes and the checksum.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "devsim/BootloaderSim.h"
#include "devsim/VirtualBoard.h"
#include "main/BootloaderClient.h"
#include "main/FrameWriter.h"
#include "main/PlcProgramFile.h"
#include "main/PlcSettings.h"
#include "main/PlcTransfer.h"
#include "platform/ComPort.h"
#include "platform/fake/FakeSerialDevice.h"
#include "platform/fake/MemorySettings.h"
#include "platform/fake/RecordingTerminal.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/fake/VirtualClock.h"
#include "support/BootFakes.h"

using namespace rq;
using rq::devsim::BootloaderConfig;
using rq::devsim::BootloaderSim;
using rq::devsim::VirtualBoard;

namespace {

std::vector<std::uint8_t> ImageBytes(const std::string& fileText, std::uint32_t* length = nullptr)
{
    std::array<std::uint8_t, PlcImageSize> image{};
    const auto file = ReadPlcProgramText(fileText);
    const std::uint32_t n = BuildPlcImage(file.Memo2, image);
    if (length)
        *length = n;
    // The returned length counts the bytes the program needs and can exceed the image, so the
    // slice is capped at the size of the array.
    return std::vector<std::uint8_t>(image.begin(), image.begin() + std::min<std::size_t>(n, image.size()));
}

TEST(PlcProgramFile, KeepsDataLinesInOrderWithEveryLineEnding)
{
    struct Row {
        std::string text;
        std::vector<std::string> memo2;
        std::size_t memo1Lines;
    };
    // Memo1 receives every line, Memo2 only those that are neither empty nor start with a
    // semicolon. LF, CR and CRLF each end one line, and a last line without an ending still
    // counts. A space before the semicolon makes the line data.
    const std::vector<Row> rows = {
        {"", {}, 0},
        {"; only a comment\r\n;another\r\n", {}, 2},
        {"\r\n\r\n", {}, 2},
        {"1:2:3\r\n;c\r\n\r\n4:5\r\n", {"1:2:3", "4:5"}, 4},
        {"1\n2\r3\r\n4", {"1", "2", "3", "4"}, 4},
        {" ;not a comment", {" ;not a comment"}, 1},
    };
    for (const auto& row : rows) {
        const auto file = ReadPlcProgramText(row.text);
        EXPECT_EQ(file.Memo2, row.memo2) << row.text;
        EXPECT_EQ(file.Memo1.size(), row.memo1Lines) << row.text;
    }
}

TEST(PlcProgramFile, SplitsWordsOnRunsOfColons)
{
    struct Row {
        std::string line;
        std::vector<std::string_view> words;
    };
    // A run of colons counts as one separator, and colons at either end add no empty words. Spaces
    // do not split. The words are views, so the line they were cut from has to outlive them.
    const std::vector<Row> rows = {
        {"1:2:3", {"1", "2", "3"}}, {"1::::2", {"1", "2"}}, {":1:", {"1"}}, {":::", {}}, {"a b:c", {"a b", "c"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SplitPlcWords(row.line), row.words) << row.line;
}

TEST(PlcProgramFile, ParsesHexWords)
{
    struct Row {
        std::string word;
        std::optional<std::uint32_t> value;
    };
    // The value has to fit in 32 bits, whatever the number of digits: "000000001" has nine and is
    // 1, while "100000000" needs 33 bits and is refused. One leading dollar sign is allowed; "0x"
    // is not, as x is no hex digit.
    const std::vector<Row> rows = {
        {"0", 0u},         {"ff", 0xFFu},     {"$Ab", 0xABu}, {"100", 0x100u}, {"FFFFFFFF", 0xFFFFFFFFu},
        {"000000001", 1u}, {"100000000", {}}, {"$", {}},      {"", {}},        {"1 2", {}},
        {" 1", {}},        {"1g", {}},        {"$$1", {}},    {"-1", {}},      {"0x10", {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ParsePlcHex(row.word), row.value) << row.word;
}

TEST(PlcProgramFile, ReadsHeaderAndSignalBytes)
{
    struct Row {
        std::vector<std::string> lines;
        std::uint32_t buffer, oneBit, twoByte;
        std::uint64_t signalBytes;
    };
    // The signal bytes are oneBit / 8 + 1 + 2 * twoByte: 0x3F8 is 1016, so 127 + 1 = 128, and 7
    // with 0x3F gives 0 + 1 + 126 = 127. Only the first line is read as the header. An unreadable
    // word counts as 0, but one too large for 32 bits becomes 0xFFFFFFFF, so that it fails the
    // limit instead of passing as 0.
    const std::vector<Row> rows = {
        {{}, 0, 0, 0, 1},
        {{"100:0:0"}, 256, 0, 0, 1},
        {{"101:0:0"}, 257, 0, 0, 1},
        {{"20:3F8:0"}, 0x20, 0x3F8, 0, 128},
        {{"20:400:0"}, 0x20, 0x400, 0, 129},
        {{"20:7:3F"}, 0x20, 7, 0x3F, 127},
        {{"5"}, 5, 0, 0, 1},
        {{"x:y:z"}, 0, 0, 0, 1},
        {{"1:2:3", "FF:FF:FF"}, 1, 2, 3, 7},
        // twice 0x80000000 would wrap to 0 in 32 bits and pass the limit as 1 byte
        {{"0:0:80000000"}, 0, 0, 0x80000000u, 0x100000001ull},
        {{"123456789:0:0"}, 0xFFFFFFFFu, 0, 0, 1},
    };
    for (const auto& row : rows) {
        const auto h = ReadPlcHeader(row.lines);
        EXPECT_EQ(h.bufferSize, row.buffer);
        EXPECT_EQ(h.oneBitSignals, row.oneBit);
        EXPECT_EQ(h.twoByteSignals, row.twoByte);
        EXPECT_EQ(h.signalBytes(), row.signalBytes);
    }
}

TEST(PlcProgramFile, BuildsImageBytes)
{
    struct Row {
        std::string file;
        std::vector<std::uint8_t> data; // the bytes from offset 6
    };
    // The header line is stored as data like the lines after it. A number keeps its low eight
    // bits, so 100 gives 0x00 and $1FF gives 0xFF, and an unreadable word gives 0. Texts keep
    // their quotes and have their special letters mapped to other codes. The literal with \xDF is
    // split because the following e would be read as another hex digit.
    const std::vector<Row> rows = {
        {";comment only\r\n", {}},
        {"100:0:0\r\n", {0x00, 0x00, 0x00}},
        {"0:0:0\r\n1:\"a:b\":2\r\n", {0, 0, 0, 0x01, 0x22, 0x61, 0x3A, 0x62, 0x22, 0x02}},
        {"0\r\n\"Gr\xFC\xDF"
         "e\"",
         {0, 0x22, 'G', 'r', 0xF5, 0xE2, 'e', 0x22}},
        {"0\r\n\"\xE4\xF6\xB0\"", {0, 0x22, 0xE1, 0xEF, 0xDF, 0x22}},
        {"0\r\n\":1", {0, 0x22, 0x01}}, // a lone quote opens and closes a text
        {"0\r\n\"\"", {0, 0x22, 0x22}},
        {"0\r\n\"a::b\"", {0, 0x22, 'a', ':', 'b', 0x22}},          // the run of colons rejoins as one
        {"0\r\n\"open:x", {0, 0x22, 'o', 'p', 'e', 'n', ':', 'x'}}, // unterminated: ends with its line
        {"0\r\n\"open\r\n7", {0, 0x22, 'o', 'p', 'e', 'n', 0x07}},
        {"0\r\nzz:1 2:$1FF:ab\"", {0, 0x00, 0x00, 0xFF, 0x00}},
    };
    for (const auto& row : rows) {
        std::uint32_t n = 0;
        const auto bytes = ImageBytes(row.file, &n);
        // Six bytes precede the data: 0xAA, two for the checksum and three of 0xFF. Offsets 1 and
        // 2 are not compared here, because BuildPlcImage does not compute the sum; the transfer
        // tests put it there afterwards.
        ASSERT_EQ(n, row.data.size() + 6) << row.file;
        EXPECT_EQ(bytes[0], 0xAA);
        EXPECT_EQ(bytes[3], 0xFF);
        EXPECT_EQ(bytes[4], 0xFF);
        EXPECT_EQ(bytes[5], 0xFF);
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 6, bytes.end()), row.data) << row.file;
    }
}

TEST(PlcProgramFile, EveryBuildRefillsTheAreaWithFF)
{
    // The buffer is ten bytes longer than the image and filled with 0x11, so that leftovers from
    // an earlier build and writes beyond the area can both be seen. Two data bytes after the six
    // leading ones give a length of 8.
    std::array<std::uint8_t, PlcImageSize + 10> buffer{};
    buffer.fill(0x11);
    const std::uint32_t n = BuildPlcImage({"1:2"}, buffer);
    EXPECT_EQ(n, 8u);
    for (std::size_t i = n; i < PlcImageSize; ++i)
        ASSERT_EQ(buffer[i], 0xFF) << i;
    EXPECT_EQ(buffer[PlcImageSize], 0x11); // nothing beyond the image area
}

TEST(PlcProgramFile, OversizedProgramIsCountedButNeverWrittenPastTheArea)
{
    std::array<std::uint8_t, PlcImageSize + 16> buffer{};
    buffer.fill(0x11);
    std::string line;
    for (int i = 0; i < 9000; ++i)
        line += "5:";
    // Counting goes on after the area is full, 6 + 9000 = 9006, so the caller can recognise an
    // oversized program by its length. The writes stop at the last byte of the area, which still
    // receives its 5.
    const std::uint32_t n = BuildPlcImage({line}, std::span<std::uint8_t>(buffer).first(PlcImageSize));
    EXPECT_EQ(n, 9006u);
    EXPECT_EQ(buffer[PlcImageSize - 1], 0x05);
    for (std::size_t i = PlcImageSize; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0x11) << i;
}

TEST(PlcProgramFile, TerminatingWhileJoiningATextEndsWithZero)
{
    std::array<std::uint8_t, PlcImageSize> image{};
    int calls = 0;
    // The text falls apart into three words, and joining b and c to the first asks the callback
    // once each. Stopping at the second question returns 0, a length no finished build has, since
    // even an empty program gives 6.
    EXPECT_EQ(BuildPlcImage({"1:\"a:b:c\""}, image, [&] { return ++calls == 2; }), 0u);
    EXPECT_EQ(calls, 2);
    calls = 0;
    // Without a stop the length is 6 + 1 + 7 = 14: the number, then five characters and two
    // quotes.
    EXPECT_EQ(BuildPlcImage({"1:\"a:b:c\""}, image, [&] { return ++calls > 99; }), 14u);
    EXPECT_EQ(calls, 2); // one check per joined word, none for numbers
}

TEST(PlcProgramFile, ChecksumCoversOffset3ToMemoryEnd)
{
    std::array<std::uint8_t, PlcImageSize> image{};
    ASSERT_EQ(BuildPlcImage({"1:2"}, image), 8u);
    image[1] = 0x55; // the checksum bytes themselves stay outside the sum
    image[2] = 0x66;
    struct Row {
        std::uint32_t memorySize;
        std::uint16_t sum;
    };
    // For a size of 10 the sum covers offsets 3 to 9: three bytes of 0xFF, the data 1 and 2, and
    // two more 0xFF of filling, together 1278. Larger sums keep their low 16 bits. The size is
    // held between 10 and 8,192, the latter being the length of the image.
    const std::vector<Row> rows = {
        {10, static_cast<std::uint16_t>(3 * 0xFF + 1 + 2 + 2 * 0xFF)},
        {8, static_cast<std::uint16_t>(3 * 0xFF + 1 + 2 + 2 * 0xFF)}, // below 10: held at 10
        {8192, static_cast<std::uint16_t>((8192 - 3 - 2) * 0xFF + 1 + 2)},
        {100000, static_cast<std::uint16_t>((8192 - 3 - 2) * 0xFF + 1 + 2)}, // above 8,192: held there
    };
    for (const auto& row : rows)
        EXPECT_EQ(PlcChecksum(image, row.memorySize), row.sum) << row.memorySize;
}

// ---- load, transfer and erase against the simulated bootloader ----

struct PlcLink : ::testing::Test {
    // The objects refer to one another, so each is declared after those it uses and destroyed
    // before them. dev and bl are plain pointers into objects owned by port and sim; they are
    // valid only until the next reset.
    VirtualClock clock;
    FakeSerialDevice* dev = nullptr;
    std::unique_ptr<ComPort> port;
    ScriptedDialogs dialogs;
    RecordingTerminal term;
    BootConnectionState boot;
    std::unique_ptr<FirmwareImageState> fw = std::make_unique<FirmwareImageState>();
    std::unique_ptr<FrameWriter> writer;
    std::unique_ptr<test::FakeBootWindow> window;
    std::unique_ptr<BootloaderClient> client;
    std::unique_ptr<PlcTransfer> plc;
    std::unique_ptr<VirtualBoard> sim;
    BootloaderSim* bl = nullptr;

    void SetUp() override { reset(16); }
    void TearDown() override { sim.reset(); }

    // MEGA32 (no file-name test) with the given block size.
    void reset(std::uint16_t blockSize, bool answersErase = true)
    {
        // Taken down in reverse order of construction, so that nothing is left pointing at a
        // destroyed port or client. The clock, dialogs, terminal, boot state and firmware state
        // are not rebuilt and carry over between the rows of a test.
        sim.reset();
        plc.reset();
        client.reset();
        window.reset();
        writer.reset();
        port.reset();
        auto d = std::make_unique<FakeSerialDevice>();
        // The pointer is taken before the device moves into the port, since d is empty afterwards.
        // The bootloader role is handled the same way further down.
        dev = d.get();
        port = std::make_unique<ComPort>(std::move(d));
        writer = std::make_unique<FrameWriter>(*port, clock, dialogs, boot);
        window = std::make_unique<test::FakeBootWindow>(*port);
        client = std::make_unique<BootloaderClient>(*port, clock, term, dialogs, *writer, boot, *fw, *window);
        plc = std::make_unique<PlcTransfer>(*client, *writer);
        // Received bytes reach the client only through this hook. It looks the client up through
        // the fixture at every call.
        port->onRawReceive = [this](std::size_t n) { client->ComPort1RxChar(n); };
        sim = std::make_unique<VirtualBoard>(*dev, clock);
        BootloaderConfig cfg;
        cfg.deviceCode = 0x72;
        cfg.bufferSize = blockSize;
        cfg.answersPlcErase = answersErase;
        auto role = std::make_unique<BootloaderSim>(sim->board(), cfg);
        bl = role.get();
        sim->board().setBootloader(std::move(role));
        // A failed assertion here leaves only reset, not the test that called it; the calling test
        // runs on and is reported as failed.
        ASSERT_TRUE(port->open());
        boot.SavedBaudRate = port->baudCode();
        // Cleared so that each row searches only the text of its own run.
        term.clear();
    }

    // Only the data lines are set. A test that expects a line number in a message has to set
    // Memo2Lines as well.
    void load(const std::string& fileText) { plc->Memo2 = ReadPlcProgramText(fileText).Memo2; }
    std::string text() const { return term.text(); }
};

TEST_F(PlcLink, HeaderLimitsStopTheLoadBeforeAnyConnection)
{
    struct Row {
        std::string file;
        bool passes;
        std::string lines;
    };
    // Both limits are inclusive: 256 buffer bytes and 128 signal bytes pass. Percentages are cut
    // to whole numbers, so 129 of 128 still shows 100% and only the error line tells the two cases
    // apart. 32 of 256 is 12.5 and shows as 12.
    const std::vector<Row> rows = {
        {";only comments\r\n", true, "Buffer:    0 Bytes (  0%)\n\rSignale:   1 Bytes (  0%)\n\r"},
        {"100:0:0\r\n", true, "Buffer:  256 Bytes (100%)\n\rSignale:   1 Bytes (  0%)\n\r"},
        {"101:0:0\r\n", false, "Buffer:  257 Bytes (100%)\n\rFEHLER: max. 256 Bytes!\n\r"},
        {"20:3F8:0\r\n", true, "Buffer:   32 Bytes ( 12%)\n\rSignale: 128 Bytes (100%)\n\r"},
        {"20:400:0\r\n", false,
         "Buffer:   32 Bytes ( 12%)\n\rSignale: 129 Bytes (100%)\n\rFEHLER: max. 128 Bytes!\n\r"},
        {"0:0:80000000\r\n", false, "FEHLER: max. 128 Bytes!\n\r"},
        {"123456789:0:0\r\n", false, "FEHLER: max. 256 Bytes!\n\r"},
    };
    for (const auto& row : rows) {
        reset(16);
        load(row.file);
        // Armed beforehand so that a failed header check can be seen to disarm it.
        plc->AutoReflashArmed = 1;
        EXPECT_EQ(plc->LoadPlcProgram(), row.passes) << row.file;
        EXPECT_EQ(plc->AutoReflashArmed, row.passes ? 1 : 0) << row.file;
        EXPECT_NE(text().find(row.lines), std::string::npos) << row.file << "\n" << text();
        // A refused header must end the load before the bootloader is contacted, so no session may
        // have been counted.
        EXPECT_EQ(bl->sessions > 0, row.passes) << row.file;
    }
}

TEST_F(PlcLink, TransferWritesTheImageWithItsChecksumInBlocks)
{
    struct Row {
        std::string file;
        std::uint16_t blockSize;
        int blocks;
    };
    // The image length is the six leading bytes plus the data: 6 + 3 + 7 = 16 fills one block of
    // 16, and one byte more starts a second. The last row also has 16 bytes, as the quoted text
    // takes five, and makes four blocks of 4.
    const std::vector<Row> rows = {
        {";only comments\r\n", 16, 1},
        {"0:0:0\r\n1:2:3:4:5:6:7\r\n", 16, 1},   // 16 bytes: exactly one block
        {"0:0:0\r\n1:2:3:4:5:6:7:8\r\n", 16, 2}, // 17 bytes: one more, padded with 0xFF
        {"0:0:0\r\n1:\"a:b\":2\r\n", 4, 4},
    };
    for (const auto& row : rows) {
        reset(row.blockSize);
        plc->PlcMemorySize = 1024;
        plc->PlcStartAddress = 0;
        int hooks = 0;
        plc->AfterTransferHook = [&] { ++hooks; };
        load(row.file);
        std::array<std::uint8_t, PlcImageSize> expected{};
        // The expected image is built with the same functions, and the checksum is stored
        // afterwards with its low byte at offset 1. Storing it does not disturb the sum, which
        // starts at offset 3. The sum covers the whole memory of 1024 bytes, not just the blocks
        // sent.
        const std::uint32_t n = BuildPlcImage(plc->Memo2, expected);
        const std::uint16_t sum = PlcChecksum(expected, 1024);
        expected[1] = static_cast<std::uint8_t>(sum & 0xFF);
        expected[2] = static_cast<std::uint8_t>(sum >> 8);

        ASSERT_TRUE(plc->LoadPlcProgram()) << row.file;
        EXPECT_EQ(bl->plcErases, 1);
        EXPECT_EQ(bl->blocks, row.blocks) << row.file;
        // Whole blocks are compared, including the 0xFF filling behind the program. The comparison
        // starts at the beginning of the flash because PlcStartAddress is 0.
        EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + row.blocks * row.blockSize, bl->flash.begin()))
            << row.file;
        char line[64];
        std::snprintf(line, sizeof line, "\n\rDatei-ChkSum16: 0x%04X", sum);
        char usage[80];
        // The usage is measured against 1014 bytes, the memory size of 1024 less the 10 that are
        // kept free.
        std::snprintf(usage, sizeof usage, "\n\r%u Bytes (%3u%%) benutzt.\n\rResete SPS...", n, n * 100 / 1014);
        EXPECT_NE(text().find(std::string(line) + "\n\rTransmitting data...OK" + usage), std::string::npos) << text();
        EXPECT_EQ(hooks, 1);
        EXPECT_EQ(plc->AutoReflashArmed, 1);
        EXPECT_FALSE(client->sessionOpen());
    }
}

TEST_F(PlcLink, ProgramTooLargeForTheMemoryIsNotSent)
{
    struct Row {
        std::uint32_t memorySize;
        bool fits;
    };
    // 8 data bytes: n = 14, which needs a memory of 24 bytes.
    const std::vector<Row> rows = {{24, true}, {23, false}, {10, false}, {0, false}};
    for (const auto& row : rows) {
        reset(16);
        plc->PlcMemorySize = row.memorySize;
        load("0:0:0\r\n1:2:3:4:5\r\n");
        // The result is not checked here because it does not tell whether the program was sent:
        // LoadPlcProgram also returns true for a program too large for the image, as the next test
        // shows. AutoReflashArmed shows the outcome.
        plc->LoadPlcProgram();
        const bool reported = text().find("\n\rFEHLER: Programm zu gro\xDF f\xFCr Speicher\n\r") != std::string::npos;
        EXPECT_EQ(reported, !row.fits) << row.memorySize;
        EXPECT_EQ(bl->plcErases, row.fits ? 1 : 0) << row.memorySize;
        EXPECT_EQ(plc->AutoReflashArmed, row.fits ? 1 : 0) << row.memorySize;
        EXPECT_FALSE(client->sessionOpen());
    }
}

TEST_F(PlcLink, ProgramPassingTheImageAreaNamesItsLineAndSendsNothing)
{
    std::string big;
    for (int i = 0; i < 4000; ++i)
        big += "5:";
    // Data lines 2 and 3 (file lines 3 and 5) hold 8,000 bytes; the next one passes the 8,192 bytes.
    const PlcProgramFile file = ReadPlcProgramText(";head\r\n0:0:0\r\n" + big + "\r\n;x\r\n" + big + "\r\n\r\n" + big + "\r\n");
    plc->Memo2 = file.Memo2;
    plc->Memo2Lines = file.Memo2Lines;
    // Cleared first so that the later comparison proves that the load itself wrote nothing to the
    // port.
    dev->written.clear();
    plc->AutoReflashArmed = 1;
    EXPECT_TRUE(plc->LoadPlcProgram());
    EXPECT_NE(text().find("\n\rFEHLER: Programm zu gro\xDF - ab Zeile 7 passt es nicht in 8192 Bytes\n\r"),
              std::string::npos)
        << text();
    EXPECT_EQ(dev->written, "");
    EXPECT_EQ(bl->sessions, 0);
    EXPECT_EQ(plc->AutoReflashArmed, 0);
}

TEST_F(PlcLink, UnansweredEraseEndsWithoutErrorLine)
{
    reset(16, false);
    load("0:0:0\r\n");
    plc->LoadPlcProgram();
    // The erase command did arrive, but without an acknowledge no block follows. The terminal
    // shows no "ERROR" in this case, so the cleared AutoReflashArmed is the sign of the failure.
    EXPECT_EQ(bl->plcErases, 1);
    EXPECT_EQ(bl->blocks, 0);
    EXPECT_EQ(text().find("ERROR"), std::string::npos) << text();
    EXPECT_EQ(plc->AutoReflashArmed, 0);
    EXPECT_FALSE(client->sessionOpen());
}

TEST_F(PlcLink, UnansweredBlockReportsError)
{
    load("0:0:0\r\n");
    // Block 0 is written but its acknowledge is dropped. The fault has to be set after the
    // fixture's reset, which creates a new simulator.
    bl->faults.dropAckBlocks = {0};
    plc->LoadPlcProgram();
    EXPECT_NE(text().find("\n\rTransmitting data..."), std::string::npos);
    EXPECT_NE(text().find("ERROR"), std::string::npos) << text();
    EXPECT_EQ(text().find("benutzt"), std::string::npos);
    EXPECT_EQ(plc->AutoReflashArmed, 0);
    EXPECT_FALSE(client->sessionOpen());
}

// A port lost while the transfer or the erase owns it: the write error once, then the operation's
// own failure lines.
TEST_F(PlcLink, LostPortShowsTheWriteErrorOnceAndTheFailureLines)
{
    struct Row {
        const char* name;
        bool erase;  // the erase button, else the transfer
        std::string at;
        std::string tail;  // the end of the terminal text
    };
    // at names the bytes at which the device is pulled. The first needs an explicit length because
    // of its zero byte, and its literal is split so that F is not read as part of the hex escape;
    // 0x10 is the block size of 16. The checksum 0x11EE is 18 * 255 = 4590: offsets 3 to 23 are 21
    // bytes, three of them zero.
    const std::vector<Row> rows = {
        {"transfer, block", false, std::string("B\x00\x10" "F", 4), "\n\rTransmitting data.....ERROR"},
        {"transfer, erase", false, "m", "Datei-ChkSum16: 0x11EE.."},  // no acknowledge for 'm': no "ERROR"
        {"erase button", true, "m", "\n\rL\xF6sche SPS-Programm.....ERROR\n\rReset SPS..."},
    };
    for (const auto& row : rows) {
        reset(16);
        plc->PlcMemorySize = 24;
        // Set up after the reset, because each reset creates a new device.
        test::PullDeviceAt(*dev, clock, row.at);
        if (row.erase) {
            plc->ErasePlcProgram();
        } else {
            load("0:0:0\r\n");
            plc->LoadPlcProgram();
        }
        EXPECT_TRUE(test::PortDisabledBoxOnce(dialogs)) << row.name;
        const std::string t = text();
        // Only the end of the text is compared. The min keeps the start of substr in range if the
        // text is shorter than the expected tail.
        EXPECT_EQ(t.substr(t.size() - std::min(t.size(), row.tail.size())), row.tail) << row.name << "\n" << t;
        EXPECT_EQ(plc->AutoReflashArmed, 0) << row.name;
        EXPECT_FALSE(port->isOpen()) << row.name;
        EXPECT_FALSE(client->sessionOpen()) << row.name;
        // The buttons have to be usable again even though the port was lost in the middle of the
        // operation.
        EXPECT_TRUE(window->buttonsEnabled) << row.name;
        // reset does not rebuild the dialogs, so the boxes of this row would otherwise count in
        // the next one.
        dialogs.boxes.clear();
    }
}

TEST_F(PlcLink, EraseButtonSequence)
{
    struct Row {
        bool answers;
        std::string result;
    };
    // A failed erase shows the acknowledge wait's two dots before "ERROR".
    for (const Row& row : {Row{true, "OK"}, Row{false, "..ERROR"}}) {
        reset(16, row.answers);
        plc->ErasePlcProgram();
        // rfind with position 0 matches only at the very start, so this checks that the text
        // begins with the heading.
        EXPECT_EQ(text().rfind("Voltrino im Flash l\xF6schen:", 0), 0u) << text();
        EXPECT_NE(text().find("\n\rL\xF6sche SPS-Programm..." + row.result + "\n\rReset SPS..."), std::string::npos)
            << text();
        // The command is sent once in both rows; a missing acknowledge does not cause a second
        // erase. The reset line follows either way.
        EXPECT_EQ(bl->plcErases, 1);
        EXPECT_FALSE(client->sessionOpen());
    }
}

TEST(PlcSettingsTest, MemorySizeAndStartAddressAsDecimalOrHexOrRefused)
{
    struct Row {
        const char* key;
        std::optional<std::string> value;  // nothing: not stored
        std::uint32_t memorySize;
        std::uint16_t startAddress;
        bool refused;
    };
    // MemorySize accepts 10 to 8192 and StartAddress 0 to 65535, in decimal or with a 0x prefix in
    // either case, and outer spaces are ignored. A refused value falls back to the default, 8192
    // or 0, instead of being held to the nearest limit. A key that is not stored gives the same
    // default without an error.
    const std::vector<Row> rows = {
        {"MemorySize", std::nullopt, 8192, 0, false},
        {"MemorySize", "4096", 4096, 0, false},
        {"MemorySize", "0x2000", 8192, 0, false},
        {"MemorySize", " 0X0a ", 10, 0, false},
        {"MemorySize", "9", 8192, 0, true},
        {"MemorySize", "8193", 8192, 0, true},
        {"MemorySize", "0x", 8192, 0, true},
        {"MemorySize", "8k", 8192, 0, true},
        {"MemorySize", "", 8192, 0, true},
        {"MemorySize", "99999999999", 8192, 0, true},
        {"StartAddress", "0x1A2B", 8192, 0x1A2B, false},
        {"StartAddress", "65535", 8192, 0xFFFF, false},
        {"StartAddress", "65536", 8192, 0, true},
        {"StartAddress", "0x10000", 8192, 0, true},
        {"StartAddress", "-1", 8192, 0, true},
    };
    for (const auto& row : rows) {
        // Each row gets its own store with at most one key, so the other setting must come out as
        // its default.
        MemorySettings store;
        if (row.value)
            store.setValue("Plc", row.key, *row.value);
        const PlcSettings s = LoadPlcSettings(store);
        const std::string what = std::string(row.key) + "=" + row.value.value_or("(none)");
        EXPECT_EQ(s.MemorySize, row.memorySize) << what;
        EXPECT_EQ(s.StartAddress, row.startAddress) << what;
        EXPECT_EQ(!s.error.empty(), row.refused) << what;
        if (row.refused) {
            // The message has to name the section and the key, so that the user can find the entry
            // to correct.
            EXPECT_NE(s.error.find(std::string("[Plc] ") + row.key), std::string::npos) << s.error;
        }
    }
}

} // namespace
