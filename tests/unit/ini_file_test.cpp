// Profile-file semantics of the INI module: lookup rules, edits that keep every other line, atomic saves.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#ifdef __linux__
#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "platform/IniFile.h"
#include "platform/IntegerText.h"
#include "support/TempDir.h"

using namespace rq;
using rq::test::readAll;
using rq::test::writeAll;
namespace fs = std::filesystem;

namespace {

struct TempDir : test::TempDirTest {
    TempDir() : TempDirTest("rq_ini_test_") {}
};

#ifdef __linux__
// While it lives, the calling thread's effective capabilities lack the override of file permissions,
// so that permissions bind the superuser too (CI runs as root). The permitted set keeps it, so the
// destructor raises it again.
class PermissionsBind {
public:
    PermissionsBind()
    {
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
        active_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~PermissionsBind()
    {
        if (active_)
            syscall(SYS_capset, &header_, saved_);
    }
    PermissionsBind(const PermissionsBind&) = delete;
    PermissionsBind& operator=(const PermissionsBind&) = delete;
    bool active() const { return active_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};
#endif

}  // namespace

TEST(ParseInteger, ReadsDecimalAndBothHexadecimalForms)
{
    // nullopt marks a text that must be refused. The two bases differ at the upper end:
    // hexadecimal may fill all 32 bits, so $FFFFFFFF wraps to -1, while decimal 2147483648, one
    // above the largest int32, is refused. Blanks may lead but not trail: "  42" is a number, "12
    // " is not.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"0", 0},
        {"250", 250},
        {"-1", -1},
        {"+7", 7},
        {"  42", 42},
        {"$FF", 255},
        {"0x1f", 31},
        {"0X10", 16},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"Poti 1", std::nullopt},
        {"12abc", std::nullopt},
        {"$FG", std::nullopt},
    };
    // The text goes into the failure message in quotes, as rows such as "" and "12 " could not be
    // told apart otherwise.
    for (const auto& [text, want] : cases)
        EXPECT_EQ(ParseInteger(text), want) << '"' << text << '"';
    EXPECT_EQ(InvalidIntegerText("abc"), "'abc' is not a valid integer value");
}

TEST(IniRead, NamesIgnoreCaseValuesAreTrimmedFirstMatchWins)
{
    // Name stands four times here: twice in the first section, once under [Other] and once in the
    // repeated [setup], so a lookup that picks the wrong one shows it by its value.
    const IniFile ini("[Setup]\r\n"
                      "  Name =  Quadro 1 \t\r\n"
                      "NAME=second\r\n"
                      "Empty=\r\n"
                      "[Other]\r\n"
                      "Name=other\r\n"
                      "[setup]\r\n"
                      "name=third\r\n"
                      "Late=from the repeated section\r\n");
    // The blanks around the name and the value go, the one inside "Quadro 1" stays.
    EXPECT_EQ(ini.value("setup", "name"), "Quadro 1");
    EXPECT_EQ(ini.value("SETUP", "nAmE"), "Quadro 1");
    EXPECT_EQ(ini.value("Other", "Name"), "other");
    // Late stands only under the second [setup], so the search may not end with the first section
    // of that name.
    EXPECT_EQ(ini.value("Setup", "Late"), "from the repeated section");
    // An empty value is found and a missing key is nullopt. readString depends on the difference:
    // its default replaces Missing but not Empty.
    EXPECT_EQ(ini.value("Setup", "Empty"), "");
    EXPECT_EQ(ini.value("Setup", "Missing"), std::nullopt);
    EXPECT_EQ(ini.value("Nowhere", "Name"), std::nullopt);
    EXPECT_EQ(ini.readString("Setup", "Missing", "<unbenannt>"), "<unbenannt>");
    EXPECT_EQ(ini.readString("Setup", "Empty", "<unbenannt>"), "");
    // Names that differ only in case count once, in the spelling met first. The keys of the
    // repeated section follow those of the first one.
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Setup", "Other"}));
    EXPECT_EQ(ini.keys("SETUP"), (std::vector<std::string>{"Name", "Empty", "Late"}));
}

