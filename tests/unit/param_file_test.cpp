// Parameter files: the keys and their defaults, both channel orders, round trips, refusals, failed saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#ifdef __linux__
#include <csignal>
#include <sys/resource.h>
#endif

#include "params/ParamControls.h"
#include "params/ParamFile.h"
#include "params/ParamFileCommands.h"
#include "platform/fake/ScriptedDialogs.h"
#include "support/TempDir.h"

using namespace rq;
using rq::test::readAll;
using rq::test::writeAll;
namespace fs = std::filesystem;

namespace {

// Record bytes that have no key in the file. Loading leaves them as they were in the target
// record, so round trips compare them with the record's earlier content instead of the saved one.
bool notInFile(std::size_t byte)
{
    return byte == ParamSetRecord::Ausrichtung ||
           (byte >= ParamSetRecord::Hidden && byte < ParamSetRecord::Hidden + ParamSetRecord::HiddenCount);
}

// A record with every byte in use: all values 0..255, a printable name, the flag 0 or 1.
ParamSetRecord fullRecord(unsigned seed)
{
    // A fixed seed gives the same sequence with every standard library, so a failure can be
    // repeated from the seed in its message.
    std::mt19937 gen(seed);
    ParamSetRecord r;
    for (auto& b : r.bytes)
        b = static_cast<std::uint8_t>(gen());
    // The file holds this flag as 0 or 1, so another value wouldn't survive the round trip.
    r[ParamSetRecord::ServoNickInvert] = gen() & 1u;
    // Set after the random fill, since it replaces random bytes that could include line ends. With
    // at most three digits the name has 4 + 3 + 4 = 11 characters, the length at which a longer
    // one is cut when loaded. 0xE4 checks a byte outside ASCII.
    r.setName("Set#" + std::to_string(seed % 1000) + "\xE4xyz");
    return r;
}

struct Files : test::TempDirTest {
    Files() : TempDirTest("rq_param_file_test_") {}

    // Loads INI text given here into a record that holds `before`.
    ParamSetRecord loadText(const std::string& text, const ParamSetRecord& before = {})
    {
        writeAll(dir / "t.rqp", text);
        // Load works on a record in place, so what the file doesn't cover can be compared with
        // `before`. Repeated calls in one test overwrite the same file.
        ParamSetRecord r = before;
        EXPECT_TRUE(ParamFile::Load(path("t.rqp"), r));
        return r;
    }
};

}  // namespace

TEST(ParamFileKeys, EveryShownByteHasExactlyOneKeyInSectionsOfFirstUse)
{
    const auto& keys = ParamFile::Keys();
    std::vector<std::string_view> sections;
    // Multisets, so that a byte claimed by two keys counts as 2 instead of vanishing as a
    // duplicate.
    std::multiset<std::size_t> bytes, oldBytes;
    std::set<std::pair<std::string_view, std::string_view>> names;
    for (const ParamFileKey& k : keys) {
        // Adds a section at its first key only, which leaves the list in order of first use.
        if (std::find(sections.begin(), sections.end(), k.section) == sections.end())
            sections.push_back(k.section);
        names.insert({k.section, k.key});
        // The other kinds don't stand for a single value byte and are left out of the count.
        if (k.kind == ParamFileKeyKind::Byte || k.kind == ParamFileKeyKind::Flag) {
            bytes.insert(k.byte);
            oldBytes.insert(k.oldByte);
        }
    }
    EXPECT_EQ(names.size(), 68u);
    EXPECT_EQ(sections, (std::vector<std::string_view>{"Setup", "Channels", "Stick", "Altitude", "Gyro", "Others",
                                                       "User", "Camera", "Loop", "Coupling", "Output", "Pathmind"}));
    // Stops before the name, which isn't stored by Byte or Flag keys. Counting oldByte as well
    // shows that the old order also fills each byte once, with no gap or overlap.
    for (std::size_t b = 0; b < ParamSetRecord::Name; ++b) {
        EXPECT_EQ(bytes.count(b), notInFile(b) ? 0u : 1u) << "byte " << b;
        EXPECT_EQ(oldBytes.count(b), notInFile(b) ? 0u : 1u) << "byte " << b << " in old files";
    }
}

