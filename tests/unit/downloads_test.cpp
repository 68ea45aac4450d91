// Document names, the safe-name rule, the receive steps, the download report texts and the
// Downloads folder's store (temporary file, then one-step replace).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>

#include "versions/DocumentReceipt.h"
#include "versions/DownloadNames.h"
#include "versions/DownloadReport.h"
#include "versions/DownloadStore.h"
#include "versions/UpdateSettings.h"

using namespace rq;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Rows pin the order of the steps. The query is cut off first, so the slash in "?x=1/y" doesn't
// count and "a.hex" remains; a closing slash is dropped, giving "dir"; a URL with nothing behind
// the host falls back to "document.htm". A text/html answer turns ".exe" into ".htm", but the
// match is case-sensitive, so "setup.EXE" stays as it is.
TEST(DocumentName, LastPartOfThePath)
{
    const struct {
        const char* url;
        const char* contentType;
        const char* name;
    } cases[] = {
        {"http://rotorquadra.de/files/RQ-Versions.txt", "", "RQ-Versions.txt"},
        {"http://h/files/a.hex?x=1/y", "", "a.hex"},
        {"http://h/files/dir/", "", "dir"},
        {"http://h/", "", "document.htm"},
        {"http://h", "", "document.htm"},
        {"http://h?q=1", "", "document.htm"},
        {"h/files/b.zip", "", "b.zip"},
        {"http://h/setup.exe", "text/html", "setup.htm"},
        {"http://h/setup.exe", "application/octet-stream", "setup.exe"},
        {"http://h/setup.EXE", "text/html", "setup.EXE"},
        {"http://h/a/..", "", ".."},  // named here, refused when stored
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentName(c.url, c.contentType), c.name) << c.url;
    // Names are capped at 255 characters: 300 go in and 255 come out.
    EXPECT_EQ(DocumentName("http://h/" + std::string(300, 'x')).size(), 255u);
}