TEST(IniRead, CommentsAndLinesOfNoKindHideNothing)
{
    // Each odd line here would confuse a stream parser about the line after it.
    const IniFile ini("; Name=comment\n"
                      "[A]\n"
                      "# x=hash comment\n"
                      "   ; y=indented comment\n"
                      "[\n"
                      "k1=after a lone bracket\n"
                      "[broken\n"
                      "k2=after an unclosed section\n"
                      "no equals sign\n"
                      "=no key\n"
                      "k3=3\n"
                      "[B] trailing text\n"
                      "k=b\n");
    // A bracket line without its closing bracket neither opens a section nor ends the current one,
    // so k1 and k2 still belong to A.
    EXPECT_EQ(ini.value("A", "k1"), "after a lone bracket");
    EXPECT_EQ(ini.value("A", "k2"), "after an unclosed section");
    EXPECT_EQ(ini.value("A", "k3"), "3");
    // A comment with an equals sign is no key, neither without its mark nor with it.
    EXPECT_EQ(ini.value("A", "x"), std::nullopt);
    EXPECT_EQ(ini.value("A", "# x"), std::nullopt);
    // The comment above the first header must not turn up as a key of a section with an empty
    // name.
    EXPECT_EQ(ini.value("", "; Name"), std::nullopt);
    // The header ends at its closing bracket; the text behind it does not spoil the section.
    EXPECT_EQ(ini.value("B", "k"), "b");
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"A", "B"}));
}

TEST(IniRead, LineBreaksByteOrderMarkAndZeroBytes)
{
    // The zero bytes are joined as one-character strings, because a string made from a plain
    // literal would end at the first of them. The text also mixes CR, LF, CRLF and the odd pair LF
    // CR, whose CR ends one more, empty line.
    const std::string text = std::string("\xEF\xBB\xBF[S]\rcr=1\nlf=2\r\ncrlf=3\n\rafter=4\n") + std::string(1, '\0') +
                             "zero=5\nnul=a" + std::string(1, '\0') + "b\n";
    const IniFile ini(text);
    EXPECT_EQ(ini.value("S", "cr"), "1");
    EXPECT_EQ(ini.value("S", "lf"), "2");
    EXPECT_EQ(ini.value("S", "crlf"), "3");
    EXPECT_EQ(ini.value("S", "after"), "4");
    // A zero byte reads as a blank: before the name it is trimmed away, between a and b it remains
    // as a blank.
    EXPECT_EQ(ini.value("S", "zero"), "5");
    EXPECT_EQ(ini.value("S", "nul"), "a b");
    // Reading must leave the stored text alone; the mark, the mixed line breaks and the zero bytes
    // are all still there for a later save.
    EXPECT_EQ(ini.text(), text);
}

TEST(IniRead, IntegersAndFlags)
{
    // No key holds 7, so a result of 7 below can only be the default.
    const IniFile ini("[S]\nd=300\nh=$1F\nx=0x20\nn=-1\nt=Poti 1\nz=0\ne=\n");
    EXPECT_EQ(ini.readInteger("S", "d", 7), 300);
    EXPECT_EQ(ini.readInteger("S", "h", 7), 31);
    EXPECT_EQ(ini.readInteger("S", "x", 7), 32);
    EXPECT_EQ(ini.readInteger("S", "n", 7), -1);
    // A value that is no integer, an empty value and a missing key all fall back to the default.
    EXPECT_EQ(ini.readInteger("S", "t", 7), 7);
    EXPECT_EQ(ini.readInteger("S", "e", 7), 7);
    EXPECT_EQ(ini.readInteger("S", "missing", 7), 7);
    // The default is the opposite of the expected result in this line and the next, so the answer
    // must come from the stored number. "Poti 1" is no number, and there the result follows the
    // default both ways.
    EXPECT_TRUE(ini.readBool("S", "d", false));
    EXPECT_FALSE(ini.readBool("S", "z", true));
    EXPECT_TRUE(ini.readBool("S", "t", true));
    EXPECT_FALSE(ini.readBool("S", "t", false));
}

TEST(IniWrite, ReplacingAValueChangesOnlyItsLine)
{
    const std::string before = "; parameter set\r\n"
                               "[Setup]\r\n"
                               "Name = old name  \r\n"
                               "name=shadowed\r\n"
                               "odd line\r\n"
                               "\r\n"
                               "[Extra]\r\n"
                               "Foreign=kept\r\n";
    IniFile ini(before);
    // The edit must hit the same line the reader finds, the first match without regard to case.
    // Changing the shadowed line instead would leave value() at the old name.
    ASSERT_TRUE(ini.writeString("SETUP", "NAME", "new"));
    // The file's spelling "Name = " stays, not the caller's NAME, and the blanks behind the old
    // value go with it.
    EXPECT_EQ(ini.text(), "; parameter set\r\n"
                          "[Setup]\r\n"
                          "Name = new\r\n"
                          "name=shadowed\r\n"
                          "odd line\r\n"
                          "\r\n"
                          "[Extra]\r\n"
                          "Foreign=kept\r\n");
    EXPECT_EQ(ini.value("Setup", "Name"), "new");
}

