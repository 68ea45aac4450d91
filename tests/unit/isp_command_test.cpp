// The ISP programmer's command: settings file, chip and fuse choice from the file's path, the argument
// list that never lets outside text become extra arguments, the program lookup and the HEX copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "main/IspProgrammer.h"
#include "platform/IniFile.h"

using namespace rq;
namespace fs = std::filesystem;
using Args = std::vector<std::string>;

namespace {

// Owns a folder below the system's temporary one for the length of a test. The random number in
// its name keeps test processes that run at the same time out of each other's files.
struct TempFolder {
    fs::path dir;
    TempFolder()
    {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("rq_isp_cmd_" + std::to_string(rd()));
        fs::create_directories(dir);
    }
    ~TempFolder()
    {
        // The overload with an error code does not throw when the removal fails; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Names may hold folders, as in "bin/x": the parents are created first. The full path comes
    // back, so that a call can stand directly as the argument of the function under test.
    std::string write(const std::string& name, const std::string& data, bool executable = false) const
    {
        fs::create_directories((dir / name).parent_path());
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // permissions and later readers meet a complete file. Binary mode keeps "\r\n" and "\n" as
        // given on every platform.
        std::ofstream(dir / name, std::ios::binary) << data;
        // Without the flag the file keeps the mode it was created with, which has no execute bit
        // on POSIX systems; the lookup test for files that cannot run depends on that.
        if (executable)
            fs::permissions(dir / name, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        return path(name);
    }
    // A missing file reads as an empty string, so a comparison with non-empty text also proves
    // that the file exists.
    std::string read(const std::string& name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Where the run's copy of the HEX file would be; its name tells nothing about the chip.
constexpr const char* kCopy = "/tmp/rq-isp-Ab12Cd/copy.hex";

// Sets the port alone. The other fields keep their initial values, which the expected texts below
// pin down as programmer "ponyser" and an empty Parameter.
IspSettings Defaults(const std::string& port = "COM3")
{
    IspSettings s;
    s.Port = port;
    return s;
}

}  // namespace

// ---- chip and fuse choice from the path ----

struct PathCase {
    const char* path;
    const char* chip;  // after "-p"
    bool bootloader;
    const char* board;
    const char* fuses;  // the fuse option text
};

// Two TEST_P bodies share this fixture, so a row added to the table is checked for its shown text
// and for its argument list.
class IspPathChoice : public ::testing::TestWithParam<PathCase> {};

// The leading blank separates the fuses from the ":a" of the flash operation. The trailing blank
// is part of the compared text, so it must stay here; splitting drops it and no empty argument
// results. This is the one text without an efuse operation.
constexpr const char* kFuseBootMega8 = " -u -U lfuse:w:0x84:m -U hfuse:w:0xda:m ";
constexpr const char* kFuseBootMega168 = " -u -U lfuse:w:0xe2:m -U hfuse:w:0xdd:m -U efuse:w:0x00:m";
constexpr const char* kFuseBootOther = " -u -U lfuse:w:0xff:m -U hfuse:w:0xdc:m -U efuse:w:0xfd:m";
constexpr const char* kFuseFirmware = " -u -U lfuse:w:0xff:m -U hfuse:w:0xdf:m -U efuse:w:0xfd:m";

TEST_P(IspPathChoice, ChipFusesAndBoard)
{
    const PathCase& c = GetParam();
    const IspCommand cmd = IspCommandLine(Defaults(), c.path, kCopy);
    EXPECT_EQ(cmd.bootloader, c.bootloader);
    EXPECT_EQ(cmd.boardName, c.board);
    // The two blanks after COM3 are the ones before and after the Parameter text, which is empty
    // here. With "-B 10" the same place would read "COM3 -B 10 -p".
    EXPECT_EQ(cmd.shownArguments,
              std::string("-c ponyser -P COM3  -p ") + c.chip + " -U flash:w:" + kCopy + ":a" + c.fuses);
}

// Markers are looked for anywhere in the whole path, folders included, and case matters. "Boot"
// selects the bootloader fuses and a board name; without it the firmware fuses apply whatever the
// chip. A path without a known chip marker ends at m644.
INSTANTIATE_TEST_SUITE_P(
    Paths, IspPathChoice,
    ::testing::Values(
        PathCase{"/fw/Gyrobrain_MEGA644P.hex", "m644p", false, "", kFuseFirmware},
        PathCase{"/fw/Gyrobrain_MEGA644.hex", "m644", false, "", kFuseFirmware},   // MEGA644 alone: default
        PathCase{"/fw/Torquix_MEGA88.hex", "m8", false, "", kFuseFirmware},        // MEGA88 holds MEGA8
        PathCase{"/fw/MEGA8/torquix.hex", "m8", false, "", kFuseFirmware},         // a folder counts too
        PathCase{"/fw/Nordix_MEGA168.hex", "m168", false, "", kFuseFirmware},
        PathCase{"/fw/gyro_mega644p.hex", "m644", false, "", kFuseFirmware},       // case-sensitive
        PathCase{"/fw/boot_MEGA644P.hex", "m644p", false, "", kFuseFirmware},      // "boot" is no bootloader
        PathCase{"/fw/Boot_MEGA644P.hex", "m644p", true, "Gyro-Brain\n\r", kFuseBootOther},
        PathCase{"/fw/Boot_MEGA644.hex", "m644", true, "Gyro-Brain\n\r", kFuseBootOther},
        PathCase{"/fw/Boot_MEGA8.hex", "m8", true, "Torquix\n\r", kFuseBootMega8},
        PathCase{"/fw/Bootloader/MEGA168/nordix.hex", "m168", true, "Nordix\n\r", kFuseBootMega168},
        // Both chip markers: the tables' first rows win (MEGA8 before MEGA644P and MEGA168).
        PathCase{"/MEGA644P/Boot_MEGA8.hex", "m8", true, "Torquix\n\r", kFuseBootMega8},
        PathCase{"/MEGA168/Boot_MEGA8.hex", "m8", true, "Torquix\n\r", kFuseBootMega8}));

// The argument list means what the one-text command means: split at blanks, they are the same.
TEST_P(IspPathChoice, ArgumentListMatchesTheShownText)
{
    // The comparison holds because the port and kCopy contain no blanks and the Parameter has no
    // quotes. A value with a blank stays one argument in the list but would split in the shown
    // text.
    IspSettings s = Defaults();
    s.Parameter = "-B 10 -V";
    const IspCommand cmd = IspCommandLine(s, GetParam().path, kCopy);
    EXPECT_EQ(cmd.arguments, SplitArguments(cmd.shownArguments));
}

// The copy's path picks nothing: chip and fuses come from the file the user chose.
TEST(IspCommandLine, ChipAndFusesComeFromTheChosenFileNotTheCopy)
{
    // The copy's path carries "Boot", "MEGA8" and "MEGA168" on purpose: if it were consulted, the
    // result would be a bootloader for another chip. "/fw/gyro.hex" has no marker, which gives
    // m644 and the firmware fuses.
    const IspCommand cmd = IspCommandLine(Defaults(), "/fw/gyro.hex", "/tmp/Boot_MEGA8/Boot_MEGA168.hex");
    EXPECT_FALSE(cmd.bootloader);
    EXPECT_EQ(cmd.shownArguments, std::string("-c ponyser -P COM3  -p m644 -U flash:w:/tmp/Boot_MEGA8/Boot_MEGA168.hex:a") +
                                      kFuseFirmware);
}

// avrdude takes what follows the last colon of a -U operation as the file format: a copy's path with
// colons (a Windows drive, a folder name) must still come out whole as the file name.
class IspCopyPath : public ::testing::TestWithParam<const char*> {};

TEST_P(IspCopyPath, AvrdudeReadsTheWholePathAndTheAutoFormat)
{
    const IspCommand cmd = IspCommandLine(Defaults(), "/fw/fw.hex", GetParam());
    // Index 7 follows from "-c ponyser -P COM3 -p m644 -U" filling places 0 to 6; an empty
    // Parameter adds no argument.
    const std::string op = cmd.arguments[7];
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test. It is an ASSERT because the cuts below rely on the eight characters of
    // "flash:w:".
    ASSERT_EQ(op.rfind("flash:w:", 0), 0u) << op;
    const std::size_t lastColon = op.rfind(':');
    // For "/tmp/rq-isp-x/fw.hex:i" the operation is "flash:w:/tmp/rq-isp-x/fw.hex:i:a". The last
    // colon is the one before "a", so ":i" stays in the file name. Without the added ":a", avrdude
    // would take "i" as the format and look for another file.
    EXPECT_EQ(op.substr(8, lastColon - 8), GetParam());
    EXPECT_EQ(op.substr(lastColon + 1), "a");
}

// The rows put colons after a drive letter, in the middle of a name and at its end, where the rest
// looks like a format letter; the last row has none.
INSTANTIATE_TEST_SUITE_P(Paths, IspCopyPath,
                         ::testing::Values("C:\\Users\\Jo Do\\AppData\\Local\\Temp\\rq-isp-1a2b\\fw.hex",
                                           "/tmp/rq-isp-x/a:b c.hex", "/tmp/rq-isp-x/fw.hex:i", "/tmp/fw.hex"));

TEST(IspCommandLine, ExactArgumentsForABootloader)
{
    const IspCommand cmd =
        IspCommandLine(Defaults("COM7"), "C:/Rotorquadra/Boot_MEGA644P_V2.hex", "C:/Temp/q/Boot_MEGA644P_V2.hex");
    EXPECT_EQ(cmd.shownArguments, "-c ponyser -P COM7  -p m644p -U flash:w:C:/Temp/q/Boot_MEGA644P_V2.hex:a -u -U "
                                  "lfuse:w:0xff:m -U hfuse:w:0xdc:m -U efuse:w:0xfd:m");
    // The empty Parameter leaves no trace in the list, although it leaves a second blank in the
    // shown text.
    EXPECT_EQ(cmd.arguments, (Args{"-c", "ponyser", "-P", "COM7", "-p", "m644p", "-U",
                                   "flash:w:C:/Temp/q/Boot_MEGA644P_V2.hex:a",
                                   "-u", "-U", "lfuse:w:0xff:m", "-U", "hfuse:w:0xdc:m", "-U", "efuse:w:0xfd:m"}));
}

// Programmer, port and copy path are placed in the list as single elements and are not split, so
// blanks, quotes and shell characters in them stay plain characters of one argument. Parameter is
// the one setting that is split.
TEST(IspCommandLine, OutsideTextNeverBecomesExtraArguments)
{
    IspSettings s;
    s.Programmer = "ponyser -C /tmp/evil.conf";
    s.Port = "COM1 & calc.exe";
    const std::string file = "/home/u/my files/Boot MEGA8; rm -rf ~ $(touch x) `id` | y & \"q\" > z.hex";
    const std::string copy = "/tmp/rq-isp-1/Boot MEGA8; rm -rf ~ $(touch x) `id` | y & \"q\" > z.hex";
    const IspCommand cmd = IspCommandLine(s, file, copy);
    // "Boot" and "MEGA8" in the chosen path still select m8 and its bootloader fuses, whatever
    // else the name holds.
    EXPECT_EQ(cmd.arguments, (Args{"-c", "ponyser -C /tmp/evil.conf", "-P", "COM1 & calc.exe", "-p", "m8", "-U",
                                   "flash:w:" + copy + ":a", "-u", "-U", "lfuse:w:0x84:m", "-U", "hfuse:w:0xda:m"}));
    // The terminal still shows the text as it stands.
    EXPECT_NE(cmd.shownArguments.find("flash:w:" + copy + ":a -u"), std::string::npos);
}

TEST(IspCommandLine, ParameterBecomesArgumentsBetweenPortAndChip)
{
    IspSettings s = Defaults("/dev/ttyUSB0");
    s.Programmer = "usbasp";
    // The quotes stay in the shown text but are removed in the list, where they keep the path with
    // its blank in one argument.
    s.Parameter = "-B 4 -C \"C:/avr dude/avrdude.conf\"";
    const IspCommand cmd = IspCommandLine(s, "/x/fw.hex", kCopy);
    EXPECT_EQ(cmd.shownArguments, std::string("-c usbasp -P /dev/ttyUSB0 -B 4 -C \"C:/avr dude/avrdude.conf\" -p m644 "
                                              "-U flash:w:") + kCopy + ":a" + kFuseFirmware);
    // Ten elements: four for programmer and port, four from the Parameter, two for the chip.
    EXPECT_EQ(Args(cmd.arguments.begin(), cmd.arguments.begin() + 10),
              (Args{"-c", "usbasp", "-P", "/dev/ttyUSB0", "-B", "4", "-C", "C:/avr dude/avrdude.conf", "-p", "m644"}));
}

// Two encodings meet here. The shown text is Windows-1252, so the UTF-8 path is converted for it:
// C3 BC becomes FC and C3 9F becomes DF. The argument list is UTF-8, so the Parameter goes the
// other way and FC becomes C3 BC.
TEST(IspCommandLine, WindowsTextInSettingsAndUtf8FileNames)
{
    IspSettings s = Defaults();
    s.Parameter = "-x gr\xFC\xDF";  // Windows-1252 as the settings file holds it
    const IspCommand cmd = IspCommandLine(s, "/fw/Gr\xC3\xBC\xC3\x9F_MEGA168.hex",
                                          "/tmp/q/Gr\xC3\xBC\xC3\x9F_MEGA168.hex");  // UTF-8 paths
    EXPECT_NE(cmd.shownArguments.find("-x gr\xFC\xDF -p m168 -U flash:w:/tmp/q/Gr\xFC\xDF_MEGA168.hex:a"),
              std::string::npos);
    // Places 0 to 3 hold programmer and port, 4 holds "-x". The chip and "-U" take 6 to 8, which
    // puts the flash operation at 9.
    EXPECT_EQ(cmd.arguments[5], "gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(cmd.arguments[9], "flash:w:/tmp/q/Gr\xC3\xBC\xC3\x9F_MEGA168.hex:a");
}

// ---- splitting the Parameter text ----

struct SplitCase {
    const char* text;
    Args expected;
};

class IspSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(IspSplit, Arguments)
{
    EXPECT_EQ(SplitArguments(GetParam().text), GetParam().expected);
}

// Runs of blanks and tabs separate arguments. Double quotes group text and join what touches them,
// so -x"a b"c is one argument; an empty pair yields an empty argument, and an open quote runs to
// the end. A backslash is an ordinary character, which lets a Windows folder end in one.
INSTANTIATE_TEST_SUITE_P(Texts, IspSplit,
                         ::testing::Values(SplitCase{"", {}}, SplitCase{"   \t ", {}}, SplitCase{"-V", {"-V"}},
                                           SplitCase{"  -B   10\t-V ", {"-B", "10", "-V"}},
                                           SplitCase{"-C \"/my dir/a.conf\" -v", {"-C", "/my dir/a.conf", "-v"}},
                                           SplitCase{"-x\"a b\"c", {"-xa bc"}},
                                           SplitCase{"\"\" -v", {"", "-v"}},
                                           SplitCase{"-C \"open to the end", {"-C", "open to the end"}},
                                           SplitCase{"C:\\avr\\ -v", {"C:\\avr\\", "-v"}},
                                           SplitCase{"a;b|c $(d)", {"a;b|c", "$(d)"}}));

// ---- the settings file ----

TEST(IspSettingsFile, MissingFileGivesTheDefaults)
{
    TempFolder t;
    const IspSettings s = ReadIspSettingsFile(t.dir.string(), "COM4");
    EXPECT_EQ(s.Programmer, "ponyser");
    EXPECT_EQ(s.Port, "COM4");
    EXPECT_EQ(s.Parameter, "");
}

TEST(IspSettingsFile, AllThreeKeys)
{
    TempFolder t;
    // The "\r\n" line ends matter: a carriage return left on a value would make the port "usb\r"
    // and fail the comparison.
    t.write("avrdude_programmer.txt", "[avrdude-config]\r\nProgrammer=usbasp\r\nPort=usb\r\nParameter=-B 10\r\n");
    const IspSettings s = ReadIspSettingsFile(t.dir.string(), "COM4");
    EXPECT_EQ(s.Programmer, "usbasp");
    EXPECT_EQ(s.Port, "usb");
    EXPECT_EQ(s.Parameter, "-B 10");
}

struct SettingsCase {
    const char* text;
    const char* programmer;
    const char* port;
    const char* parameter;
};

class IspSettingsText : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(IspSettingsText, KeysAndDefaults)
{
    const SettingsCase& c = GetParam();
    // The text goes to the parser directly, without a file. "COM9" occurs in no row's text, so
    // finding it in the result proves that the fallback was used.
    const IspSettings s = ReadIspSettings(IniFile(c.text), "COM9");
    EXPECT_EQ(s.Programmer, c.programmer);
    EXPECT_EQ(s.Port, c.port);
    EXPECT_EQ(s.Parameter, c.parameter);
}

INSTANTIATE_TEST_SUITE_P(
    Files, IspSettingsText,
    ::testing::Values(SettingsCase{"", "ponyser", "COM9", ""},
                      SettingsCase{"[avrdude-config]\nPort=COM2\n", "ponyser", "COM2", ""},
                      SettingsCase{"[avrdude-config]\nProgrammer=stk500v2\n", "stk500v2", "COM9", ""},
                      SettingsCase{"[other]\nProgrammer=stk500v2\nPort=COM2\n", "ponyser", "COM9", ""},
                      // Names compare without regard to case, as in every profile file.
                      SettingsCase{"[AVRDUDE-Config]\nprogrammer=avrisp\nPORT=COM5\n", "avrisp", "COM5", ""},
                      // An empty value is a value: the key is there.
                      SettingsCase{"[avrdude-config]\nParameter=\nPort=\n", "ponyser", "", ""},
                      // Quotes around a whole value are dropped, as the platform's profile reader does.
                      SettingsCase{"[avrdude-config]\nParameter=\"-B 10\"\nPort='COM6'\n", "ponyser", "COM6", "-B 10"},
                      SettingsCase{"[avrdude-config]\nParameter=-C \"a b\"\n", "ponyser", "COM9", "-C \"a b\""}));

TEST(IspSettingsFile, AFolderInPlaceOfTheFileGivesTheDefaults)
{
    TempFolder t;
    // Some systems let a folder be opened as a stream and fail at the first read, so this takes
    // another way through the reader than a missing file does.
    fs::create_directories(t.dir / "avrdude_programmer.txt");
    const IspSettings s = ReadIspSettingsFile(t.dir.string(), "COM4");
    EXPECT_EQ(s.Programmer, "ponyser");
    EXPECT_EQ(s.Port, "COM4");
}

// ---- where the programmer is found ----

TEST(IspProgrammerLookup, ProgramFolderFirstThenSearchPath)
{
    TempFolder t;
    const std::string inBin = t.write(std::string("bin/") + IspProgramFileName, "#!/bin/sh\n", true);
    const std::string inProgram = t.write(std::string("prog/") + IspProgramFileName, "#!/bin/sh\n", true);
    const std::string searchPath = "/nonexistent:" + t.path("bin");
    // Both places hold a runnable program, so the result shows that the given folders are tried
    // before the search path.
    EXPECT_EQ(FindIspProgrammer({t.path("prog")}, searchPath), inProgram);
    // The folder "empty" is never created. A folder that does not exist is passed over and the
    // next one is tried.
    EXPECT_EQ(FindIspProgrammer({t.path("empty"), t.path("bin")}, ""), inBin);
    EXPECT_EQ(FindIspProgrammer({t.path("empty")}, searchPath), inBin);
    EXPECT_EQ(FindIspProgrammer({t.path("empty")}, "/nonexistent"), std::nullopt);
    EXPECT_EQ(FindIspProgrammer({}, ""), std::nullopt);
}

#ifndef _WIN32
TEST(IspProgrammerLookup, SkipsFilesThatCannotRunAndRelativeSearchEntries)
{
    TempFolder t;
    t.write(std::string("prog/") + IspProgramFileName, "not a program", false);
    // Folders normally carry execute bits too, so a test of the permissions alone would accept
    // this one as a program.
    fs::create_directories(t.dir / "bin" / IspProgramFileName);  // a folder of that name
    EXPECT_EQ(FindIspProgrammer({t.path("prog"), t.path("bin")}, ""), std::nullopt);

    // "", "." and relative folders would mean the current folder.
    const fs::path old = fs::current_path();
    // The program placed in the current folder is runnable, so an empty entry or "." would find it
    // if such entries were followed.
    t.write(std::string("cwd/") + IspProgramFileName, "#!/bin/sh\n", true);
    fs::current_path(t.dir / "cwd");
    EXPECT_EQ(FindIspProgrammer({}, "::.:cwd"), std::nullopt);
    // The current folder belongs to the whole process, so it is set back before the TempFolder is
    // removed. The check above is an EXPECT, which lets this line run after a failure as well.
    fs::current_path(old);
}
#endif

// ---- the private folder and the copy in it ----

TEST(IspWorkFolder, EachRunGetsANewFolderOnlyThisUserMayEnterAndItGoesWithItsContent)
{
    const std::optional<std::string> a = CreatePrivateFolder();
    const std::optional<std::string> b = CreatePrivateFolder();
    // Both values are dereferenced from here on, so a failed creation has to end the test at once.
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(fs::is_directory(*a));
#ifndef _WIN32
    // The mask drops bits beyond the nine access bits and the special ones, and the exact
    // comparison then fails if group or others have any right.
    EXPECT_EQ(fs::status(*a).permissions() & fs::perms::all, fs::perms::owner_all);
#endif
    TempFolder t;
    EXPECT_EQ(CopyIntoFolder(t.write("src dir/Boot MEGA8.hex", ":00000001FF\n"), *a),
              (fs::path(*a) / "Boot MEGA8.hex").string());
    std::ifstream in(fs::path(*a) / "Boot MEGA8.hex", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), ":00000001FF\n");
    // Windows does not delete a file that is open this way, so the stream must be closed before
    // the folder is removed.
    in.close();
    RemovePrivateFolder(*a);
    RemovePrivateFolder(*b);
    EXPECT_FALSE(fs::exists(*a));
    EXPECT_FALSE(fs::exists(*b));
}

TEST(IspWorkFolder, CopyFailsForAMissingSourceOrFolderAndNeverReplaces)
{
    TempFolder t;
    fs::create_directories(t.dir / "work");
    EXPECT_EQ(std::nullopt, CopyIntoFolder(t.path("gone.hex"), t.path("work")));
    const std::string src = t.write("fw.hex", "new");
    EXPECT_EQ(std::nullopt, CopyIntoFolder(src, t.path("no such folder")));
    // A path that ends in a slash has no file name to give the copy.
    EXPECT_EQ(std::nullopt, CopyIntoFolder(t.dir.string() + "/", t.path("work")));
    t.write("work/fw.hex", "there before");
    // An existing target makes the copy fail. The next line checks the content too, since a failed
    // call could still have overwritten the file.
    EXPECT_EQ(std::nullopt, CopyIntoFolder(src, t.path("work")));
    EXPECT_EQ(t.read("work/fw.hex"), "there before");
}

// ---- line ends of the programmer's output ----

TEST(IspOutput, BareLineFeedsGetACarriageReturnAcrossChunks)
{
    // Carries over from one chunk to the next whether the last character was a carriage return.
    // The first chunk ends in "\r", so the "\n" that opens the second completes a pair and stays
    // alone, while the two later ones each get their own "\r".
    bool afterCr = false;
    EXPECT_EQ(WithCarriageReturns("a\nb\r\nc\r", afterCr), "a\r\nb\r\nc\r");
    EXPECT_EQ(WithCarriageReturns("\n##\n\n", afterCr), "\n##\r\n\r\n");
    EXPECT_EQ(WithCarriageReturns("", afterCr), "");
    EXPECT_EQ(WithCarriageReturns("\rx", afterCr), "\rx");
}
