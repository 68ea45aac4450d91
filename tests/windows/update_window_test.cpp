// The version window on a fake HTTP client: activation, the list fetch, tabs and rows, downloads,
// the required tool, the one-request rule, closing during a request, and the stored credentials.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QToolButton>
#include <cerrno>
#include <system_error>

#ifdef __linux__
#include <csignal>
#include <sys/resource.h>
#endif

#include "support/ClickThrough.h"
#include "support/UpdateWindowFixture.h"
#include "ui_FUpdate.h"

using namespace rq;
using rq::test::SampleReleaseList;
using Lines = std::vector<std::string>;

namespace {

constexpr const char* kListUrl = "http://rotorquadra.de/files/RQ-Versions.txt";
// The part after the last slash is the name under which the file is stored and reported. The host
// differs from the list's host, so a login goes along only when a test sets ReleaseListHost to
// dl.example.
constexpr const char* kGyroUrl = "http://dl.example/files/Gyrobrain_V0.70.hex";
constexpr const char* kToolUrl = "http://dl.example/files/RQ-Tool_V1.52.zip";

// Builds the text of a row: the description starts at column 50. "Gyrobrain V0.70" has 15
// characters, so 35 blanks follow it.
std::string padded(std::string name, const std::string& description)
{
    // resize() fills a shorter name with blanks and would cut one of more than 50 characters.
    name.resize(50, ' ');
    return name + description;
}

// Joins the window fixture to the life cycle of googletest, so every TEST_F starts with its own
// window and fakes. Tests that need a new window for each row of a table use TEST and create a
// UpdateWindowFixture inside their loop.
class UpdateWindow : public ::testing::Test, public test::UpdateWindowFixture {
protected:
    Ui::FUpdate& u() { return w().ui(); }

    // Creates the window with the sample list stored, shows it, and selects the Gyrobrain row.
    void startWithStoredList(const char* list = SampleReleaseList)
    {
        // The order matters: create() leaves the Downloads folder in place, and the list is read
        // at activation, so the file has to be written between create() and show().
        create();
        ASSERT_TRUE(writeDownload("RQ-Versions.txt", list));
        show();
        // A fatal failure in here leaves only this helper, not the test that called it. An empty
        // list widget would make later steps on a row meaningless.
        ASSERT_GT(u().LBVersions->count(), 0);
    }
    // Prepares the answer for one URL. Each string in blocks is one received block, which matters
    // where the window counts blocks; a second call for the same URL replaces the first answer.
    void serve(const std::string& url, std::vector<std::string> blocks, int status = 200, std::string type = {})
    {
        FakeHttpClient::Response r;
        r.status = status;
        r.contentType = std::move(type);
        r.blocks = std::move(blocks);
        http().responses[url] = r;
    }
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        for (int i = 0; i < u().LBVersions->count(); ++i)
            out.push_back(u().LBVersions->item(i)->text().toStdString());
        return out;
    }
    // The key goes to the list, not to the button, so it starts a download even while BDownload is
    // disabled.
    void pressEnter() { QTest::keyClick(u().LBVersions, Qt::Key_Return); }
};

}  // namespace