TEST(IniWrite, NewKeysGoAfterTheSectionsLastKeyNewSectionsAtTheEnd)
{
    // The last line has no line break, so it must be ended before Roll can follow it.
    IniFile ini("[Setup]\n"
                "Name=x\n"
                "; about the next section\n"
                "\n"
                "[Channels]\n"
                "Nick=1");
    // The key goes right behind Name=x and not at the next header, or it would part the comment
    // from the section it describes.
    ASSERT_TRUE(ini.writeString("Setup", "IniVersion", "1"));
    ASSERT_TRUE(ini.writeString("Channels", "Roll", "2"));
    ASSERT_TRUE(ini.writeString("Stick", "Gier-P", "12"));
    // Added lines end in a bare line feed like the rest of this text, and a blank line sets off
    // the new section.
    EXPECT_EQ(ini.text(), "[Setup]\n"
                          "Name=x\n"
                          "IniVersion=1\n"
                          "; about the next section\n"
                          "\n"
                          "[Channels]\n"
                          "Nick=1\n"
                          "Roll=2\n"
                          "\n"
                          "[Stick]\n"
                          "Gier-P=12\n");
}

TEST(IniWrite, ANewTextIsWindowsTextWithSectionsInOrderOfFirstUse)
{
    IniFile ini;
    ini.writeString("Setup", "Name", "a");
    ini.writeInteger("Channels", "Nick", 1);
    // Setup is no longer the last section at this point; the flag must still join it, above the
    // blank line, and is stored as 1.
    ini.writeBool("Setup", "Flag", true);
    EXPECT_EQ(ini.text(), "[Setup]\r\nName=a\r\nFlag=1\r\n\r\n[Channels]\r\nNick=1\r\n");
}

TEST(IniWrite, NamesTheReaderCouldNotFindAgainAreRefused)
{
    IniFile ini("[S]\n");
    // Each pair would read back differently: blanks at the ends are trimmed, "]" closes the header
    // early, a line break splits the line, "=" cuts the key, and a leading ";", "#" or "[" turns
    // the key line into another kind of line.
    const std::pair<const char*, const char*> bad[] = {
        {"", "k"}, {" S", "k"}, {"S ", "k"}, {"a]b", "k"}, {"a\nb", "k"}, {"S", ""},  {"S", " k"},
        {"S", "k "}, {"S", "a=b"}, {"S", ";k"}, {"S", "#k"}, {"S", "[k"},  {"S", "a\rb"},
    };
    for (const auto& [section, key] : bad)
        EXPECT_FALSE(ini.writeString(section, key, "v")) << section << " / " << key;
    // The refusal comes before any edit, so not even an empty section header is left.
    EXPECT_EQ(ini.text(), "[S]\n");
}

TEST(IniWrite, LineBreaksInAValueCannotAddLines)
{
    IniFile ini;
    // The zero byte is added with + because inside the literal it would end the text. CR, LF, LF
    // and zero each count as a blank; the one at the end is gone when the value is read.
    ini.writeString("Setup", "Name", std::string("a\r\n[X]\nb") + '\0');
    EXPECT_EQ(ini.value("Setup", "Name"), "a  [X] b");
    EXPECT_EQ(ini.sections(), std::vector<std::string>{"Setup"});
}

TEST_F(TempDir, AMissingFileReadsAsEmpty)
{
    // The object starts with contents to show that loading a missing file succeeds and empties it,
    // rather than leaving the old keys.
    IniFile ini("[Old]\nk=v\n");
    ASSERT_TRUE(ini.loadFile(path("none.ini")));
    EXPECT_EQ(ini.text(), "");
    EXPECT_EQ(ini.value("Old", "k"), std::nullopt);
}