TEST_F(Files, SaveThenLoadGivesEveryByteButThoseNotInTheFile)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        const ParamSetRecord saved = fullRecord(seed);
        ASSERT_TRUE(ParamFile::Save(path("a.rqp"), saved));
        // Loading into a record with other content shows two things: bytes with a key are
        // replaced, and bytes without one keep their earlier value.
        const ParamSetRecord before = fullRecord(seed + 100);
        ParamSetRecord loaded = before;
        ASSERT_TRUE(ParamFile::Load(path("a.rqp"), loaded));
        for (std::size_t b = 0; b < ParamSetRecord::Size; ++b)
            EXPECT_EQ(loaded[b], notInFile(b) ? before[b] : saved[b]) << "byte " << b << " seed " << seed;
    }
}

TEST_F(Files, ANewFileIsWrittenInTheKeysOrder)
{
    ParamSetRecord r = fullRecord(7);
    ASSERT_TRUE(ParamFile::Save(path("new.rqp"), r));
    IniFile ini;
    ASSERT_TRUE(ini.loadFile(path("new.rqp")));
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Setup", "Channels", "Stick", "Altitude", "Gyro", "Others",
                                                        "User", "Camera", "Loop", "Coupling", "Output", "Pathmind"}));
    EXPECT_EQ(ini.keys("Setup"), (std::vector<std::string>{"Name", "IniVersion", "GlobalConfig"}));
    EXPECT_EQ(ini.keys("Channels"),
              (std::vector<std::string>{"Nick", "Roll", "Gas", "Gier", "Poti_1", "Poti_2", "Poti_3", "Poti_4"}));
    EXPECT_EQ(ini.value("Setup", "IniVersion"), "1");
    EXPECT_EQ(ini.value("Setup", "Name"), r.name());
    // A saved file uses the order of version 1, where Gas is byte 2.
    EXPECT_EQ(ini.value("Channels", "Gas"), std::to_string(r[2]));
    EXPECT_EQ(ini.value("Camera", "ServoNickInvert"), r[66] ? "1" : "0");
    // Eight characters reach just past the section name: the new file starts with "[Setup]" and
    // ends that line with a CR.
    EXPECT_EQ(readAll(dir / "new.rqp").substr(0, 8), "[Setup]\r");
}

TEST_F(Files, VersionDecidesTheChannelOrder)
{
    const std::string channels = "[Channels]\nNick=11\nRoll=12\nGas=13\nGier=14\n";
    struct Case {
        const char* version;  // nullptr: no IniVersion key
        std::array<std::uint8_t, 4> bytes;
    };
    // In the old order Nick and Roll go to bytes 2 and 3, Gas and Gier to bytes 0 and 1, so 11,
    // 12, 13, 14 becomes {13, 14, 11, 12}. Of the versions tried, 0 selects it, whether written,
    // missing or unreadable; -1 counts as the new order.
    const Case cases[] = {
        {"1", {11, 12, 13, 14}},     {"-1", {11, 12, 13, 14}}, {"0x1", {11, 12, 13, 14}},
        {"0", {13, 14, 11, 12}},     {nullptr, {13, 14, 11, 12}},
        {"new", {13, 14, 11, 12}},  // no integer: the default 0
    };
    for (const Case& c : cases) {
        std::string text = "[Setup]\nName=v\n";
        if (c.version)
            text += std::string("IniVersion=") + c.version + "\n";
        const ParamSetRecord r = loadText(text + channels);
        EXPECT_EQ((std::array<std::uint8_t, 4>{r[0], r[1], r[2], r[3]}), c.bytes) << (c.version ? c.version : "none");
    }
}

TEST_F(Files, AHigherVersionIsRefusedAndChangesNothing)
{
    // "$10" is hexadecimal 16. Were it not read as a number, the version would fall back to 0 and
    // the file would be accepted in the old order.
    for (const char* version : {"2", "$10"}) {
        writeAll(dir / "v.rqp", std::string("[Setup]\nName=Newer\nIniVersion=") + version + "\n[Channels]\nNick=5\n");
        const ParamSetRecord before = fullRecord(9);
        ParamSetRecord r = before;
        const ParamFileResult res = ParamFile::Load(path("v.rqp"), r);
        EXPECT_EQ(res.status, ParamFileResult::Status::Incompatible);
        EXPECT_EQ(res.message, (ParamMessage{"Error", "Parameterfile incompatible !", MsgIcon::Error}));
        // The version has to be checked before the first byte is stored; otherwise the name or
        // Nick=5 would already be in the record.
        EXPECT_EQ(r, before);
    }
}

