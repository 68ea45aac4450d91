// Replacing a file in one step: commit replaces, abandon and failures leave the old file and no temporary.
#include <gtest/gtest.h>

#include <filesystem>

#ifdef __linux__
#include <csignal>
#include <sys/resource.h>
#endif

#include "platform/AtomicFile.h"
#include "support/TempDir.h"

using namespace rq;
namespace fs = std::filesystem;
using rq::test::readAll;
using rq::test::writeAll;

namespace {

// Checks that replacing a file shows either the old or the new content, and that reading a whole
// file reports why it failed. Each test gets a fresh folder, puts a known file there, acts, and
// then compares both the content and the folder's listing. The listing matters as much as the
// content, because it reveals a temporary file left behind.
struct Atomic : test::TempDirTest {
    Atomic() : TempDirTest("rq_atomic_file_test_") {}
};

}  // namespace

TEST_F(Atomic, CommitReplacesTheTarget)
{
    writeAll(dir / "a.txt", "old");
    AtomicFile f;
    ASSERT_TRUE(f.open(dir / "a.txt", ".part"));
    EXPECT_TRUE(f.active());
    EXPECT_TRUE(f.write("new "));
    EXPECT_TRUE(f.write("text"));
    EXPECT_EQ(readAll(dir / "a.txt"), "old");
    EXPECT_TRUE(f.commit());
    EXPECT_FALSE(f.active());
    EXPECT_EQ(readAll(dir / "a.txt"), "new text");
    EXPECT_EQ(entries(), std::vector<std::string>{"a.txt"});
}

TEST_F(Atomic, AbandonOrDestructionLeavesTheOldFileAndNoTemporary)
{
    writeAll(dir / "a.txt", "old");
    {
        AtomicFile f;
        ASSERT_TRUE(f.open(dir / "a.txt"));
        f.write("new");
        // The second entry is the temporary file, which lies in the same folder as the target.
        EXPECT_EQ(entries().size(), 2u);
        f.abandon();
        EXPECT_FALSE(f.active());
        EXPECT_FALSE(f.commit());
        EXPECT_EQ(entries(), std::vector<std::string>{"a.txt"});
        ASSERT_TRUE(f.open(dir / "a.txt"));
        // Left uncommitted on purpose: the end of the scope destroys f, and that has to discard
        // the temporary like abandon().
        f.write("newer");
    }
    EXPECT_EQ(readAll(dir / "a.txt"), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"a.txt"});
}

TEST_F(Atomic, NamesUpToTheFileSystemsLimitCanBeReplaced)
{
    // The temporary name adds 14 characters; a target name near 255 must still get one.
    const std::string umlaut = "\xC3\xA4";  // UTF-8 "ä", two bytes: the shortening must not cut it
    std::string umlauts;
    for (int i = 0; i < 120; ++i)
        umlauts += umlaut;
    // 242 + 14 is 256, one above the limit of 255 bytes. The last name has 1 + 240 + 4 = 245
    // bytes, and its leading "x" moves the two-byte letters to odd offsets.
    for (const std::string& name : {std::string(242, 'n'), std::string(251, 'n') + ".hex", std::string(255, 'n'),
                                    "x" + umlauts + ".hex"}) {
        SCOPED_TRACE(name.size());
        writeAll(dir / name, "old");
        AtomicFile f;
        ASSERT_TRUE(f.open(dir / name, ".part"));
        EXPECT_TRUE(f.write("new"));
        EXPECT_TRUE(f.close());  // closed without a flush: the commit flushes it itself
        EXPECT_TRUE(f.commit());
        EXPECT_EQ(readAll(dir / name), "new");
        EXPECT_EQ(entries(), std::vector<std::string>{name});
        fs::remove(dir / name);
    }
}

TEST_F(Atomic, OneShotWriteCreatesAndReplaces)
{
    EXPECT_TRUE(WriteFileAtomically(dir / "b.txt", "first"));
    EXPECT_EQ(readAll(dir / "b.txt"), "first");
    EXPECT_TRUE(WriteFileAtomically(dir / "b.txt", "second"));
    EXPECT_EQ(readAll(dir / "b.txt"), "second");
    EXPECT_FALSE(WriteFileAtomically(dir / "missing" / "b.txt", "x"));
    EXPECT_EQ(entries(), std::vector<std::string>{"b.txt"});
}

#ifdef __linux__
TEST_F(Atomic, AFailingWriteLeavesTheOldFile)
{
    // A file size limit makes the write fail after its first bytes.
    writeAll(dir / "a.txt", "old");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process; ignored, it lets the write return an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowers the soft limit alone, so that the process may raise it again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteFileAtomically(dir / "a.txt", std::string(100000, 'x'));
    AtomicFile f;
    const bool opened = f.open(dir / "a.txt");
    const bool wrote = f.write(std::string(100000, 'y'));
    const bool committed = f.commit();
    // The limit and the signal handling hold for the whole process, so the results wait in locals
    // and are checked after both are restored.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(committed);
    EXPECT_NE(f.error(), 0);
    EXPECT_EQ(readAll(dir / "a.txt"), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"a.txt"});
}
#endif

TEST_F(Atomic, ReadingAWholeFileSaysWhyItGaveNothing)
{
    writeAll(dir / "ten.txt", "0123456789");
    writeAll(dir / "sparse.bin", "x");
    std::filesystem::resize_file(dir / "sparse.bin", std::uintmax_t(1) << 32);
    // The limit is inclusive: ten bytes pass with a limit of 10 and are too large with 9.
    const struct {
        std::filesystem::path file;
        std::uintmax_t limit;
        ReadFailure why;
    } cases[] = {
        {dir / "ten.txt", 10, ReadFailure::None},
        {dir / "ten.txt", 9, ReadFailure::TooLarge},
        {dir / "sparse.bin", 1 << 20, ReadFailure::TooLarge},  // refused by its size, not read
        {dir / "missing.txt", 10, ReadFailure::CannotOpen},
#ifdef __linux__
        {"/dev/zero", 100000, ReadFailure::TooLarge},  // no size to go by: the read stops at the limit
#endif
    };
    for (const auto& c : cases) {
        // Starts with a reason that no row expects, so a call that left it unset would fail the
        // comparison.
        ReadFailure why = ReadFailure::ReadError;
        const std::optional<std::string> data = ReadWholeFile(c.file, c.limit, &why);
        EXPECT_EQ(why, c.why) << c.file << " " << c.limit;
        EXPECT_EQ(data.has_value(), c.why == ReadFailure::None) << c.file;
    }
    EXPECT_EQ(ReadWholeFile(dir / "ten.txt", 10), "0123456789");
}