// Unlike DocumentName, there is no fallback name here: an empty line or one of nothing but slashes
// gives an empty string, which a caller has to be ready for. A run of closing slashes is dropped
// as a whole, so "tool//" still gives "tool".
TEST(DownloadNames, ToolFileName)
{
    const struct {
        const char* line;
        const char* name;
    } cases[] = {
        {"http://h/files/RQ-Tool_V1.52.zip", "RQ-Tool_V1.52.zip"},
        {"http://h/files/tool/", "tool"},
        {"http://h/files/tool//", "tool"},
        {"RQ-Tool.zip", "RQ-Tool.zip"},
        {"", ""},
        {"///", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolFileName(c.line), c.name) << c.line;
}

// A name may contain dots, even two in a row, but may not end in a dot or a blank. Separators of
// both kinds, colons and control characters are refused on every platform. Device names are
// matched without regard to case and with or without an extension, but as whole words: "nul.txt"
// is refused, while "CONSOLE.txt" and "COM10" pass.
TEST(DownloadNames, OnlyPlainNamesInsideTheFolderAreSafe)
{
    const struct {
        // A std::string and not a char pointer, because one row holds a NUL in the middle: as a C
        // string "x\0y" would shrink to "x" and the row would test a different name.
        std::string name;
        bool safe;
    } cases[] = {
        {"Gyrobrain_V0.70.hex", true},
        {"RQ Tool 1.52.zip", true},
        {"file..txt", true},
        {"..hidden", true},
        {"Gr\xFC\xDF"
         "e.txt",
         true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"..\\..\\evil.exe", false},
        {"/etc/passwd", false},
        {"C:evil", false},
        {"a:stream", false},
        {"x\ny", false},
        {std::string("x\0y", 3), false},
        {"trailing.", false},
        {"trailing ", false},
        {".. ", false},
        {"...", false},
        {"NUL", false},
        {"nul.txt", false},
        {"Com1.hex", false},
        {"LPT9", false},
        {"COM\xB9", false},
        {"CONOUT$", false},
        {"CONSOLE.txt", true},
        {"COM10", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeDownloadName(c.name), c.safe) << c.name;
    // The refused name is shown with its control character replaced by a question mark, so the tab
    // can't disturb the terminal line.
    EXPECT_EQ(UnsafeNameText("a\tb"), "Unsafe file name refused: \"a?b\"");
}

// One receipt object is used for all the steps, since what matters is which name DownloadFileName
// still holds after each begin(). The order of the calls is therefore part of the test.
TEST(DocumentReceipt, NamesAndAnnouncements)
{
    DocumentReceipt r;
    DocumentBegin b = r.begin("manual", "application/pdf");
    EXPECT_TRUE(b.announce);
    EXPECT_EQ(b.storeName, "manual.pdf");
    EXPECT_EQ(r.DownloadFileName, "manual.pdf");
    // The ".pdf" ending is added only to a name without an extension, so "manual.old" is kept
    // although its type is the same.
    b = r.begin("manual.old", "application/pdf");
    EXPECT_EQ(b.storeName, "manual.old");
    b = r.begin("manual", "application/pdf; charset=x");  // the type must be exactly application/pdf
    EXPECT_EQ(b.storeName, "manual");

    // The singular list name: no announcement, and the previous name is kept but not overwritten.
    b = r.begin("RQ-Version.txt", "");
    // Not announced and refused are separate answers: this document is still stored under its
    // name, it just goes unmentioned.
    EXPECT_FALSE(b.announce);
    EXPECT_FALSE(b.refused);
    EXPECT_EQ(b.storeName, "RQ-Version.txt");
    EXPECT_EQ(r.DownloadFileName, "manual");
    // The plural list name is announced like any document.
    EXPECT_TRUE(r.begin("RQ-Versions.txt", "").announce);

    // A refused name leaves DownloadFileName alone as well, so it still holds the last announced
    // document, the plural list from the step before.
    b = r.begin("..", "");
    EXPECT_TRUE(b.refused);
    EXPECT_FALSE(b.announce);
    EXPECT_EQ(r.DownloadFileName, "RQ-Versions.txt");

    EXPECT_EQ(DocumentReceipt::DownloadingLine("a.hex"), "Downloading a.hex...");
    EXPECT_EQ(DocumentReceipt::DownloadingCaption("a.hex"), "Downloading a.hex ");
}

// The counter isn't reset between documents, and data() returns true when it reaches a multiple of
// 50. Starting from 30, the first mark comes after 20 blocks, and 120 blocks end exactly on 150,
// which gives the third mark.
TEST(DocumentReceipt, ProgressMarkEveryFiftyBlocksAcrossDocuments)
{
    DocumentReceipt r;
    r.DocBlockCount = 30;  // where a download ended; a list fetch goes on from there
    std::vector<int> marks;
    for (int i = 0; i < 120; ++i)
        if (r.data())
            marks.push_back(r.DocBlockCount);
    EXPECT_EQ(marks, (std::vector<int>{50, 100, 150}));

    // At its upper end the counter wraps round to the negative end. The increment must therefore
    // be done without signed overflow, which is undefined behaviour in C++.
    r.DocBlockCount = INT32_MAX;
    r.data();
    EXPECT_EQ(r.DocBlockCount, INT32_MIN);
}

// 401 and 404 get a line of explanation; another code such as 500 goes straight from the number to
// the URL, so the report has two or three lines.
TEST(DownloadReport, Texts)
{
    EXPECT_EQ(FailureReport(401, "http://h/a"), (Lines{"Error 401", "Permission denied !", "URL: http://h/a"}));
    EXPECT_EQ(FailureReport(404, "http://h/a"), (Lines{"Error 404", "File not found !", "URL: http://h/a"}));
    EXPECT_EQ(FailureReport(500, "http://h/a"), (Lines{"Error 500", "URL: http://h/a"}));
    // Sizes are whole units of 1024 bytes, rounded down, which is why 1023 bytes still read as
    // 0kB. The last size row needs a 64-bit argument: 5 GiB doesn't fit in 32 bits, and 5 * 1024 *
    // 1024 gives 5242880.
    EXPECT_EQ(SizeLine(0), "Size: 0kB");
    EXPECT_EQ(SizeLine(1023), "Size: 0kB");
    EXPECT_EQ(SizeLine(2048), "Size: 2kB");
    EXPECT_EQ(SizeLine(5ull << 30), "Size: 5242880kB");
    EXPECT_EQ(LocationLine("/opt/rq/"), "Location: /opt/rq/Downloads");
    EXPECT_EQ(FileLine("a.hex"), "File: a.hex");
}

// The checks run in a fixed order: a blank requirement ends the matter, then the caption is
// searched, and only then does an existing download count. The third row shows it: the file
// exists, yet the answer is AlreadyRunning. The search is for a case-sensitive part of the
// caption, so "V1.52" is enough. The requirement isn't trimmed for it: with a closing blank it is
// no longer found and the user is asked.
TEST(DownloadReport, RequiredToolDecision)
{
    const char* caption = "Rotorquadra-Tool V1.52 - (c) x";
    const struct {
        const char* required;
        const char* caption;
        bool exists;
        RequiredToolStep step;
    } cases[] = {
        {"", caption, false, RequiredToolStep::NothingRequired},
        {" \t ", caption, true, RequiredToolStep::NothingRequired},
        {"Rotorquadra-Tool V1.52", caption, true, RequiredToolStep::AlreadyRunning},
        {"V1.52", caption, false, RequiredToolStep::AlreadyRunning},
        {"rotorquadra-tool V1.52", caption, false, RequiredToolStep::Ask},
        {"Rotorquadra-Tool V1.52 ", "Rotorquadra-Tool V1.52", false, RequiredToolStep::Ask},
        {"Rotorquadra-Tool V1.60", caption, true, RequiredToolStep::AlreadyDownloaded},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckRequiredTool(c.required, c.caption, c.exists), c.step) << c.required;
    EXPECT_EQ(AlreadyExistsText("t.zip"), "t.zip already exists. No need to download...");
}

TEST(UpdateSettings, HostsDefaultAndTheLookupOfAListHostOfItsOwn)
{
    // A settings store in memory, keyed by "section/key", so load() can be tested without a
    // settings file.
    class Store : public SettingsStore {
    public:
        std::map<std::string, std::string> v;
        std::optional<std::string> value(const std::string& s, const std::string& k) const override
        {
            // A missing key gives nullopt and not an empty string, so load() can tell "not set"
            // from "set to nothing" and apply its default.
            const auto it = v.find(s + "/" + k);
            return it == v.end() ? std::nullopt : std::optional<std::string>(it->second);
        }
        void setValue(const std::string& s, const std::string& k, const std::string& x) override { v[s + "/" + k] = x; }
        void remove(const std::string& s, const std::string& k) override { v.erase(s + "/" + k); }
        void sync() override {}
    } store;
    UpdateSettings s;
    s.load(store);
    EXPECT_EQ(s.ReleaseListHost, "rotorquadra.de");
    EXPECT_EQ(s.ReleaseLookupHost, "www.rotorquadra.de");
    EXPECT_EQ(ReleaseListUrl(s.ReleaseListHost), "http://rotorquadra.de/files/RQ-Versions.txt");
    // With only the list's host set, its own name is looked up.
    const struct {
        // The lookup needs a bare host name, so the port is cut off, and an IPv6 address also
        // loses its brackets. Cutting at the first colon would break "[::1]:8080", whose address
        // contains colons itself.
        const char* listHost;
        const char* lookupHost;
    } own[] = {
        {"mirror.example", "mirror.example"},
        {"127.0.0.1:18801", "127.0.0.1"},
        {"mirror.example:8080", "mirror.example"},
        {"[::1]:8080", "::1"},
    };
    for (const auto& c : own) {
        // The same settings object is loaded again and again, so the lookup host has to be worked
        // out afresh on each load and not kept from the round before.
        store.v["Update/ReleaseListHost"] = c.listHost;
        s.load(store);
        EXPECT_EQ(s.ReleaseListHost, c.listHost);
        EXPECT_EQ(s.ReleaseLookupHost, c.lookupHost) << c.listHost;
    }
    // A lookup host set explicitly wins over the one derived from the list host, which is still
    // "[::1]:8080" from the last round.
    store.v["Update/ReleaseLookupHost"] = "lookup.example";
    s.load(store);
    EXPECT_EQ(s.ReleaseLookupHost, "lookup.example");
    // A stored window state of 7 isn't taken over; the setting loads as 0.
    store.v["Update/FUpdate.WindowState"] = "7";
    s.load(store);
    EXPECT_EQ(s.WindowState, 0);
}

// The URL's host and port must equal the configured host, ignoring case, and the scheme must be
// http or https. A missing port doesn't match a configured one. Text before an @ is user
// information and not the host, so "rotorquadra.de@..." doesn't match. An empty configured host
// matches nothing, not even a URL whose own host is empty.
TEST(UpdateSettings, TheLoginGoesOnlyToTheListsHost)
{
    const struct {
        const char* url;
        const char* host;
        bool sent;
    } cases[] = {
        {"http://rotorquadra.de/files/RQ-Versions.txt", "rotorquadra.de", true},
        {"https://RotorQuadra.DE/files/a.hex", "rotorquadra.de", true},
        {"http://127.0.0.1:8080/files/a.hex", "127.0.0.1:8080", true},
        {"http://rotorquadra.de?x", "rotorquadra.de", true},
        {"http://127.0.0.1:8081/files/a.hex", "127.0.0.1:8080", false},  // another port
        {"http://127.0.0.1/files/a.hex", "127.0.0.1:8080", false},
        {"http://dl.example/files/a.hex", "rotorquadra.de", false},
        {"http://rotorquadra.de.evil.example/a.hex", "rotorquadra.de", false},
        {"http://rotorquadra.de@evil.example/a.hex", "rotorquadra.de", false},
        {"http://evil.example\\@rotorquadra.de/a.hex", "rotorquadra.de", false},
        {"ftp://rotorquadra.de/a.hex", "rotorquadra.de", false},
        {"rotorquadra.de/files/a.hex", "rotorquadra.de", false},
        {"http:///files/a.hex", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SendsCredentialsTo(c.url, c.host), c.sent) << c.url;
}

// Each test gets a root directory of its own with the Downloads folder one level below it. SetUp
// creates only the root, so createFolder() has real work to do and a test can place files beside
// the folder.
class DownloadStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("rq-store-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    // A file that can't be opened reads as an empty string, so a missing file shows up as a failed
    // comparison and not as an exception.
    std::string slurp(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Counts every entry, subfolders and temporary files included; that is how a temporary file
    // left behind is noticed. It throws if the folder doesn't exist.
    std::size_t fileCount() { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder()), {})); }
    fs::path folder() { return root / "Downloads"; }
    fs::path root;
};

TEST_F(DownloadStoreTest, CommitReplacesDiscardKeeps)
{
    DownloadStore store(folder().string());
    ASSERT_TRUE(store.createFolder());
    // The second call checks that an existing folder counts as success.
    ASSERT_TRUE(store.createFolder());
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the store works on it.
    std::ofstream(folder() / "a.hex") << "old";

    ASSERT_TRUE(store.begin("a.hex"));
    ASSERT_TRUE(store.write("new "));
    // Until the commit the stored file is untouched.
    EXPECT_EQ(slurp(folder() / "a.hex"), "old");
    ASSERT_TRUE(store.write("content"));
    ASSERT_TRUE(store.end());
    ASSERT_TRUE(store.commit());
    EXPECT_EQ(slurp(folder() / "a.hex"), "new content");
    // The two writes were joined in order: 4 bytes of "new " and 7 of "content" make 11. The
    // single entry counted next shows that the temporary file is gone.
    EXPECT_EQ(store.sizeOf("a.hex"), 11u);
    EXPECT_EQ(fileCount(), 1u);

    ASSERT_TRUE(store.begin("a.hex"));
    store.write("partial");
    store.end();
    store.discard();
    EXPECT_EQ(slurp(folder() / "a.hex"), "new content");
    EXPECT_EQ(fileCount(), 1u);
}

TEST_F(DownloadStoreTest, ReadsExistsAndSizes)
{
    DownloadStore store(folder().string());
    ASSERT_TRUE(store.createFolder());
    std::ofstream(folder() / "list.txt") << "0123456789";
    fs::create_directories(folder() / "dir");
    EXPECT_TRUE(store.exists("list.txt"));
    EXPECT_FALSE(store.exists("dir"));  // a folder is no file
    EXPECT_FALSE(store.exists("missing"));
    // A missing file has size 0, the same as an empty one, so only exists() tells the two apart.
    EXPECT_EQ(store.sizeOf("missing"), 0u);
    EXPECT_EQ(store.read("list.txt", 100), "0123456789");
    // The limit is inclusive of the whole file: ten bytes with a limit of 9 give no value, not the
    // first nine bytes.
    EXPECT_FALSE(store.read("list.txt", 9).has_value());
    EXPECT_FALSE(store.read("missing", 100).has_value());
    // A committed document cannot replace a folder of its name.
    ASSERT_TRUE(store.begin("dir"));
    // begin() succeeds because the document goes to a temporary file; the clash with the folder
    // comes to light only in commit(). The failed commit must also clear the temporary file away,
    // leaving just "list.txt" and "dir".
    store.end();
    EXPECT_FALSE(store.commit());
    EXPECT_TRUE(fs::is_directory(folder() / "dir"));
    EXPECT_EQ(fileCount(), 2u);
}

TEST_F(DownloadStoreTest, UnsafeNamesAreNeverTouched)
{
    DownloadStore store(folder().string());
    ASSERT_TRUE(store.createFolder());
    // This file really exists one level above the folder, so "../outside.txt" would be found if
    // the name were joined to the path unchecked.
    std::ofstream(root / "outside.txt") << "secret";
    for (const char* name : {"../outside.txt", "..", "..\\outside.txt", ""}) {
        EXPECT_FALSE(store.exists(name)) << name;
        EXPECT_FALSE(store.read(name, 100).has_value()) << name;
        EXPECT_FALSE(store.begin(name)) << name;
    }
    EXPECT_EQ(slurp(root / "outside.txt"), "secret");
}

TEST_F(DownloadStoreTest, NamesUpTo255CharactersAreStoredAndFailuresKeepTheirCause)
{
    DownloadStore store(folder().string());
    ASSERT_TRUE(store.createFolder());
    // 255 bytes is the usual limit for a file name on Linux. At that length a temporary name made
    // by adding to the final one would no longer fit, so the store has to name its temporary file
    // in some other way.
    for (const std::size_t length : {242u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".hex";
        ASSERT_TRUE(store.begin(name)) << length;
        store.write("x");
        store.end();
        EXPECT_TRUE(store.commit()) << length;
        EXPECT_TRUE(store.exists(name)) << length;
    }
    EXPECT_EQ(store.error(), 0);
    // A folder of the name, and a Downloads folder that is gone.
    fs::create_directories(folder() / "dir");
    ASSERT_TRUE(store.begin("dir"));
    store.end();
    EXPECT_FALSE(store.commit());
    // The cause is still there after the commit has failed and tidied up; the cleanup must not
    // overwrite it.
    EXPECT_EQ(store.error(), EISDIR);
    fs::remove_all(folder());
    // With the folder gone the temporary file can't be created, so the failure already comes in
    // begin(), and its cause replaces the earlier one.
    EXPECT_FALSE(store.begin("a.hex"));
    EXPECT_EQ(store.error(), ENOENT);
}

TEST_F(DownloadStoreTest, NonAsciiNamesAreStoredAsUtf8)
{
    DownloadStore store(folder().string());
    ASSERT_TRUE(store.createFolder());
    // The name comes in as Latin-1 bytes. The literal is split because "e" is a hex digit too:
    // written together, "\xDFe" would be read as one escape.
    ASSERT_TRUE(store.begin("Gr\xF6\xDF"
                            "e.txt"));
    store.write("x");
    store.end();
    ASSERT_TRUE(store.commit());
    EXPECT_TRUE(fs::exists(folder() / fs::path(u8"Gr\u00F6\u00DFe.txt")));
}