TEST_F(Files, AFileThatDoesNotExistGivesEveryDefault)
{
    const ParamSetRecord before = fullRecord(4);
    ParamSetRecord r = before;
    // A missing file isn't an error; it loads like an empty one.
    ASSERT_TRUE(ParamFile::Load(path("nowhere.rqp"), r));
    EXPECT_EQ(r.name(), "<unbenannt>");
    // The default name is 11 characters long, and the byte at NameEnd must still be 0 after it.
    EXPECT_EQ(r[ParamSetRecord::NameEnd], 0);
    // Without IniVersion the old order applies to the defaults too: Nick 1 and Roll 2 land in
    // bytes 2 and 3, Gas 3 and Gier 4 in bytes 0 and 1. That's why the loop below looks at
    // oldByte.
    EXPECT_EQ((std::array<std::uint8_t, 4>{r[0], r[1], r[2], r[3]}), (std::array<std::uint8_t, 4>{3, 4, 1, 2}));
    for (const ParamFileKey& k : ParamFile::Keys()) {
        if (k.kind == ParamFileKeyKind::Byte || k.kind == ParamFileKeyKind::Flag) {
            EXPECT_EQ(r[k.oldByte], k.def) << k.section << "/" << k.key;
        }
    }
    EXPECT_EQ(r[11], 251);  // Setpoint: "Poti 1"
    EXPECT_EQ(r[33], 252);  // ServoNickControl: "Poti 2"
    EXPECT_EQ(r[66], 0);
    for (std::size_t b = 0; b < ParamSetRecord::Size; ++b) {
        if (notInFile(b)) {
            EXPECT_EQ(r[b], before[b]) << b;
        }
    }
}

TEST_F(Files, AFileThatCannotBeReadIsReportedAndChangesNothing)
{
    // A folder with the file's name exists but can't be read as a file, which must be told apart
    // from a path that doesn't exist.
    fs::create_directory(dir / "folder.rqp");
    const ParamSetRecord before = fullRecord(6);
    ParamSetRecord r = before;
    const ParamFileResult res = ParamFile::Load(path("folder.rqp"), r);
    EXPECT_EQ(res.status, ParamFileResult::Status::ReadFailed);
    EXPECT_EQ(res.message, (ParamMessage{"Error", "Unable to read " + path("folder.rqp"), MsgIcon::Error}));
    EXPECT_EQ(r, before);
}

TEST_F(Files, ValuesAreReadAsIntegersAndStoredAsTheirLowBits)
{
    // Section and key names are matched without regard to case. If "inIversion" weren't
    // recognised, the version would be 0 and Gas would land in byte 0 instead of byte 2.
    const ParamSetRecord r = loadText("[setup]\ninIversion=1\nNAME=A name that is too long\n"
                                      "[Channels]\nGas=  abc \nPoti_1=300\nPoti_2=-1\nPoti_3=$1F\nPoti_4=0x20\n"
                                      "[Altitude]\nSetpoint=Poti 1\nMinGas=\nP=12.5\nGain=7\n"
                                      "[Camera]\nServoNickInvert=5\n"
                                      "[Output]\nJ16_Bitmask=255\n");
    EXPECT_EQ(r.name(), "A name that");
    EXPECT_EQ(r[2], 3);     // Gas: no integer, its default
    // A byte keeps the low eight bits: 300 - 256 = 44, and -1 becomes 255.
    EXPECT_EQ(r[4], 44);    // 300
    EXPECT_EQ(r[5], 255);   // -1
    EXPECT_EQ(r[6], 31);    // $1F
    EXPECT_EQ(r[7], 32);    // 0x20
    EXPECT_EQ(r[11], 251);  // the text of a list entry: the default
    EXPECT_EQ(r[9], 30);    // empty: the default
    EXPECT_EQ(r[12], 10);   // 12.5: the default
    EXPECT_EQ(r[13], 7);
    // The flag was given as 5 and is stored as 1.
    EXPECT_EQ(r[66], 1);
    EXPECT_EQ(r[52], 255);
}

