// The firmware file reader: HEX records, .rqx values, .hcx files, the terminal lines and the mended faults.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "firmware-crypto/HcxFile.h"
#include "main/FirmwareFile.h"
#include "main/FirmwareFileError.h"
#include "platform/fake/RecordingTerminal.h"

using namespace rq;
namespace fs = std::filesystem;

namespace {
// The segment rows below work out its value: base 0x8000 * 16 = 0x80000, plus 0x97FE, plus two
// bytes is 0x89800, or 563200 bytes.
constexpr std::size_t ImageSize = FirmwareImageState::FirmwareImageSize;

// One record with a correct checksum, upper-case digits.
std::string Record(int type, unsigned address, const std::string& data)
{
    std::string line;
    char buf[16];
    // The checksum covers the count, both address bytes, the type and the data. Bits beyond the
    // low byte may pile up here, as only the low byte is used at the end.
    unsigned sum = unsigned(data.size()) + (address >> 8) + (address & 0xFF) + unsigned(type);
    std::snprintf(buf, sizeof buf, ":%02X%04X%02X", unsigned(data.size()), address & 0xFFFF, unsigned(type));
    line = buf;
    // The bytes are taken as unsigned; a negative char such as 0xAA would be widened and print as
    // eight digits.
    for (unsigned char b : data) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        line += buf;
        sum += b;
    }
    // The checksum brings the sum of all bytes to 0 modulo 256. For the segment record 02 0000 02
    // 1000 the sum is 0x14, which gives EC. The outer mask turns 0x100 into 00 when the low byte
    // of the sum is already 0.
    std::snprintf(buf, sizeof buf, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + buf;
}

// Builds data that may contain zero bytes, which would cut short a string made from a plain
// literal.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(char(v));
    return s;
}

const std::string Eof = ":00000001FF";