TEST_F(UpdateWindow, LayoutAndStartState)
{
    // The window is created but not shown, so these are the values before any activation has read
    // a list.
    create();
    EXPECT_EQ(w().size(), QSize(739, 577));
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Online-Versions"));
    // Geometry is x, y, width, height. The full-width parts stack without gaps: 41 + 193 = 234,
    // 234 + 21 = 255, and 255 + 322 = 577, the height of the window. Changing one height means
    // moving everything below it.
    const struct {
        QWidget* widget;
        QRect geometry;
    } layout[] = {
        {u().Panel1, {0, 0, 739, 41}},       {u().BCheckForUpdates, {7, 5, 186, 32}},
        {u().BDownload, {207, 5, 154, 32}},  {u().SpeedButton1, {623, 6, 112, 32}},
        {u().LBVersions, {0, 41, 739, 193}}, {u().Tabs, {0, 234, 739, 21}},
        {u().MText, {0, 255, 739, 322}},
    };
    for (const auto& l : layout)
        EXPECT_EQ(l.widget->geometry(), l.geometry) << l.widget->objectName().toStdString();
    EXPECT_EQ(u().BCheckForUpdates->text(), QStringLiteral("Update Version-List..."));
    EXPECT_EQ(u().BDownload->text(), QStringLiteral("Download"));
    EXPECT_EQ(u().SpeedButton1->text(), QStringLiteral("Close"));
    EXPECT_FALSE(u().BDownload->isEnabled());
    // Qt returns -1 here for a font set in points, so this also checks that the size was given in
    // pixels.
    EXPECT_EQ(u().LBVersions->font().pixelSize(), 15);
    EXPECT_TRUE(u().LBVersions->font().bold());
    EXPECT_EQ(u().MText->font().pixelSize(), 15);
    EXPECT_EQ(u().MText->palette().color(QPalette::Base), QColor(206, 255, 206));
    EXPECT_EQ(u().MText->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Creating the window is enough to make the folder; no activation or download has happened
    // yet.
    EXPECT_TRUE(QDir(downloads()).exists());
}

TEST_F(UpdateWindow, EachActivationWithoutStoredCopyAddsTheHintAgain)
{
    create();
    const Lines once{"", "No previous version-data found. Please press 'Update'-Button..."};
    show();
    EXPECT_EQ(memo(), once);
    // The window has to be hidden first so that the second show() is a new activation.
    w().hide();
    show();
    Lines twice = once;
    // The memo is not cleared between the two activations: two lines after the first, the same two
    // again after the second, four in all.
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(memo(), twice);
    EXPECT_EQ(u().Tabs->count(), 0);
    EXPECT_EQ(u().LBVersions->count(), 0);
}

TEST_F(UpdateWindow, ActivationShowsTheStoredListByBoard)
{
    startWithStoredList();
    // One tab per board, and rows() sees only the entries of the current tab. The first tab and
    // its first row are selected without any click, which is why Download is already enabled.
    EXPECT_EQ(w().tabNames(), (Lines{"Gyrobrain", "Torquix", "Rotorquadra-Tool"}));
    EXPECT_EQ(u().Tabs->currentIndex(), 0);
    EXPECT_EQ(rows(), (Lines{padded("Gyrobrain V0.70", "Flight controller firmware")}));
    EXPECT_EQ(u().LBVersions->currentRow(), 0);
    EXPECT_TRUE(u().BDownload->isEnabled());
    // The memo starts with the required version and an empty line, then shows the whole
    // description; the row above carries only the first description line.
    EXPECT_EQ(memo(), (Lines{"## Requires Rotorquadra-Tool V1.52", "", "Flight controller firmware",
                             "Second description line"}));

    // A required version of blanks only shows no "## Requires " line.
    u().Tabs->setCurrentIndex(1);
    EXPECT_EQ(rows(), (Lines{padded("Torquix V2.1", "Torquix firmware")}));
    EXPECT_EQ(memo(), (Lines{"Torquix firmware"}));

    // The list is read again at every activation.
    ASSERT_TRUE(writeDownload("RQ-Versions.txt", "###\r\nTorquix V3\r\nhttp://x/t.hex\r\n\r\n\r\nNew\r\n"));
    // The new file has a single entry for another version of Torquix, so tabs left over from the
    // first list would show up in the next checks.
    w().hide();
    show();
    EXPECT_EQ(w().tabNames(), (Lines{"Torquix"}));
    EXPECT_EQ(rows(), (Lines{padded("Torquix V3", "New")}));
}

TEST_F(UpdateWindow, BetaEntriesOnlyWithAUserName)
{
    // The user name is set before the window is created, so the first activation already finds it.
    h.settings.setValue("Update", "HttpCli1.Username", "alice");
    startWithStoredList();
    EXPECT_EQ(w().tabNames(), (Lines{"Gyrobrain", "Torquix", "Rotorquadra-Tool", "** BETA **"}));
    // The beta entry is listed under its own tab only.
    EXPECT_EQ(rows().size(), 1u);
    // Index 3 is the fourth tab, "** BETA **". Changing the index from code emits currentChanged
    // just as a click does, so the rows are filled again.
    u().Tabs->setCurrentIndex(3);
    EXPECT_EQ(rows(), (Lines{padded("Gyrobrain V0.80 beta", "Beta firmware")}));
}

TEST_F(UpdateWindow, ListWithoutEntriesShowsNoVersionData)
{
    // Starting with a good list gives the window tabs, a row and memo text, so the checks below
    // prove that an activation with an empty list clears them.
    startWithStoredList(SampleReleaseList);
    // No line is "###", so no entry begins. This is a different case from a file that does not
    // exist, which adds the hint about the Update button instead.
    ASSERT_TRUE(writeDownload("RQ-Versions.txt", "only text\r\nno marker\r\n"));
    w().hide();
    show();
    EXPECT_EQ(u().Tabs->count(), 0);
    EXPECT_EQ(u().LBVersions->count(), 0);
    EXPECT_EQ(memo(), (Lines{"No version data available."}));
    // Download, Enter and the double click do nothing without a row.
    u().BDownload->click();
    pressEnter();
    EXPECT_TRUE(http().requests.empty());
}

TEST_F(UpdateWindow, UpdateVersionListFetchesStoresAndShowsTheList)
{
    create();
    show();
    // The list arrives cut after 100 bytes, wherever that falls in a line, so the stored file is
    // right only if the blocks are joined unchanged.
    serve(kListUrl, {std::string(SampleReleaseList).substr(0, 100), std::string(SampleReleaseList).substr(100)});
    Lines duringFetch;
    bool listEmptyDuringFetch = false;
    bool downloadDisabledDuringFetch = false;
    // Runs while the request is in progress. The values are kept in locals because the state is
    // different again once the fetch has ended: the list is filled and the button enabled.
    http().duringRequest = [&](const HttpRequest&) {
        duringFetch = memo();
        listEmptyDuringFetch = u().LBVersions->count() == 0;
        downloadDisabledDuringFetch = !u().BDownload->isEnabled();
    };

    u().BCheckForUpdates->click();
    // The click only starts the lookup. The request has to wait for its result, which the test
    // delivers by hand.
    EXPECT_EQ(memo(), (Lines{"Trying to resolve http://www.rotorquadra.de..."}));
    ASSERT_EQ(lookup().hosts, (Lines{"www.rotorquadra.de"}));
    EXPECT_TRUE(http().requests.empty());
    // The whole fetch runs inside finish(), without a turn of the event loop, so the request and
    // its effects can be checked directly afterwards.
    ASSERT_TRUE(lookup().finish(0, "192.0.2.7"));

    EXPECT_EQ(duringFetch,
              (Lines{"Trying to resolve http://www.rotorquadra.de...", "IP: 192.0.2.7", "Getting version data..."}));
    EXPECT_TRUE(listEmptyDuringFetch);
    EXPECT_TRUE(downloadDisabledDuringFetch);
    ASSERT_EQ(http().requests.size(), 1u);
    const HttpRequest& r = http().requests[0];
    EXPECT_EQ(r.url, kListUrl);
    EXPECT_EQ(r.userAgent, "Rotorquadra-Tool");
    EXPECT_EQ(r.accept, "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/pdf, */*");
    EXPECT_TRUE(r.userName.empty());

    // The file holds exactly the received bytes; the extra empty line checked below exists only in
    // the window's own lines.
    EXPECT_EQ(readDownload("RQ-Versions.txt"), QByteArray(SampleReleaseList));
    EXPECT_EQ(w().tabNames(), (Lines{"Gyrobrain", "Torquix", "Rotorquadra-Tool"}));
    EXPECT_EQ(memo().front(), "## Requires Rotorquadra-Tool V1.52");
    // The fetched list ends with one appended empty line.
    EXPECT_EQ(w().VersionLines.lines().back(), "");
    // Two blocks are too few for a progress mark, so nothing follows the blank. After a list fetch
    // this caption stays, whereas a finished file download sets "Online Versions ".
    EXPECT_EQ(w().caption(), "Downloading RQ-Versions.txt ");
    EXPECT_EQ(w().Receipt().DownloadFileName, "RQ-Versions.txt");
    EXPECT_TRUE(u().BDownload->isEnabled());
}

TEST_F(UpdateWindow, FailedLookupFetchesNothing)
{
    create();
    show();
    u().BCheckForUpdates->click();
    // The lookup ends with an error instead of an address: one error line appears, and the fetch
    // that would follow it never starts.
    lookup().finish(HostLookup::NotFound);
    EXPECT_EQ(memo(), (Lines{"Trying to resolve http://www.rotorquadra.de...", "Error!"}));
    EXPECT_TRUE(http().requests.empty());
}

// Each case gets a new window, because the checks count tabs and rows that an earlier case would
// have changed.
TEST(UpdateWindowFetch, FailedFetchKeepsTheStoredCopyAndTheTabs)
{
    const struct {
        const char* name;
        int status;
        bool noResponse;
    } cases[] = {{"not found", 404, false}, {"server error", 500, false}, {"no connection", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::UpdateWindowFixture fresh;
        fresh.create();
        ASSERT_TRUE(fresh.writeDownload("RQ-Versions.txt", SampleReleaseList));
        fresh.show();
        FakeHttpClient::Response r;
        r.status = c.status;
        r.noResponse = c.noResponse;
        // An error page comes with the failing status, so the check of the stored copy would
        // notice if its body were saved as the list.
        r.blocks = {"<html>error page</html>"};
        fresh.http().responses[kListUrl] = r;

        fresh.w().ui().BCheckForUpdates->click();
        fresh.lookup().finish(0, "192.0.2.7");
        EXPECT_EQ(fresh.memo(), (Lines{"Trying to resolve http://www.rotorquadra.de...", "IP: 192.0.2.7",
                                       "Getting version data...", "Error while getting version informations."}));
        // The file and the three tabs survive, but the rows do not: the list is emptied when the
        // fetch begins and filled again only after a good answer. Without a row, Download stays
        // disabled.
        EXPECT_EQ(fresh.readDownload("RQ-Versions.txt"), QByteArray(SampleReleaseList));
        EXPECT_EQ(fresh.w().ui().Tabs->count(), 3);
        EXPECT_EQ(fresh.w().ui().LBVersions->count(), 0);
        EXPECT_FALSE(fresh.w().ui().BDownload->isEnabled());
    }
}

TEST_F(UpdateWindow, OnlyOneLookupOrRequestAtATime)
{
    startWithStoredList();
    // Both URLs have a good answer, so a request that slipped through would go ahead like a normal
    // one and not fail for lack of data.
    serve(kListUrl, {SampleReleaseList});
    serve(kGyroUrl, {"firmware"});

    u().BCheckForUpdates->click();
    const Lines afterFirstClick = memo();
    // The lookup is still pending here. Neither the second click nor the download may start
    // anything or write to the memo.
    u().BCheckForUpdates->click();
    u().BDownload->click();
    EXPECT_EQ(lookup().hosts.size(), 1u);
    EXPECT_EQ(memo(), afterFirstClick);
    EXPECT_TRUE(http().requests.empty());

    // While the list's GET runs, neither the update nor a download (Enter on a row) starts.
    http().duringRequest = [&](const HttpRequest&) {
        u().BCheckForUpdates->click();
        u().Tabs->setCurrentIndex(1);  // fills the list again: a row to press Enter on
        pressEnter();
    };
    // Finishing the lookup starts the list's GET, and the hook above tries its clicks and its key
    // from inside that GET.
    lookup().finish(0, "192.0.2.7");
    EXPECT_EQ(http().requests.size(), 1u);
    EXPECT_EQ(lookup().hosts.size(), 1u);
    // A single recorded request would also fit calls that the client turned away. Zero refusals
    // show that the window did not even try.
    EXPECT_EQ(http().busyRefusals, 0);
}

TEST_F(UpdateWindow, DownloadStoresTheFileAndReportsIt)
{
    // An entry is a "###" line, then the name, the file's URL, the required tool version, the
    // tool's URL and the description lines. The two empty lines here mean that no tool is
    // required, so the download ends without a question.
    startWithStoredList("###\r\nGyrobrain V0.70\r\nhttp://dl.example/files/Gyrobrain_V0.70.hex\r\n\r\n\r\nFw\r\n");
    serve(kGyroUrl, {std::string(1024, 'a'), std::string(1024, 'b'), std::string(10, 'c')});

    u().BDownload->click();
    // 1024 + 1024 + 10 = 2058 bytes are reported as 2kB. Sizes are cut to whole units of 1024, not
    // rounded: 3000 bytes also give 2kB in the tool test, and 100 bytes give 0kB.
    EXPECT_EQ(memo(), (Lines{"Connecting to host...", "Downloading Gyrobrain_V0.70.hex...", "",
                             "File: Gyrobrain_V0.70.hex", locationLine(), "Size: 2kB"}));
    EXPECT_EQ(readDownload("Gyrobrain_V0.70.hex").size(), 2058);
    EXPECT_TRUE(u().BDownload->isEnabled());
    EXPECT_EQ(w().caption(), "Online Versions ");
    // No temporary file is left behind.
    EXPECT_EQ(QDir(downloads()).entryList(QDir::Files).size(), 2);
}

TEST_F(UpdateWindow, FailedDownloadReportsStatusAndKeepsTheEarlierFile)
{
    // A request that gets no response is reported as 404, like a missing file. 401 and 404 have a
    // line of explanation, other codes such as 500 only the number, and the URL comes last in each
    // report.
    const struct {
        int status;
        bool noResponse;
        Lines report;
    } cases[] = {
        {401, false, {"Error 401", "Permission denied !", std::string("URL: ") + kGyroUrl}},
        {500, false, {"Error 500", std::string("URL: ") + kGyroUrl}},
        {0, true, {"Error 404", "File not found !", std::string("URL: ") + kGyroUrl}},
    };
    startWithStoredList();
    ASSERT_TRUE(writeDownload("Gyrobrain_V0.70.hex", "good earlier file"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        FakeHttpClient::Response r;
        r.status = c.status;
        r.noResponse = c.noResponse;
        r.blocks = {"error page"};
        http().responses[kGyroUrl] = r;
        // The fake keeps its requests over all passes of the loop, so each pass compares with the
        // count before it.
        const std::size_t before = http().requests.size();
        const std::string captionBefore = w().caption();

        // Enter reaches the download while the button is disabled after the previous failure.
        pressEnter();
        ASSERT_EQ(http().requests.size(), before + 1);
        // Each report starts again with this line because a new download clears the memo of the
        // one before.
        Lines expected{"Connecting to host..."};
        expected.insert(expected.end(), c.report.begin(), c.report.end());
        EXPECT_EQ(memo(), expected);
        EXPECT_FALSE(u().BDownload->isEnabled());
        // A failed download never gets to the "Downloading" line, and the caption stays as it was.
        EXPECT_EQ(w().caption(), captionBefore);
        EXPECT_EQ(readDownload("Gyrobrain_V0.70.hex"), QByteArray("good earlier file"));
    }
    // The double click also reaches it.
    QListWidgetItem* item = u().LBVersions->item(0);
    // Emits the signal directly, without mouse events; the next test covers the real ones. The
    // fourth request is this one, after three from the loop.
    emit u().LBVersions->itemDoubleClicked(item);
    EXPECT_EQ(http().requests.size(), 4u);
}

TEST_F(UpdateWindow, ADoubleClickOnARowGivesExactlyTheReportOfTheDownloadButton)
{
    startWithStoredList("###\r\nGyrobrain V0.70\r\nhttp://dl.example/files/Gyrobrain_V0.70.hex\r\n\r\n\r\nFw\r\n");
    // The text shown for the selected entry, kept to tell it from the download report later: a
    // click on the row must bring it back, and a double click must not.
    const Lines entry = memo();
    serve(kGyroUrl, {"firmware"});
    // The widget under the mouse has to be the button itself, so the reference report comes from a
    // click that a user could make.
    ASSERT_EQ(test::clickUnderMouse(u().BDownload), u().BDownload);
    const Lines buttonReport = memo();
    ASSERT_EQ(buttonReport.front(), "Connecting to host...");

    // The row as the mouse reaches it on the window.
    QWidget* top = w().window();
    // visualItemRect() is in viewport coordinates, so the centre of the row is mapped to the top
    // window, and childAt() then finds what really lies at that point. In an item view the
    // viewport receives the mouse events.
    const QPoint inTop = u().LBVersions->viewport()->mapTo(
        top, u().LBVersions->visualItemRect(u().LBVersions->item(0)).center());
    QWidget* hit = top->childAt(inTop);
    ASSERT_EQ(hit, u().LBVersions->viewport());
    const QPoint at = hit->mapFrom(top, inTop);
    // A mouse's double click: press and release, then the second press (the double click) and its
    // release, which comes during the download or after it.
    for (const bool releaseDuringDownload : {false, true}) {
        SCOPED_TRACE(releaseDuringDownload);
        // The first click of the pair shows the entry. Only the second press may replace it with
        // the report.
        QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(memo(), entry);
        bool released = false;
        // With releaseDuringDownload the button comes up inside the running request. If that
        // release counted as a click on the row, the entry would overwrite the report and the
        // comparison below would fail.
        http().duringRequest = [&](const HttpRequest&) {
            if (releaseDuringDownload) {
                QTest::mouseRelease(hit, Qt::LeftButton, Qt::NoModifier, at);
                released = true;
            }
        };
        const std::size_t before = http().requests.size();
        QTest::mouseDClick(hit, Qt::LeftButton, Qt::NoModifier, at);
        // In the other pass the release is still due and comes after the download has ended.
        if (!released)
            QTest::mouseRelease(hit, Qt::LeftButton, Qt::NoModifier, at);
        // Lets queued events run before the check, so that a late one that changes the memo is
        // noticed.
        QApplication::processEvents();
        // The hook refers to released, which ends with this pass of the loop; a later request must
        // not call it.
        http().duringRequest = nullptr;
        EXPECT_EQ(http().requests.size(), before + 1);
        EXPECT_EQ(memo(), buttonReport);
    }
    // The next single click shows the entry again.
    QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(memo(), entry);
}

TEST(UpdateWindowTool, RequiredToolStep)
{
    // The memo lines common to all cases, joined by '|'. The empty part in "||" becomes the empty
    // line before "File:".
    const std::string head = "Connecting to host...|Downloading Gyrobrain_V0.70.hex...||File: Gyrobrain_V0.70.hex";
    // The tool counts as running when the required text is found in the main window's caption, so
    // "Rotorquadra-Tool V1.52" matches "Rotorquadra-Tool V1.52 - (c) x". With a trailing blank it
    // no longer matches the bare caption, and the question is asked. In tail, "@location" stands
    // for the location line, which depends on each fixture's folder.
    const struct {
        const char* name;
        const char* required;
        const char* mainCaption;
        bool toolFilePresent;
        std::vector<MsgAnswer> answers;
        bool toolServed;
        Lines tail;  // memo after the size line
        int questions;
    } cases[] = {
        {"nothing required", "", "Rotorquadra-Tool V1.40", false, {}, true, {}, 0},
        {"already running",
         "Rotorquadra-Tool V1.52",
         "Rotorquadra-Tool V1.52 - (c) x",
         false,
         {},
         true,
         {"", "You are already running the required Rotorquadra-Tool-Version.  No need to download..."},
         0},
        {"already downloaded",
         "Rotorquadra-Tool V1.52",
         "Rotorquadra-Tool V1.40",
         true,
         {},
         true,
         {"", "RQ-Tool_V1.52.zip already exists. No need to download..."},
         0},
        {"trailing blank not in caption",
         "Rotorquadra-Tool V1.52 ",
         "Rotorquadra-Tool V1.52",
         false,
         {MsgAnswer::No},
         true,
         {},
         1},
        {"answer no", "Rotorquadra-Tool V1.52", "Rotorquadra-Tool V1.40", false, {MsgAnswer::No}, true, {}, 1},
        {"answer yes",
         "Rotorquadra-Tool V1.52",
         "Rotorquadra-Tool V1.40",
         false,
         {MsgAnswer::Yes},
         true,
         {"", "Downloading RQ-Tool_V1.52.zip...", "@location", "Size: 2kB"},
         1},
        {"tool not found",
         "Rotorquadra-Tool V1.52",
         "Rotorquadra-Tool V1.40",
         false,
         {MsgAnswer::Yes},
         false,
         {"", "Error 404", "File not found !", std::string("URL: ") + kToolUrl},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::UpdateWindowFixture f;
        f.create();
        // The caption has to be set before the click, as the tool step compares against it.
        f.h.main().setWindowTitle(QString::fromLatin1(c.mainCaption));
        const std::string list = std::string("###\r\nGyrobrain V0.70\r\n") + kGyroUrl + "\r\n" + c.required + "\r\n" +
                                 kToolUrl + "\r\nFw\r\n";
        ASSERT_TRUE(QDir().mkpath(f.downloads()));
        ASSERT_TRUE(f.writeDownload("RQ-Versions.txt", list.c_str()));
        if (c.toolFilePresent)
            ASSERT_TRUE(f.writeDownload("RQ-Tool_V1.52.zip", "old tool"));
        f.show();
        FakeHttpClient::Response fw;
        fw.blocks = {std::string(100, 'f')};
        f.http().responses[kGyroUrl] = fw;
        if (c.toolServed) {
            FakeHttpClient::Response tool;
            tool.blocks = {std::string(3000, 't')};
            f.http().responses[kToolUrl] = tool;
        }
        // Answers for the message boxes. Where no question is expected the queue is empty, and the
        // number of boxes is checked below.
        f.h.dialogs.answers.assign(c.answers.begin(), c.answers.end());

        f.w().ui().BDownload->click();
        Lines expected;
        // Splits head at each '|' and keeps empty parts. For "a||b" the parts are "a", "" and "b";
        // the last one sets q to the size, 4, so p becomes 5 and the loop ends.
        for (std::size_t p = 0, q; p <= head.size(); p = q + 1) {
            q = head.find('|', p);
            if (q == std::string::npos)
                q = head.size();
            expected.push_back(head.substr(p, q - p));
        }
        expected.push_back(f.locationLine());
        expected.push_back("Size: 0kB");
        for (const std::string& l : c.tail)
            expected.push_back(l == "@location" ? f.locationLine() : l);
        EXPECT_EQ(f.memo(), expected);
        // Has to be fatal, because the checks below read the first box.
        ASSERT_EQ(f.h.dialogs.boxes.size(), static_cast<std::size_t>(c.questions));
        if (c.questions) {
            EXPECT_EQ(f.h.dialogs.boxes[0].caption, "Online-Update");
            EXPECT_EQ(f.h.dialogs.boxes[0].text, "Do you want to download the required Rotorquadra-Tool ?");
            EXPECT_EQ(f.h.dialogs.boxes[0].icon, MsgIcon::Question);
            EXPECT_EQ(f.h.dialogs.boxes[0].buttons, MsgButtons::YesNo);
        }
        // The entry's download ended well: the button is enabled and the caption restored.
        EXPECT_TRUE(f.w().ui().BDownload->isEnabled());
        // This holds for the missing tool too: its error is added to the memo but does not turn
        // the entry's own download into a failure.
        EXPECT_EQ(f.w().caption(), "Online Versions ");
    }
}

TEST(UpdateWindowStore, ADownloadThatCannotBeStoredSaysWhyAndWhere)
{
    // Three ways to make storing fail after the server has answered well. Each leads to its own
    // system error, whose text must appear in the memo.
    enum class Fault { FolderIsAFile, FolderHasTheName, DiskFull };
    const struct {
        const char* name;
        Fault fault;
        int error;
    } cases[] = {
        {"Downloads is a file", Fault::FolderIsAFile, ENOTDIR},
        {"a folder of the file's name", Fault::FolderHasTheName, EISDIR},
#ifdef __linux__
        {"no room for the file", Fault::DiskFull, EFBIG},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::UpdateWindowFixture f;
        f.create();
        ASSERT_TRUE(QDir().mkpath(f.downloads()));
        const std::string list = std::string("###\r\nGyrobrain V0.70\r\n") + kGyroUrl + "\r\n\r\n\r\nFw\r\n";
        ASSERT_TRUE(f.writeDownload("RQ-Versions.txt", list.c_str()));
        f.show();
        FakeHttpClient::Response fw;
        // Far more than the 4096 bytes allowed in the disk full case, so the write is sure to hit
        // the limit.
        fw.blocks = {std::string(100000, 'f')};
        f.http().responses[kGyroUrl] = fw;
        if (c.fault == Fault::FolderIsAFile) {
            // The folder can be replaced only now: create() needs it, and show() has already read
            // the list from it. The click then works with the entry in the window.
            ASSERT_TRUE(QDir(f.downloads()).removeRecursively());
            QFile file(f.downloads());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else if (c.fault == Fault::FolderHasTheName) {
            // A folder with the target's name keeps a file from taking that name.
            ASSERT_TRUE(QDir().mkpath(f.downloadPath(QStringLiteral("Gyrobrain_V0.70.hex"))));
        }
#ifdef __linux__
        // A file size limit stands in for a full disk: the write fails after its first bytes.
        rlimit saved{};
        // Read in every case, because the limit is restored in every case.
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Passing the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write returns EFBIG and the window can report it.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (c.fault == Fault::DiskFull) {
            rlimit small = saved;
            // Only the soft limit is lowered. The hard limit stays, so the process may raise the
            // soft one again without special rights.
            small.rlim_cur = 4096;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
#endif
        f.w().ui().BDownload->click();
#ifdef __linux__
        // Restored right after the click and before any check, since the limit applies to every
        // file this process writes, including those of later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
#endif
        const std::string path =
            QDir::toNativeSeparators(f.downloadPath(QStringLiteral("Gyrobrain_V0.70.hex"))).toStdString();
        // The error text is taken from the system's own message for the code, so the test does not
        // depend on its wording. The "Downloading" line stays, as the transfer itself had begun.
        EXPECT_EQ(f.memo(), (Lines{"Connecting to host...", "Downloading Gyrobrain_V0.70.hex...",
                                   "Error: the file could not be written (" +
                                       std::generic_category().message(c.error) + ").",
                                   "Path: " + path, std::string("URL: ") + kGyroUrl}));
    }
}

TEST_F(UpdateWindow, NamesThatWouldLeaveTheDownloadsFolderAreRefused)
{
    // Only the last slash separates the name, which leaves "..\..\evil.exe". On Windows the
    // backslashes separate folders too, so this name would lead two levels up.
    const std::string escaping = "http://dl.example/files/..\\..\\evil.exe";
    // The first entry has the bad name in its own URL. The second has a good file but a tool URL
    // whose name is "..".
    const std::string list = "###\r\nGyrobrain V0.70\r\n" + escaping + "\r\n\r\n\r\nFw\r\n###\r\nGyrobrain V0.71\r\n" +
                             kGyroUrl + "\r\nRotorquadra-Tool V9\r\nhttp://dl.example/x/..\r\nFw\r\n";
    startWithStoredList(list.c_str());
    // The bad names get good answers as well, so a refusal can only come from the name and not
    // from a missing file.
    serve(escaping, {"payload"});
    serve(kGyroUrl, {"firmware"});
    serve("http://dl.example/x/..", {"payload"});

    u().BDownload->click();
    EXPECT_EQ(memo(), (Lines{"Connecting to host...", "Unsafe file name refused: \"..\\..\\evil.exe\"",
                             "The file was not stored: its name would leave the Downloads folder.",
                             "URL: " + escaping}));

    // A tool file name of ".." is neither looked up nor offered.
    u().LBVersions->setCurrentRow(1);
    // Enter works whether or not the refusal before it left the button disabled.
    pressEnter();
    const Lines m = memo();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back(), "Unsafe file name refused: \"..\"");
    EXPECT_TRUE(h.dialogs.boxes.empty());
    // Two requests for the two firmware files and none for the tool, which is refused before any
    // question.
    EXPECT_EQ(http().requests.size(), 2u);

    // Nothing was written beside or above the Downloads folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
    EXPECT_EQ(QDir(downloads()).entryList(QDir::Files), (QStringList{"Gyrobrain_V0.70.hex", "RQ-Versions.txt"}));
}

TEST_F(UpdateWindow, ClosingDuringADownloadAbortsIt)
{
    startWithStoredList();
    serve(kGyroUrl, {"firmware"});
    // Clicks Close from inside the running request. The abort ends the request without a response,
    // so the memo shows the same 404 report as for a lost connection.
    http().duringRequest = [&](const HttpRequest&) { u().SpeedButton1->click(); };
    u().BDownload->click();
    EXPECT_FALSE(w().isVisible());
    EXPECT_EQ(http().aborts, 1);
    EXPECT_EQ(memo(),
              (Lines{"Connecting to host...", "Error 404", "File not found !", std::string("URL: ") + kGyroUrl}));
    EXPECT_FALSE(QFile::exists(downloadPath("Gyrobrain_V0.70.hex")));
}

TEST_F(UpdateWindow, ClosingCancelsAPendingLookup)
{
    create();
    show();
    u().BCheckForUpdates->click();
    // Closing ends the pending lookup as failed, which writes the same "Error!" line as a host
    // that is not found, and no fetch follows.
    w().close();
    EXPECT_FALSE(lookup().pending());
    EXPECT_EQ(memo(), (Lines{"Trying to resolve http://www.rotorquadra.de...", "Error!"}));
    EXPECT_TRUE(http().requests.empty());
}

TEST_F(UpdateWindow, CredentialsComeFromSettingsAndTheCredentialStore)
{
    h.settings.setValue("Update", "ReleaseListHost", "dl.example");  // the sample's files lie on the list's host
    h.settings.setValue("Update", "HttpCli1.Username", "alice");
    // The password comes from the credential store and the user name from the settings, under the
    // same "Update/" prefix.
    h.credentials.secrets["Update/HttpCli1.Password"] = "s3cret";
    startWithStoredList();
    serve(kGyroUrl, {"firmware"});
    u().BDownload->click();
    ASSERT_EQ(http().requests.size(), 1u);
    EXPECT_EQ(http().requests[0].userName, "alice");
    EXPECT_EQ(http().requests[0].password, "s3cret");

    // The position is written when the window closes, as text, so 40 and 50 are found below as
    // strings.
    w().move(40, 50);
    w().close();
    EXPECT_EQ(h.settings.values["Update/HttpCli1.Username"], "alice");
    EXPECT_EQ(h.settings.values["Update/FUpdate.Left"], "40");
    EXPECT_EQ(h.settings.values["Update/FUpdate.Top"], "50");
    // Searches every setting, both key and value, so a password saved under another name would
    // also be found.
    for (const auto& [key, value] : h.settings.values) {
        EXPECT_EQ(key.find("Password"), std::string::npos) << key;
        EXPECT_EQ(value.find("s3cret"), std::string::npos) << key;
    }
    // The password was not changed, so the store is not written; the memo never shows it.
    EXPECT_EQ(h.credentials.writes, 0);
    for (const std::string& line : memo())
        EXPECT_EQ(line.find("s3cret"), std::string::npos);
}

TEST_F(UpdateWindow, TheLoginGoesOnlyToTheReleaseListsHost)
{
    h.settings.setValue("Update", "HttpCli1.Username", "alice");
    h.credentials.secrets["Update/HttpCli1.Password"] = "s3cret";
    // ReleaseListHost is not set here, so the list's host is the built-in rotorquadra.de. The
    // first file lies there, the second elsewhere.
    const std::string own = "http://rotorquadra.de/files/Gyrobrain_V0.70.hex";
    const std::string other = "http://elsewhere.example/files/Gyrobrain_V0.71.hex";
    // The joined string is a temporary that lives until the call returns, so its c_str() stays
    // valid while the helper writes the file.
    startWithStoredList(("###\r\nGyrobrain V0.70\r\n" + own + "\r\n\r\n\r\nFw\r\n###\r\nGyrobrain V0.71\r\n" + other +
                         "\r\n\r\n\r\nFw\r\n")
                            .c_str());
    serve(own, {"firmware"});
    serve(other, {"firmware"});
    u().BDownload->click();
    u().LBVersions->setCurrentRow(1);
    u().BDownload->click();
    ASSERT_EQ(http().requests.size(), 2u);
    EXPECT_EQ(http().requests[0].url, own);
    EXPECT_EQ(http().requests[0].userName, "alice");
    EXPECT_EQ(http().requests[0].password, "s3cret");
    EXPECT_EQ(http().requests[1].url, other);
    // Both parts are left out for the other host, even though the same window sent them one
    // request earlier.
    EXPECT_EQ(http().requests[1].userName, "");
    EXPECT_EQ(http().requests[1].password, "");
}

TEST_F(UpdateWindow, UnreachableCredentialStoreMeansNoPasswordAndNothingErased)
{
    h.settings.setValue("Update", "ReleaseListHost", "dl.example");
    h.settings.setValue("Update", "HttpCli1.Username", "alice");
    h.credentials.secrets["Update/HttpCli1.Password"] = "s3cret";
    // Set before the window is created, so the password can never be read. The request then goes
    // out without one.
    h.credentials.reachable = false;
    startWithStoredList();
    serve(kGyroUrl, {"firmware"});
    u().BDownload->click();
    ASSERT_EQ(http().requests.size(), 1u);
    EXPECT_EQ(http().requests[0].password, "");
    w().close();
    // The window holds no password at this point. Writing that back on closing would erase the
    // stored one, so the store must not be touched at all.
    EXPECT_EQ(h.credentials.writes, 0);
    EXPECT_EQ(h.credentials.secrets["Update/HttpCli1.Password"], "s3cret");
}

TEST_F(UpdateWindow, ProgressMarksCountBlocksAcrossDocuments)
{
    startWithStoredList();
    serve(kGyroUrl, std::vector<std::string>(30, "x"));
    u().BDownload->click();
    // Fatal, because the marks expected below are worked out from these 30 blocks.
    ASSERT_EQ(w().Receipt().DocBlockCount, 30);

    // The list fetch does not reset the count: 120 more blocks reach 50, 100 and 150.
    serve(kListUrl, std::vector<std::string>(120, ""));
    // The first 119 blocks stay empty and still count. The last one brings the whole list, so the
    // fetch ends with valid entries.
    http().responses[kListUrl].blocks.back() = SampleReleaseList;
    u().BCheckForUpdates->click();
    lookup().finish(0, "192.0.2.7");
    EXPECT_EQ(w().caption(), "Downloading RQ-Versions.txt ###");
    EXPECT_EQ(w().Receipt().DocBlockCount, 150);
}

TEST_F(UpdateWindow, ShowingAnEntryAfterAClickOrArrowKey)
{
    // Both entries belong to one board and share a tab, so moving between rows never changes tabs.
    // Nothing is downloaded, so "u1" and "u2" need not be real URLs.
    const std::string list = "###\r\nGyrobrain V1\r\nu1\r\n\r\n\r\nFirst\r\nmore\r\n###\r\nGyrobrain V2\r\nu2\r\n"
                             "Rotorquadra-Tool V2\r\n\r\nSecond\r\n";
    startWithStoredList(list.c_str());
    EXPECT_EQ(memo(), (Lines{"First", "more"}));
    // The key changes the current row, and the memo must follow it without a click.
    QTest::keyClick(u().LBVersions, Qt::Key_Down);
    EXPECT_EQ(u().LBVersions->currentRow(), 1);
    EXPECT_EQ(memo(), (Lines{"## Requires Rotorquadra-Tool V2", "", "Second"}));
    QTest::mouseClick(u().LBVersions->viewport(), Qt::LeftButton, {},
                      u().LBVersions->visualItemRect(u().LBVersions->item(0)).center());
    EXPECT_EQ(memo(), (Lines{"First", "more"}));
}

TEST_F(UpdateWindow, TheMainWindowsButtonShowsItModally)
{
    h.create();
    ASSERT_TRUE(h.showAndReturnToTerminal());
    bool mainHidden = false;
    bool modal = false;
    // The call below blocks until the window is closed, so the checks have to run from a timer
    // inside its event loop.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // The timer may fire before the window is shown; it then simply waits for the next tick.
        if (w().isVisible()) {
            mainHidden = !h.main().isVisible();
            modal = QApplication::activeModalWidget() == &w();
            // Stopped before the click so that the check runs once. The click closes the window,
            // and without it the call would never return.
            watcher.stop();
            u().SpeedButton1->click();
        }
    });
    watcher.start(5);
    h.main().BCheckUpdateClick();  // returns when the window is closed
    EXPECT_TRUE(mainHidden);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(w().isVisible());
    EXPECT_TRUE(h.main().isVisible());
}