TEST_F(Files, SavingOverAFileKeepsItsOtherLinesAndOrder)
{
    // The file has its sections in another order, names in lower case, spaces around one "=", and
    // a comment, a key and a section that the parameters don't know.
    writeAll(dir / "old.rqp", "; my favourite set\r\n"
                              "[Pathmind]\r\n"
                              "GPS_P = 1\r\n"
                              "Remark=kept\r\n"
                              "\r\n"
                              "[Mine]\r\n"
                              "Whatever=1\r\n"
                              "[setup]\r\n"
                              "name=old\r\n"
                              "IniVersion=1\r\n");
    ParamSetRecord r = fullRecord(5);
    // Byte 58 belongs to GPS_P; a fixed value lets the expected line be written out below.
    r[58] = 77;
    r.setName("Neu");
    ASSERT_TRUE(ParamFile::Save(path("old.rqp"), r));
    const std::string text = readAll(dir / "old.rqp");
    const std::string head = "; my favourite set\r\n"
                             "[Pathmind]\r\n"
                             "GPS_P = 77\r\n"
                             "Remark=kept\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // Existing lines get their new value in place, under the spelling they had. GlobalConfig is
    // missing from the old file and is added at the end of its section, and the blank line still
    // stands directly before [Mine].
    EXPECT_NE(text.find("\r\n\r\n[Mine]\r\nWhatever=1\r\n[setup]\r\nname=Neu\r\nIniVersion=1\r\nGlobalConfig="),
              std::string::npos);
    IniFile ini(text);
    // Sections already there keep their places; the missing ones follow at the end in the order of
    // the keys.
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Pathmind", "Mine", "setup", "Channels", "Stick", "Altitude",
                                                        "Gyro", "Others", "User", "Camera", "Loop", "Coupling",
                                                        "Output"}));
    // Starting from r makes the bytes without a key equal from the outset, so the whole records
    // can be compared.
    ParamSetRecord back = r;
    ASSERT_TRUE(ParamFile::Load(path("old.rqp"), back));
    EXPECT_EQ(back, r);
}