TEST_F(TempDir, ADirectoryCannotBeReadOrReplaced)
{
    fs::create_directory(dir / "sub.ini");
    IniFile ini("[Keep]\nk=v\n");
    const IniStatus r = ini.loadFile(path("sub.ini"));
    EXPECT_FALSE(r);
    EXPECT_EQ(r.message, "Unable to read " + path("sub.ini"));
    // Unlike a missing file, a failed read keeps what was loaded before.
    EXPECT_EQ(ini.value("Keep", "k"), "v");

    const IniStatus w = ini.saveFile(path("sub.ini"));
    EXPECT_FALSE(w);
    EXPECT_EQ(w.message, "Unable to write to " + path("sub.ini"));
    EXPECT_TRUE(fs::is_directory(dir / "sub.ini"));
    // A failed save must also clear away any file it made on the way.
    EXPECT_EQ(entries(), std::vector<std::string>{"sub.ini"});
}

TEST_F(TempDir, SaveThenLoadKeepsEveryByte)
{
    // Mixed line breaks and a last line without one: a save that rebuilt the text from its keys
    // would lose them.
    const std::string text = "; c\r\n[S]\r\nk = v\r\nodd\n\n[T]\rx=1";
    writeAll(dir / "a.ini", text);
    IniFile ini;
    ASSERT_TRUE(ini.loadFile(path("a.ini")));
    EXPECT_EQ(ini.text(), text);
    ini.writeString("S", "k", "w");
    ASSERT_TRUE(ini.saveFile(path("a.ini")));
    EXPECT_EQ(readAll(dir / "a.ini"), "; c\r\n[S]\r\nk = w\r\nodd\n\n[T]\rx=1");
    EXPECT_EQ(entries(), std::vector<std::string>{"a.ini"});  // no temporary file left behind
}

TEST_F(TempDir, AFileInAFolderThatDoesNotExistFailsWithItsName)
{
    const std::string p = path("missing/a.ini");
    const IniStatus w = IniFile("[S]\nk=v\n").saveFile(p);
    EXPECT_FALSE(w);
    EXPECT_EQ(w.message, "Unable to write to " + p);
}

#ifdef __linux__
TEST_F(TempDir, SaveKeepsPermissionsAndSymbolicLinks)
{
    writeAll(dir / "real.ini", "[S]\nk=1\n");
    // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a save that
    // swaps in a new file must carry the mode over.
    fs::permissions(dir / "real.ini", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(dir / "real.ini", dir / "link.ini");
    IniFile ini;
    ASSERT_TRUE(ini.loadFile(path("link.ini")));
    ini.writeString("S", "k", "2");
    // The save has to follow the link. Replacing link.ini itself would turn it into a plain file
    // and leave real.ini with the old value.
    ASSERT_TRUE(ini.saveFile(path("link.ini")));
    EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
    EXPECT_EQ(readAll(dir / "real.ini"), "[S]\nk=2\n");
    EXPECT_EQ(fs::status(dir / "real.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(TempDir, AWriteThatFailsHalfwayLeavesTheOldFile)
{
    // A file size limit makes the write of the new text fail after its first bytes.
    const std::string old = "[Setup]\nName=old\n";
    writeAll(dir / "a.ini", old);
    IniFile ini;
    ASSERT_TRUE(ini.loadFile(path("a.ini")));
    ini.writeString("Setup", "Name", std::string(100000, 'x'));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Crossing the size limit raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored, the write returns an error that saveFile can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The copy keeps the hard limit, so the soft limit can be raised again afterwards without
    // privileges.
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const IniStatus w = ini.saveFile(path("a.ini"));
    // Limit and handler hold for the whole process, so both are put back before the checks and
    // before other tests write files.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(w);
    EXPECT_EQ(w.message, "Unable to write to " + path("a.ini"));
    EXPECT_EQ(readAll(dir / "a.ini"), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"a.ini"});
}

TEST_F(TempDir, AReadOnlyFileOrFolderIsNotReplaced)
{
    const PermissionsBind bind;
    ASSERT_TRUE(bind.active()) << "cannot lower the capabilities";
    writeAll(dir / "ro.ini", "[S]\nk=1\n");
    fs::permissions(dir / "ro.ini", fs::perms::owner_read);
    EXPECT_FALSE(IniFile("[S]\nk=2\n").saveFile(path("ro.ini")));
    EXPECT_EQ(readAll(dir / "ro.ini"), "[S]\nk=1\n");

    fs::create_directory(dir / "locked");
    writeAll(dir / "locked" / "a.ini", "[S]\nk=1\n");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(IniFile("[S]\nk=2\n").saveFile(path("locked/a.ini")));
    EXPECT_EQ(readAll(dir / "locked" / "a.ini"), "[S]\nk=1\n");
}
#endif