// Each test writes a real file into its own directory and reads it through ReadFirmwareFile. The
// image state, the recorded terminal and the keys live on between reads within one test, so a test
// that wants a fresh start must replace or clear them itself.
struct ReaderFixture : ::testing::Test {
    std::unique_ptr<FirmwareImageState> state = std::make_unique<FirmwareImageState>();
    RecordingTerminal terminal;
    HcxKeys keys;
    fs::path dir;

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The directory name is built from the test's own name and is the same in every run, so
        // leftovers of an interrupted run are removed before it is used.
        dir = fs::temp_directory_path() / (std::string("rq_fw_") + info->test_suite_name() + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& content)
    {
        const fs::path p = dir / name;
        // Some names carry a folder, as in "x.rqx/fw.hcx", so the parent is created first.
        fs::create_directories(p.parent_path());
        // Binary mode keeps CR and LF exactly as given, which the line-end cases depend on. The
        // stream closes at the end of the statement, before the reader opens the file.
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    bool Read(const std::string& name, const std::string& content, bool portOpen = true)
    {
        return ReadFirmwareFile(Write(name, content), *state, terminal, portOpen, keys);
    }
    // There is no range check: from + n must not go beyond ImageSize.
    std::string ImageHex(std::size_t from, std::size_t n) const
    {
        std::string out;
        char buf[3];
        for (std::size_t i = from; i < from + n; ++i) {
            std::snprintf(buf, sizeof buf, "%02X", state->FirmwareImage[i]);
            out += buf;
        }
        return out;
    }
    // What the reader wrote after "Reading file...".
    std::string Messages() const
    {
        const std::string all = terminal.text();
        // The last occurrence is taken, so after several reads without a clear() only the latest
        // one's messages are returned. The 15 is the length of "Reading file...".
        const auto at = all.rfind("Reading file...");
        return at == std::string::npos ? all : all.substr(at + 15);
    }
};

struct HexCase {
    const char* what;
    std::string text;
    bool ok;
    std::string messages; // everything after "Reading file..." with the port open
    std::size_t at;       // image bytes at this index ...
    std::string bytes;    // ... as hex
    // One past the last data byte stored, not the number of bytes read: two bytes at 0x10 alone
    // give 0x12.
    std::uint32_t programSize;
};

const std::string Data16 =
    Bytes({0x02, 0x0C, 0x94, 0x34, 0x00, 0x0C, 0x94, 0x51, 0x00, 0x0C, 0x94, 0x51, 0x00, 0x0C, 0x94, 0x51});

// The base of a segment record is its value times 16: 0x1000 gives 0x10000, so data at 0x0100
// lands at 0x10100 and four bytes end at 0x10104. At the upper end, base 0x80000 plus 0x97FF is
// the last index of the image; two bytes there are refused, while the same two at 0x97FE just fit.
std::vector<HexCase> HexCases()
{
    const std::string r0 = Record(0, 0x0000, Data16);
    const std::string r1 = Record(0, 0x0010, "\xAA\xBB");
    // Lower-case digits still put four bytes into the image and move the program size to 4; it is
    // the checksum comparison that then fails.
    std::string lower = Record(0, 0x0000, "\xDE\xAD\xBE\xEF");
    for (auto& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // CR LF counts as one line end, and one break at the end of the file is allowed; a second
    // makes a blank line, which is refused with nothing between the parentheses. Data is stored
    // before its checksum is compared, so a checksum error leaves the bytes and the new size
    // behind. Incomplete and out-of-range records are refused before they store anything, so the
    // size stays that of the records before them.
    return {
        {"typical file, one final line break", r0 + "\r\n" + r1 + "\r\n" + Eof + "\r\n", true, "OK", 0,
         "020C9434000C9451000C9451000C9451AABB", 0x12},
        {"LF and CR line ends, no final break", r0 + "\n" + r1 + "\r" + Eof, true, "OK", 0x10, "AABB", 0x12},
        {"blank line in the middle", r0 + "\r\n\r\n" + Eof + "\r\n", false,
         "\r\nUnexpected character () in line 2 - Abort!\r\n", 0, "020C", 0x10},
        {"blank line at the end", r0 + "\r\n" + Eof + "\r\n\r\n", false,
         "\r\nUnexpected character () in line 3 - Abort!\r\n", 0, "020C", 0x10},
        {"line without colon", r0 + "\r\n" + "x" + r1 + "\r\n", false,
         "\r\nUnexpected character (x) in line 2 - Abort!\r\n", 0, "020C", 0x10},
        {"records after the end record are read", Eof + "\r\n" + r1 + "\r\n", true, "OK", 0x10, "AABB", 0x12},
        {"records after the end record can fail", Eof + "\r\n:02001000AABB00\r\n", false,
         "\r\n Checksum error in line 2 - FEHLER!", 0x10, "AABB", 0x12},
        {"extended segment address sets the base",
         ":020000021000EC\r\n" + Record(0, 0x0100, "\x01\x02\x03\x04") + "\r\n", true, "OK", 0x10100, "01020304",
         0x10104},
        {"type 04 is reported and leaves the base", ":020000040001F9\r\n" + r1 + "\r\n", true,
         "\n\rUnknown record type 4 in line 1 ignored.\n\rOK", 0x10, "AABB", 0x12},
        {"lower-case digits fail the checksum", lower + "\r\n", false, "\r\n Checksum error in line 1 - FEHLER!", 0, "",
         4},
        {"bad checksum: data is already in the image", ":02000000123400\r\n", false,
         "\r\n Checksum error in line 1 - FEHLER!", 0, "1234", 2},
        {"characters after the checksum are ignored", r1 + "  ; comment\r\n", true, "OK", 0x10, "AABB", 0x12},
        {"empty file", "", true, "OK", 0, "", 0},
        // Mended faults: each ends the read at its line, nothing outside the image, nothing past the line.
        {"data line shorter than its count", r0 + "\r\n" + ":0400000001020304\r\n", false,
         "\r\nIncomplete record in line 2 - Abort!\r\n", 0, "", 0x10},
        {"line too short for its type", ":000000\r\n", false, "\r\nIncomplete record in line 1 - Abort!\r\n", 0, "", 0},
        {"end record without checksum", ":00000001\r\n", false, "\r\nIncomplete record in line 1 - Abort!\r\n", 0, "",
         0},
        {"segment record without checksum", ":020000021000\r\n", false, "\r\nIncomplete record in line 1 - Abort!\r\n",
         0, "", 0},
        {"record beyond the image",
         ":020000028000"
         "7C\r\n" +
             Record(0, 0x97FF, "\x01\x02") + "\r\n",
         false, "\r\nAddress out of range in line 2 - Abort!\r\n", 0, "", 0},
        {"record ending at the image's end",
         ":020000028000"
         "7C\r\n" +
             Record(0, 0x97FE, "\x01\x02") + "\r\n",
         true, "OK", ImageSize - 2, "0102", std::uint32_t(ImageSize)},
    };
}
}  // namespace

TEST_F(ReaderFixture, IntelHexRecords)
{
    for (const auto& c : HexCases()) {
        // A new state for each case, as the reader doesn't clear the image and bytes of an earlier
        // case could otherwise satisfy the comparison.
        state = std::make_unique<FirmwareImageState>();
        terminal.clear();
        EXPECT_EQ(Read("fw.hex", c.text), c.ok) << c.what;
        EXPECT_EQ(Messages(), c.messages) << c.what;
        // Two hex digits make one byte, hence the half. A case with an empty string compares no
        // image bytes.
        EXPECT_EQ(ImageHex(c.at, c.bytes.size() / 2), c.bytes) << c.what;
        EXPECT_EQ(state->ProgramSize, c.programSize) << c.what;
    }
}

TEST_F(ReaderFixture, MessageColours)
{
    EXPECT_FALSE(Read("fw.hex", Record(0, 0, "\x01") + "\r\n\r\n"));
    EXPECT_EQ(terminal.textIn(InfoColour).find("Unexpected character () in line 2") != std::string::npos, true);
    terminal.clear();
    EXPECT_TRUE(Read("fw.hex", ":020000040001F9\r\n"));
    // The note on an ignored record is plain text, while aborts use the info colour. After the OK
    // the terminal has to be back on the plain colour, or later output would take on the wrong
    // one.
    EXPECT_EQ(terminal.textIn(PlainColour), "\n\rUnknown record type 4 in line 1 ignored.\n\r");
    EXPECT_EQ(terminal.textIn(OkColour), "OK");
    EXPECT_EQ(terminal.colour(), PlainColour);
    terminal.clear();
    EXPECT_FALSE(Read("fw.hex", ":0400000001\r\n"));
    EXPECT_EQ(terminal.pieces.back().colour, InfoColour);
    // The header and the abort message share a colour and are recorded as one piece, so the last
    // piece is checked by its ending.
    EXPECT_TRUE(terminal.pieces.back().text.ends_with("Reading file...\r\nIncomplete record in line 1 - Abort!\r\n"));
}

TEST_F(ReaderFixture, HeaderLinesAndNoOkWhileThePortIsClosed)
{
    const std::string path = Write("fw.hex", Record(0, 0, "\x01") + "\r\n" + Eof + "\r\n");
    // Thirty hours back puts the file on an earlier date, so a header showing the current time
    // instead of the file's would fail.
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(30);
    fs::last_write_time(path, when);
    ASSERT_TRUE(ReadFirmwareFile(path, *state, terminal, false, keys));

    const auto sys = std::chrono::file_clock::to_sys(when);
    // to_time_t accepts only the system clock's own resolution, so the converted file time is
    // first cast to it.
    const std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
    std::tm local{};
    localtime_r(&t, &local);
    const std::string expected = "\n\r" + path + "\n\r" + FormatFileTime(local) + "\n\rReading file...";
    // Comparing the entire text also proves that nothing follows the header: the read succeeds,
    // but with the port closed no OK is written.
    EXPECT_EQ(terminal.text(), expected);
    EXPECT_EQ(terminal.textIn(InfoColour), expected);
    EXPECT_EQ(terminal.textIn(OkColour), "");
}

TEST(FirmwareFileTime, ShortDateBlankLongTime)
{
    std::tm t{};
    // tm counts years from 1900 and months from 0, so month 2 has to print as 03.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    EXPECT_EQ(FormatFileTime(t), "05.03.2026 07:08:09");
    // Midnight must still print its time in full; some date formats leave it out.
    t.tm_hour = 0;
    t.tm_min = 0;
    t.tm_sec = 0;
    EXPECT_EQ(FormatFileTime(t), "05.03.2026 00:00:00");
}

TEST_F(ReaderFixture, TwoFilesInARowKeepTheFirstFilesBytes)
{
    ASSERT_TRUE(Read("a.hex", Record(0, 0, std::string(16, '\x11')) + "\r\n" + Record(0, 0x100, "\x33") + "\r\n"));
    EXPECT_EQ(state->ProgramSize, 0x101u);
    ASSERT_TRUE(Read("b.hex", Record(0, 0, std::string(4, '\x22')) + "\r\n"));
    EXPECT_EQ(state->ProgramSize, 4u);
    // The second read sets the program size anew but doesn't erase the image: bytes 4 and 5 still
    // hold the 11 of the first file, and so does the 33 at 0x100. Only bytes below ProgramSize
    // belong to the file read last.
    EXPECT_EQ(ImageHex(0, 6), "222222221111");
    EXPECT_EQ(ImageHex(0x100, 1), "33");
}

// This format has neither addresses nor checksums: the values fill the image from index 0.
// Anything that isn't a hex value ends the read quietly, and what came before it counts as
// success. Without separators the digits are taken in pairs, so "0a0b123" ends with 12 and a lone
// 3, stored as 03.
TEST_F(ReaderFixture, RqxValues)
{
    struct Case {
        const char* what;
        std::string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"one record", "00 03 0a 0b 0c",
         "0003"
         "0A0B0C"},
        {"any white space, either case", "\t00\r\n03  Aa\n\nbB\r\f0c", "0003AABB0C"},
        {"two digits at most, no separator needed", "0a0b123", "0A0B1203"},
        {"stops at the first thing that is no number", "01 02 zz 03", "0102"},
        {"stops at a sign", "01 -2", "01"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        state = std::make_unique<FirmwareImageState>();
        terminal.clear();
        EXPECT_TRUE(Read("fw.rqx", c.text)) << c.what;
        EXPECT_EQ(state->ProgramSize, c.bytes.size() / 2) << c.what;
        EXPECT_EQ(ImageHex(0, c.bytes.size() / 2), c.bytes) << c.what;
        EXPECT_EQ(Messages(), "") << c.what << ": no OK on this path";
    }
}

TEST_F(ReaderFixture, RqxWithMoreValuesThanTheImageHolds)
{
    std::string text;
    // Three characters per value, with a little room to spare; this saves repeated reallocation of
    // a large string.
    text.reserve(ImageSize * 3 + 8);
    for (std::size_t i = 0; i < ImageSize; ++i)
        text += "7F\n";
    ASSERT_TRUE(Read("full.rqx", text));
    EXPECT_EQ(state->ProgramSize, ImageSize);

    EXPECT_FALSE(Read("over.RQX", text + "01 02"));
    EXPECT_EQ(Messages(), "\r\nToo many values in line 563201 - Abort!\r\n");
    EXPECT_EQ(terminal.pieces.back().colour, InfoColour);
    EXPECT_EQ(state->ProgramSize, ImageSize);
    EXPECT_EQ(ImageHex(ImageSize - 1, 1), "7F");
}

TEST_F(ReaderFixture, KindFollowsTheWholePathWithExactCase)
{
    const std::string hex = Record(0, 0x20, "\x5A\xA5") + "\r\n" + Eof + "\r\n";
    const std::string hcx = EncodeHcxText(hex, keys);

    EXPECT_TRUE(Read("fw.HCX", hcx));
    EXPECT_EQ(ImageHex(0x20, 2), "5AA5");
    EXPECT_EQ(state->ProgramSize, 0x22u);
    EXPECT_EQ(Messages(), "OK");

    terminal.clear();
    EXPECT_TRUE(Read("fw.hcx", hcx));
    terminal.clear();
    // Mixed case isn't recognised, so the enciphered text goes to the HEX reader, which stops at
    // its first character because that is no colon.
    EXPECT_FALSE(Read("fw.Hcx", hcx));
    EXPECT_EQ(Messages(), std::string("\r\nUnexpected character (") + hcx[0] + ") in line 1 - Abort!\r\n");

    terminal.clear();
    EXPECT_TRUE(Read("fw.Rqx", hex)); // mixed case is Intel HEX
    EXPECT_EQ(Messages(), "OK");

    // A folder name selects the kind; .rqx is tested before .hcx.
    EXPECT_TRUE(Read("x.rqx/fw.hcx", "01 02 03"));
    EXPECT_EQ(state->ProgramSize, 3u);
    terminal.clear();
    // Here the file's own ending is .hex, but the folder's ".HCX" makes the reader decipher it.
    EXPECT_TRUE(Read("old.HCX.d/fw.hex", hcx));
    EXPECT_EQ(Messages(), "OK");
}

TEST_F(ReaderFixture, HcxFailuresAndTheEmptyFile)
{
    const std::string hcx = EncodeHcxText(Record(0, 0, "\x01") + "\r\n", keys);
    // The last text is given its length explicitly, so that the NUL becomes part of the file and
    // isn't lost as a terminator.
    const std::string cases[] = {"not base64!", "====", std::string("QUJD\0", 5)};
    for (const auto& text : cases) {
        // A value that no case produces, so the 0 found afterwards shows that the failed read
        // reset the size.
        state->ProgramSize = 77;
        terminal.clear();
        EXPECT_FALSE(Read("bad.hcx", text));
        EXPECT_EQ(Messages(), "Fehler bei Dekodierung!");
        EXPECT_EQ(terminal.pieces.back().colour, InfoColour);
        EXPECT_EQ(state->ProgramSize, 0u);
    }
    // Other keys: the first stage yields bytes that the second stage or the HEX reader refuses.
    keys.HcxOuterKey = "another key";
    EXPECT_FALSE(Read("fw.hcx", hcx));
    keys = HcxKeys{};

    terminal.clear();
    // An empty file isn't a decoding failure: it deciphers to empty text, which holds no records
    // and ends with OK like an empty HEX file.
    EXPECT_TRUE(Read("empty.hcx", ""));
    EXPECT_EQ(state->ProgramSize, 0u);
    EXPECT_EQ(Messages(), "OK");
}

TEST_F(ReaderFixture, NulInTheDecipheredTextEndsIt)
{
    // Without the cut at the NUL, "garbage" would be refused as a line without a colon, so the
    // successful read shows that it was never looked at.
    const std::string hex = Record(0, 0, "\x01\x02") + "\r\n" + std::string("\0", 1) + "garbage\r\n";
    EXPECT_TRUE(Read("fw.hcx", EncodeHcxText(hex, keys)));
    EXPECT_EQ(state->ProgramSize, 2u);
}

TEST_F(ReaderFixture, MissingOrUnreadableFileThrowsBeforeAnythingIsRead)
{
    const std::string missing = (dir / "missing.hex").string();
    // Must survive the call: the exception has to come before the reader resets the size or
    // announces the reading. Compare a failed decoding, which does set it to 0.
    state->ProgramSize = 9;
    try {
        ReadFirmwareFile(missing, *state, terminal, true, keys);
        // Reached only if nothing was thrown; without it, a call that returned normally would pass
        // unnoticed.
        ADD_FAILURE() << "no error for a missing file";
    } catch (const FirmwareFileError& e) {
        EXPECT_NE(std::string(e.what()).find("\"" + missing + "\""), std::string::npos) << e.what();
        EXPECT_EQ(e.path(), missing);
    }
    EXPECT_EQ(terminal.text().find("Reading file..."), std::string::npos);
    EXPECT_EQ(state->ProgramSize, 9u);

    fs::create_directories(dir / "folder.hex");
    // A directory can be opened like a file on Linux and fails only when it is read, so it needs a
    // case besides the missing file.
    EXPECT_THROW(ReadFirmwareFile((dir / "folder.hex").string(), *state, terminal, true, keys), FirmwareFileError);
}

TEST_F(ReaderFixture, AFileLargerThanAnyImageTextIsRefusedUnread)
{
    // Sparse files: their size is all there is to them, so a read of their bytes would be all zeros.
    const struct {
        const char* name;
        // The wide type matters for the last row: 2 << 30 doesn't fit in a 32-bit int.
        std::uintmax_t size;
    } cases[] = {
        {"fw.hex", MaxFirmwareFileBytes + 1},
        {"fw.hcx", MaxFirmwareFileBytes + 1},
        {"fw.rqx", MaxFirmwareFileBytes + 1},
        {"huge.hex", std::uintmax_t(2) << 30},
    };
    for (const auto& c : cases) {
        const fs::path p = dir / c.name;
        // The first byte is a colon, so a reader that did go on to the content would take it for
        // the start of a record. resize_file then extends the file without writing the rest.
        std::ofstream(p, std::ios::binary).put(':');
        fs::resize_file(p, c.size);
        state->FirmwareImage[0] = 0x5A;
        state->ProgramSize = 9;
        terminal = RecordingTerminal();
        EXPECT_FALSE(ReadFirmwareFile(p.string(), *state, terminal, true, keys)) << c.name;
        EXPECT_NE(terminal.textIn(InfoColour).find("File too large (more than " + std::to_string(MaxFirmwareFileBytes) +
                                                   " bytes) - Abort!"),
                  std::string::npos)
            << c.name << ": " << terminal.text();
        EXPECT_EQ(terminal.text().find("Unexpected character"), std::string::npos) << c.name;
        // The refusal resets the program size, but the marker byte in the image stays.
        EXPECT_EQ(state->ProgramSize, 0u);
        EXPECT_EQ(state->FirmwareImage[0], 0x5A);
        fs::remove(p);
    }
}

TEST_F(ReaderFixture, TheLeastDenseFullImageStillFitsTheLimit)
{
    // Every image byte in a record of its own, behind a segment record per 64 KiB, enciphered as .hcx:
    // the largest text a full image takes without padding.
    std::string hex;
    for (std::size_t at = 0; at < ImageSize; ++at) {
        if (at % 0x10000 == 0) {
            // The inverse of the reader's base: 0x10000 >> 4 is 0x1000, stored high byte first. It
            // has to come before the first record of its 64 KiB block, as a record's own address
            // has only 16 bits.
            const unsigned segment = unsigned(at >> 4);
            hex += Record(2, 0, Bytes({int(segment >> 8), int(segment & 0xFF)})) + "\r\n";
        }
        // Such a record takes 13 characters plus CR LF, 15 per image byte. The limit of 16 checked
        // below leaves one character per byte, far more than the few segment records and the end
        // record need. The data changes from byte to byte, so a shift by one would show.
        hex += Record(0, unsigned(at & 0xFFFF), std::string(1, char(at * 7))) + "\r\n";
    }
    hex += Eof + "\r\n";
    ASSERT_LE(hex.size(), ImageSize * 16);
    const std::string hcx = EncodeHcxText(hex, keys);
    ASSERT_LE(hcx.size(), MaxFirmwareFileBytes);
    ASSERT_TRUE(Read("full.hcx", hcx)) << terminal.text().substr(0, 300);
    EXPECT_EQ(state->ProgramSize, ImageSize);
    EXPECT_EQ(state->FirmwareImage[ImageSize - 1], std::uint8_t((ImageSize - 1) * 7));
}

#ifdef RQ_HCX_PACK
// The tool turns a HEX file into an .hcx file that loads to the same image, and back into the same text.
TEST_F(ReaderFixture, HcxPackRoundTrip)
{
    std::string hex = ":020000021000EC\r\n";
    for (unsigned a = 0; a < 0x400; a += 16)
        hex += Record(0, a, std::string(16, char(a / 16 + 1))) + "\r\n";
    hex += Eof + "\r\n";
    const std::string hexPath = Write("fw.hex", hex);
    const std::string hcxPath = (dir / "fw.hcx").string();
    const std::string backPath = (dir / "back.hex").string();
    // The macro holds the path of the packing tool as a string; the test is built only when it is
    // defined.
    const std::string tool = RQ_HCX_PACK;
    // The paths are quoted for the shell. The input comes first and the output second, in both
    // directions.
    ASSERT_EQ(std::system(("\"" + tool + "\" \"" + hexPath + "\" \"" + hcxPath + "\"").c_str()), 0);
    ASSERT_EQ(std::system(("\"" + tool + "\" --decode \"" + hcxPath + "\" \"" + backPath + "\"").c_str()), 0);
    std::ifstream back(backPath, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), hex);

    ASSERT_TRUE(ReadFirmwareFile(hexPath, *state, terminal, true, keys));
    auto fromHex = std::make_unique<FirmwareImageState>(*state);
    // The second load starts from an empty state; otherwise bytes left by the HEX file could hide
    // a faulty .hcx load.
    state = std::make_unique<FirmwareImageState>();
    ASSERT_TRUE(ReadFirmwareFile(hcxPath, *state, terminal, true, keys));
    EXPECT_EQ(state->ProgramSize, fromHex->ProgramSize);
    EXPECT_TRUE(state->FirmwareImage == fromHex->FirmwareImage);

    // Bad arguments or a missing input: usage or a message, and a non-zero exit.
    EXPECT_NE(std::system(("\"" + tool + "\" > /dev/null 2>&1").c_str()), 0);
    EXPECT_NE(std::system(("\"" + tool + "\" --bogus a b > /dev/null 2>&1").c_str()), 0);
    EXPECT_NE(
        std::system(
            ("\"" + tool + "\" \"" + (dir / "none.hex").string() + "\" \"" + hcxPath + "\" > /dev/null 2>&1").c_str()),
        0);
}
#endif