TEST_F(Files, AFailedSaveLeavesTheOldFile)
{
    // A folder under the target's name makes the save fail, and it must still be there afterwards.
    fs::create_directory(dir / "folder.rqp");
    const ParamFileResult toFolder = ParamFile::Save(path("folder.rqp"), fullRecord(1));
    EXPECT_EQ(toFolder.status, ParamFileResult::Status::WriteFailed);
    EXPECT_EQ(toFolder.message.text, "Unable to write to " + path("folder.rqp"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.rqp"));

#ifdef __linux__
    // A write that fails after its first bytes (a file size limit stands in for a full disk).
    ASSERT_TRUE(ParamFile::Save(path("a.rqp"), fullRecord(1)));
    const std::string old = readAll(dir / "a.rqp");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write returns an error instead, and Save can report it.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 200 bytes let the write begin but are too few for a whole parameter file. Only the soft
    // limit is lowered, so it can be raised again without privileges.
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ParamFileResult halfway = ParamFile::Save(path("a.rqp"), fullRecord(2));
    // The limit covers the whole process, so it's lifted before the checks, whose own output could
    // run into it. The signal's handler comes back after that, once no write can exceed the small
    // limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(halfway.status, ParamFileResult::Status::WriteFailed);
    EXPECT_EQ(readAll(dir / "a.rqp"), old);
    // The two entries are folder.rqp and a.rqp.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // no temporary left
#endif
}

// The window's Save... and Load... sequences on the controls.
struct Commands : Files {
    ParamControlValues values = ParamControlValues::FromLayout();
    ParamSetRecord record;
    ScriptedDialogs dialogs;
    void SetUp() override
    {
        // This override replaces the base fixture's SetUp, so that one has to be called here.
        // SettleBoxKinds follows before a test shows or reads a record, as it does for the second
        // set of controls further down.
        Files::SetUp();
        SettleBoxKinds(values);
    }
};

TEST_F(Commands, SaveAndLoadThroughTheDialogs)
{
    record = fullRecord(3);
    record[ParamSetRecord::J16Bitmask] = 255;
    RecordToControls(record, values);
    // Loading shows 255 as 250, so the text is put back to 255 here to have that value saved.
    values.boxes[ParamControlTable::J16BitmaskEntry].text = "255";  // set by clicking the LEDs

    // Each queued path answers one file dialog; with the queue empty the dialog counts as
    // cancelled.
    dialogs.files.push_back(path("s.rqp"));
    // An empty result means that there's no error text to show.
    EXPECT_EQ(RunParamSave(values, record, dialogs), std::nullopt);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Parameter sichern");
    EXPECT_EQ(dialogs.fileRequests[0].filter, "Parameterdatei (*.rqp)");
    EXPECT_EQ(dialogs.fileRequests[0].defaultSuffix, "rqp");
    EXPECT_EQ(IniFile(readAll(dir / "s.rqp")).value("Output", "J16_Bitmask"), "255");

    ParamControlValues fresh = ParamControlValues::FromLayout();
    SettleBoxKinds(fresh);
    ParamSetRecord other;
    dialogs.files.push_back(path("s.rqp"));
    RunParamLoad(fresh, other, dialogs);
    EXPECT_EQ(dialogs.fileRequests[1].title, "Parameter laden");
    EXPECT_EQ(fresh.boxes[ParamControlTable::J16BitmaskEntry].text, "250");  // 255 is shown as 250
    // The record follows the controls after a load: it holds the 250 that is shown, not the 255
    // from the file.
    EXPECT_EQ(other[ParamSetRecord::J16Bitmask], 250);
    // LED i shows bit i, lowest first: 250 is binary 11111010, so LEDs 0 and 2 are off.
    EXPECT_EQ(fresh.j16Leds, (std::array<bool, 8>{false, true, false, true, true, true, true, true}));
    EXPECT_EQ(fresh.name, record.name());
    EXPECT_TRUE(dialogs.boxes.empty());

    // The next save writes what is shown.
    dialogs.files.push_back(path("s.rqp"));
    // Writes over the file from the first save, so its 255 has to turn into 250.
    RunParamSave(fresh, other, dialogs);
    EXPECT_EQ(IniFile(readAll(dir / "s.rqp")).value("Output", "J16_Bitmask"), "250");
}

TEST_F(Commands, CancelledDialogsStillRunTheirOtherSteps)
{
    // Bit 1 without bit 0 brings up the question "Hinweis". The answer Yes switches bit 0 on as
    // well, which gives 0b11 below.
    values.globalConfig[1] = true;  // altitude switch without altitude control
    // Not a number, so the save reports it in a second box with the control's index, 3, as its
    // caption.
    values.boxes[3].text = "x";
    values.name = "Edited";
    dialogs.answers = {MsgAnswer::Yes};
    EXPECT_EQ(RunParamSave(values, record, dialogs), std::nullopt);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Hinweis");
    EXPECT_EQ(dialogs.boxes[1].caption, "3");
    EXPECT_EQ(dialogs.boxes[1].text, "Fehler in Wert");
    // The controls are taken into the record before the file dialog opens, so cancelling it
    // doesn't undo that.
    EXPECT_EQ(record.name(), "Edited");
    EXPECT_EQ(record[ParamSetRecord::GlobalConfig], 0b11);

    // A cancelled load shows the record again, over edits never written or saved.
    values.name = "Unsaved";
    // No path is queued here either. The record still holds "Edited" from the cancelled save, and
    // that replaces "Unsaved".
    RunParamLoad(values, record, dialogs);
    EXPECT_EQ(values.name, "Edited");
    EXPECT_EQ(values.caption, "Parametersatz 1 : Edited");
}

TEST_F(Commands, ARefusedFileShowsItsBoxAndLeavesTheControls)
{
    writeAll(dir / "v2.rqp", "[Setup]\nIniVersion=2\nName=Newer\n");
    values.name = "Mine";
    // Taken after the name was changed, so the comparison also shows that the edit survives. A
    // refused file differs here from a cancelled dialog, which shows the record again.
    const ParamControlValues before = values;
    dialogs.files.push_back(path("v2.rqp"));
    RunParamLoad(values, record, dialogs);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Error");
    EXPECT_EQ(dialogs.boxes[0].text, "Parameterfile incompatible !");
    EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(values, before);
    // The edited name doesn't reach the record either: a refused load leaves both sides alone.
    EXPECT_EQ(record, ParamSetRecord{});
}

TEST_F(Commands, AFailedWriteGivesTheErrorForTheExceptionDisplay)
{
    fs::create_directory(dir / "folder.rqp");
    dialogs.files.push_back(path("folder.rqp"));
    // The error text comes back as the result for the caller to display, and the command opens no
    // box of its own.
    EXPECT_EQ(RunParamSave(values, record, dialogs), "Unable to write to " + path("folder.rqp"));
    EXPECT_TRUE(dialogs.boxes.empty());
}
