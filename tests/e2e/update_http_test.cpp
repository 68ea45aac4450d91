// The version window with the real HTTP client and name lookup against an HTTP server on
// 127.0.0.1: the list fetch, a download with its required tool, authentication, failures, and
// closing the window during a request.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTabBar>
#include <QToolButton>

#include "platform/qt/QtHostLookup.h"
#include "platform/qt/QtHttpClient.h"
#include "support/TinyHttpServer.h"
#include "support/UpdateWindowFixture.h"
#include "ui_FUpdate.h"

using namespace rq;
using Lines = std::vector<std::string>;

namespace {

// Puts the real client and lookup in place of the harness fakes and lets a local server play the
// release site. A test fills server.routes, adjusts settings or credentials, then calls create()
// and show() and drives the window by clicking its buttons. Results are read from three sides: the
// memo lines, the files in the download folder, and server.heads, which holds the request heads in
// order of arrival. A click on BDownload returns when the download has ended, so its checks follow
// directly, while the list fetch has to be waited for with fetchList().
class UpdateOverHttp : public ::testing::Test, public test::UpdateWindowFixture {
protected:
    // No window is created here, so a test can still change settings and credentials before its
    // own create().
    void SetUp() override
    {
        // The server has to listen first, because its port becomes part of ReleaseListHost below.
        ASSERT_TRUE(server.listen());
        // These two factories replace the ones the harness constructor installed. They don't
        // register what they make, so h.httpClients and h.hostLookups stay empty in these tests.
        h.ctx.makeHttpClient = [this] { return std::make_unique<QtHttpClient>(h.pump); };
        h.ctx.makeHostLookup = [] { return std::make_unique<QtHostLookup>(); };
        h.settings.setValue("Update", "ReleaseListHost", "127.0.0.1:" + std::to_string(server.port()));
        h.settings.setValue("Update", "ReleaseLookupHost", "localhost");
    }
    // Needs create() to have run, as it reaches into the window.
    Ui::FUpdate& u() { return w().ui(); }
    std::string url(const char* path) { return server.url(path).toStdString(); }

    // A list with one entry whose file and required tool are on the server.
    QByteArray list(const char* file, const char* required = "")
    {
        // With required left empty, its line remains as a blank one, so the tool's URL and the
        // description keep their positions: name, file URL, required tool, tool URL, description.
        return QByteArray("Releases\r\n###\r\nGyrobrain V0.70\r\n") + server.url(file) + "\r\n" + required + "\r\n" +
               server.url("/files/RQ-Tool_V9.99.zip") + "\r\nFirmware for the board\r\n";
    }
    // Runs "Update Version-List..." to its end (the lookup is asynchronous).
    bool fetchList()
    {
        u().BCheckForUpdates->click();
        return test::AppHarness::waitFor(
            [this] {
                const Lines m = memo();
                // Searched in the whole memo, not just its last line, because details can follow
                // it, as the size limit refusal does with two more lines.
                const bool fetchFailed =
                    std::find(m.begin(), m.end(), "Error while getting version informations.") != m.end();
                // The emptiness test comes first because m.back() below needs a line. The lookup
                // and the request must both be idle, and one visible outcome must be there: rows,
                // the fetch error, the lookup's "Error!", or the text for a list without entries.
                return !m.empty() && !w().Ping1().pending() && !w().HttpCli1().busy() &&
                       (u().LBVersions->count() > 0 || fetchFailed || m.back() == "Error!" ||
                        m.back() == NoVersionDataText);
            },
            30000);
    }

    test::TinyHttpServer server;
};

}  // namespace

TEST_F(UpdateOverHttp, FetchesTheListThenDownloadsAnEntryAndItsTool)
{
    server.routes["/files/RQ-Versions.txt"] =
        test::TinyHttpServer::answer(200, "text/plain", list("/files/Gyrobrain_V0.70.hex", "Rotorquadra-Tool V9.99"));
    // 300 * 1024 = 307200 bytes, which the memo reports below as "Size: 300kB"; the tool's 4096
    // bytes give "4kB".
    const QByteArray firmware(300 * 1024, 'F');
    server.routes["/files/Gyrobrain_V0.70.hex"] =
        test::TinyHttpServer::answer(200, "application/octet-stream", firmware);
    server.routes["/files/RQ-Tool_V9.99.zip"] =
        test::TinyHttpServer::answer(200, "application/zip", QByteArray(4096, 'T'));
    create();
    show();
    ASSERT_TRUE(fetchList());

    EXPECT_EQ(readDownload("RQ-Versions.txt"), list("/files/Gyrobrain_V0.70.hex", "Rotorquadra-Tool V9.99"));
    EXPECT_EQ(w().tabNames(), (Lines{"Gyrobrain"}));
    // The fetched list has one empty line appended, which ends the last description.
    EXPECT_EQ(memo(), (Lines{"## Requires Rotorquadra-Tool V9.99", "", "Firmware for the board", ""}));
    // One request so far: fetching the list doesn't load the entry's file or its tool. The
    // assertion also protects the access to heads[0].
    ASSERT_EQ(server.heads.size(), 1);
    const QByteArray head = server.heads[0];
    EXPECT_TRUE(head.startsWith("GET /files/RQ-Versions.txt HTTP/1.1")) << head.toStdString();
    EXPECT_TRUE(head.contains("User-Agent: Rotorquadra-Tool\r\n")) << head.toStdString();
    EXPECT_TRUE(head.contains("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/pdf, */*"));
    EXPECT_FALSE(head.contains("If-Modified-Since"));
    EXPECT_FALSE(head.toLower().contains("authorization"));

    // The answer has to be queued before the click, since the question about the required tool
    // comes up while the click is still running.
    h.dialogs.answers = {MsgAnswer::Yes};
    u().BDownload->click();  // returns when both downloads have ended
    EXPECT_EQ(readDownload("Gyrobrain_V0.70.hex"), firmware);
    EXPECT_EQ(readDownload("RQ-Tool_V9.99.zip").size(), 4096);
    EXPECT_EQ(memo(), (Lines{"Connecting to host...", "Downloading Gyrobrain_V0.70.hex...", "",
                             "File: Gyrobrain_V0.70.hex", locationLine(), "Size: 300kB", "",
                             "Downloading RQ-Tool_V9.99.zip...", locationLine(), "Size: 4kB"}));
    EXPECT_EQ(w().caption(), "Online Versions ");
    EXPECT_TRUE(u().BDownload->isEnabled());
    // The list, the firmware and the tool, with no temporary file left beside them.
    EXPECT_EQ(QDir(downloads()).entryList(QDir::Files).size(), 3);
}

TEST_F(UpdateOverHttp, TheLookupComesFirstAndAFailedOneFetchesNothing)
{
    server.routes["/files/RQ-Versions.txt"] = test::TinyHttpServer::answer(200, "text/plain", list("/files/a.hex"));
    create();
    show();
    u().BCheckForUpdates->click();
    // Checked before the event loop runs again: the lookup is asynchronous, so nothing after its
    // first line can have been written yet.
    EXPECT_EQ(memo(), (Lines{"Trying to resolve http://localhost..."}));
    ASSERT_TRUE(test::AppHarness::waitFor([this] { return u().LBVersions->count() > 0; }));

    // The top-level name "invalid" is reserved and never resolves, so this lookup fails on a
    // normally configured network.
    h.settings.setValue("Update", "ReleaseLookupHost", "no-such-host.invalid");
    w().hide();
    show();
    ASSERT_TRUE(fetchList());
    EXPECT_EQ(memo(), (Lines{"Trying to resolve http://no-such-host.invalid...", "Error!"}));
    // Still the one request from the first fetch, so the failed lookup sent nothing to the server.
    EXPECT_EQ(server.heads.size(), 1);

    // With only the list's host set, its own name (without the port) is looked up.
    h.settings.remove("Update", "ReleaseLookupHost");
    w().hide();
    show();
    u().BCheckForUpdates->click();
    EXPECT_EQ(memo(), (Lines{"Trying to resolve http://127.0.0.1..."}));
    // Rows alone would prove nothing, since a reopened window can show the stored list. The second
    // request head shows that this fetch really reached the server.
    ASSERT_TRUE(test::AppHarness::waitFor(
        [this] { return server.heads.size() == 2 && !w().HttpCli1().busy() && u().LBVersions->count() > 0; }));
}

TEST_F(UpdateOverHttp, BasicAuthenticationWithTheStoredCredentials)
{
    // The last argument is the Authorization value the route demands. The user name from the
    // settings and the password from the credential store must combine to exactly this, with the
    // umlaut as its two UTF-8 bytes.
    server.routes["/files/RQ-Versions.txt"] =
        test::TinyHttpServer::answer(200, "text/plain", list("/files/secret.hex"), "Basic YWxpY2U6cMOkc3M=");
    server.routes["/files/secret.hex"] =
        test::TinyHttpServer::answer(200, "application/octet-stream", "x", "Basic YWxpY2U6cMOkc3M=");
    h.settings.setValue("Update", "HttpCli1.Username", "alice");
    h.credentials.secrets["Update/HttpCli1.Password"] = "p\xC3\xA4ss";  // UTF-8 "päss"
    create();
    show();
    ASSERT_TRUE(fetchList());
    // fetchList() is also true after a refusal, so the rows are checked before one is downloaded.
    ASSERT_GT(u().LBVersions->count(), 0);
    u().BDownload->click();
    EXPECT_EQ(readDownload("secret.hex"), QByteArray("x"));

    // Without the password the server refuses: the list fetch and the download fail with 401.
    h.credentials.secrets.clear();
    w().hide();
    show();
    ASSERT_TRUE(fetchList());
    EXPECT_EQ(memo().back(), "Error while getting version informations.");
    w().TabsChange(0);  // the tabs stay from the earlier list: fill its rows again
    u().BDownload->click();
    EXPECT_EQ(memo(),
              (Lines{"Connecting to host...", "Error 401", "Permission denied !", "URL: " + url("/files/secret.hex")}));
}

TEST_F(UpdateOverHttp, TheLoginStaysOnTheListsHostAlongARedirectAndGoesNowhereElse)
{
    const QByteArray login = "Basic YWxpY2U6cMOkc3M=";
    test::TinyHttpServer other;  // another port: another host for the client
    ASSERT_TRUE(other.listen());
    // The two blank lines stand for the required tool and its URL, so these entries download
    // without a question about a tool.
    auto entry = [](const char* name, const QByteArray& fileUrl) {
        return QByteArray("###\r\n") + name + "\r\n" + fileUrl + "\r\n\r\n\r\nFirmware\r\n";
    };
    server.routes["/files/RQ-Versions.txt"] = test::TinyHttpServer::answer(
        200, "text/plain",
        entry("Gyrobrain V1", server.url("/files/moved.hex")) + entry("Gyrobrain V2", server.url("/files/here.hex")) +
            entry("Gyrobrain V3", other.url("/files/there.hex")),
        login);
    server.routes["/files/moved.hex"] = test::TinyHttpServer::answer(302, "text/html", "moved", login);
    // An absolute address leads to the other host, while here.hex below redirects with a bare path
    // that stays on the same one.
    server.routes["/files/moved.hex"].location = other.url("/files/moved.hex");
    server.routes["/files/here.hex"] = test::TinyHttpServer::answer(302, "text/html", "moved", login);
    server.routes["/files/here.hex"].location = "/files/here2.hex";
    server.routes["/files/here2.hex"] = test::TinyHttpServer::answer(200, "application/octet-stream", "two", login);
    // The other server demands no login, so a login sent there by mistake wouldn't make a download
    // fail; the check of its heads at the end is what would reveal it.
    other.routes["/files/moved.hex"] = test::TinyHttpServer::answer(200, "application/octet-stream", "one");
    other.routes["/files/there.hex"] = test::TinyHttpServer::answer(200, "application/octet-stream", "three");
    h.settings.setValue("Update", "HttpCli1.Username", "alice");
    h.credentials.secrets["Update/HttpCli1.Password"] = "p\xC3\xA4ss";
    create();
    show();
    ASSERT_TRUE(fetchList());
    ASSERT_EQ(u().LBVersions->count(), 3);
    // Each click returns after its download, so the requests reach the servers in row order and
    // the heads can be checked by index.
    for (int row = 0; row < 3; ++row) {
        u().LBVersions->setCurrentRow(row);
        u().BDownload->click();
    }
    EXPECT_EQ(readDownload("moved.hex"), QByteArray("one"));
    EXPECT_EQ(readDownload("here.hex"), QByteArray("two"));  // named by the URL that was asked for
    EXPECT_EQ(readDownload("there.hex"), QByteArray("three"));

    // Header names are case-insensitive, so the head is lowered before the search.
    auto authorized = [](const QByteArray& head) { return head.toLower().contains("authorization:"); };
    // The list's host: the list, the two downloads and the redirect's second request on the same
    // host, each with the login.
    ASSERT_EQ(server.heads.size(), 4);
    EXPECT_TRUE(authorized(server.heads[0]));
    EXPECT_TRUE(server.heads[1].startsWith("GET /files/moved.hex"));
    EXPECT_TRUE(authorized(server.heads[1]));
    EXPECT_TRUE(server.heads[2].startsWith("GET /files/here.hex"));
    EXPECT_TRUE(authorized(server.heads[2]));
    EXPECT_TRUE(server.heads[3].startsWith("GET /files/here2.hex"));
    EXPECT_TRUE(authorized(server.heads[3])) << server.heads[3].toStdString();
    // The other host never sees it, neither redirected to nor named by the list.
    ASSERT_EQ(other.heads.size(), 2);
    for (const QByteArray& head : other.heads)
        EXPECT_FALSE(authorized(head)) << head.toStdString();
}

TEST_F(UpdateOverHttp, ALargeDownloadShowsItsProgressWhileItArrives)
{
    constexpr qint64 size = 120LL * 1000 * 1000;
    // A server of its own thread sends as fast as it can, also while the window is busy.
    test::TinyHttpServerThread fast([](test::TinyHttpServer& s) {
        s.routes["/files/big.bin"] = test::TinyHttpServer::generatedBody(200, "application/octet-stream", size);
    });
    ASSERT_TRUE(fast.listening());
    server.routes["/files/RQ-Versions.txt"] = test::TinyHttpServer::answer(
        200, "text/plain", QByteArray("###\r\nGyrobrain V1\r\n") + fast.url("/files/big.bin").c_str() + "\r\n\r\n\r\nx\r\n");
    create();
    show();
    ASSERT_TRUE(fetchList());
    QStringList captions;
    // Connected before the click, because the captions change while the click is still running.
    QObject::connect(&w(), &QWidget::windowTitleChanged, &w(), [&captions](const QString& t) { captions << t; });
    u().BDownload->click();

    EXPECT_EQ(QFileInfo(downloadPath("big.bin")).size(), size);
    // Whole kilobytes, rounded down: 120000000 / 1024 gives 117187.
    EXPECT_EQ(memo().back(), "Size: " + std::to_string(size / 1024) + "kB");
    // Each block of the read buffer's size at most: the marks come while the body arrives.
    const qint64 fewestMarks = size / QtHttpClient::ReadBufferBytes / DocumentReceipt::BlocksPerMark;
    EXPECT_TRUE(captions.contains(QStringLiteral("Downloading big.bin ") + QString(fewestMarks, u'#')));
}

TEST_F(UpdateOverHttp, FailuresLeaveTheEarlierFiles)
{
    server.routes["/files/RQ-Versions.txt"] =
        test::TinyHttpServer::answer(200, "text/plain", list("/files/broken.hex"));
    server.routes["/files/broken.hex"] = test::TinyHttpServer::answer(500, "text/html", "<html>server error</html>");
    create();
    show();
    ASSERT_TRUE(fetchList());
    // Written after the fetch, so the failing download finds an earlier file of the same name that
    // it could overwrite with the error page.
    ASSERT_TRUE(writeDownload("broken.hex", "good earlier file"));
    u().BDownload->click();
    EXPECT_EQ(memo(), (Lines{"Connecting to host...", "Error 500", "URL: " + url("/files/broken.hex")}));
    EXPECT_EQ(readDownload("broken.hex"), QByteArray("good earlier file"));

    // A list fetch answered 404 keeps the stored list.
    const QByteArray stored = readDownload("RQ-Versions.txt");
    server.routes.remove("/files/RQ-Versions.txt");
    ASSERT_TRUE(fetchList());
    EXPECT_EQ(memo().back(), "Error while getting version informations.");
    EXPECT_EQ(readDownload("RQ-Versions.txt"), stored);
}

TEST_F(UpdateOverHttp, AListOverTheSizeLimitIsRefusedAndTheStoredOneStays)
{
    constexpr qint64 limit = VersionLineList::MaxFileBytes;
    const struct {
        const char* what;
        qint64 bytes;  // below 0: a body without end
        bool taken;
    } cases[] = {
        {"one byte over the limit", limit + 1, false},
        {"a body without end", -1, false},
        {"exactly the limit", limit, true},
    };
    const QByteArray good = list("/files/a.hex");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every round first stores a good list again, so that a refusal has something to keep,
        // whatever the round before left behind.
        server.routes["/files/RQ-Versions.txt"] = test::TinyHttpServer::answer(200, "text/plain", good);
        // The window is created in the first round and reused in the later ones.
        if (!h.windows)
            create();
        show();
        ASSERT_TRUE(fetchList());
        ASSERT_EQ(readDownload("RQ-Versions.txt"), good);

        server.routes["/files/RQ-Versions.txt"] = test::TinyHttpServer::generatedBody(200, "text/plain", c.bytes);
        ASSERT_TRUE(fetchList());  // a body without end must end too
        const Lines m = memo();
        if (c.taken) {
            EXPECT_EQ(QFileInfo(downloadPath("RQ-Versions.txt")).size(), limit);
            // The list is accepted and stored at its full size, but the generated body holds no
            // entries, hence this text and not an error.
            EXPECT_EQ(m, (Lines{NoVersionDataText}));
        } else {
            // Guards the step back of three lines from the end below.
            ASSERT_GE(m.size(), 3u);
            EXPECT_EQ(Lines(m.end() - 3, m.end()),
                      (Lines{"Error while getting version informations.",
                             "Error: the version list is larger than 16 MiB and was refused.",
                             "URL: " + url("/files/RQ-Versions.txt")}));
            EXPECT_EQ(readDownload("RQ-Versions.txt"), good);
            EXPECT_EQ(w().tabNames(), (Lines{"Gyrobrain"}));
            // The next opening shows the kept list.
            w().hide();
            show();
            EXPECT_EQ(u().LBVersions->count(), 1);
        }
        // Holds for refused and accepted lists alike: no partly received file stays in the folder.
        EXPECT_EQ(QDir(downloads()).entryList(QDir::Files), QStringList{"RQ-Versions.txt"});
        w().hide();
    }
}

TEST_F(UpdateOverHttp, AnUnreachableHostIsReportedAs404)
{
    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of the block, so
        // nothing listens there when the client connects.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(closedPort) + "/files/fw.hex";
    create();
    // No fetch has run in this test, so the folder is made before the list is written into it. The
    // list must be there before show(), which offers its entry without asking the server.
    ASSERT_TRUE(QDir().mkpath(downloads()));
    ASSERT_TRUE(
        writeDownload("RQ-Versions.txt", ("###\r\nGyrobrain V1\r\n" + unreachable + "\r\n\r\n\r\nx\r\n").c_str()));
    show();
    u().BDownload->click();
    // No HTTP answer exists here; a failed connection is shown with the same lines as a real 404.
    EXPECT_EQ(memo(), (Lines{"Connecting to host...", "Error 404", "File not found !", "URL: " + unreachable}));
    EXPECT_FALSE(u().BDownload->isEnabled());
}

TEST_F(UpdateOverHttp, ClosingTheWindowAbortsARunningDownload)
{
    server.routes["/files/RQ-Versions.txt"] = test::TinyHttpServer::answer(200, "text/plain", list("/files/slow.hex"));
    server.routes["/files/slow.hex"].hang = true;
    create();
    show();
    ASSERT_TRUE(fetchList());
    // Must be armed before the click below, which blocks: the timer fires in the event loop that
    // runs during the download, while the server holds back its answer.
    QTimer::singleShot(200, &w(), [this] { u().SpeedButton1->click(); });
    u().BDownload->click();  // returns once the close has aborted the request
    EXPECT_FALSE(w().isVisible());
    EXPECT_EQ(memo(),
              (Lines{"Connecting to host...", "Error 404", "File not found !", "URL: " + url("/files/slow.hex")}));
    EXPECT_FALSE(QFile::exists(downloadPath("slow.hex")));
    EXPECT_EQ(QDir(downloads()).entryList(QDir::Files), QStringList{"RQ-Versions.txt"});
}

TEST_F(UpdateOverHttp, UrlsOtherThanHttpAreNeverRead)
{
    QTemporaryDir elsewhere;
    QFile secret(elsewhere.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("private");
    secret.close();
    const std::string local = QUrl::fromLocalFile(secret.fileName()).toString().toStdString();
    create();
    ASSERT_TRUE(QDir().mkpath(downloads()));
    ASSERT_TRUE(writeDownload("RQ-Versions.txt", ("###\r\nGyrobrain V1\r\n" + local + "\r\n\r\n\r\nx\r\n").c_str()));
    show();
    u().BDownload->click();
    // The file exists and is readable, so the 404 comes from refusing the file URL and not from a
    // missing file.
    EXPECT_EQ(memo(), (Lines{"Connecting to host...", "Error 404", "File not found !", "URL: " + local}));
    EXPECT_EQ(QDir(downloads()).entryList(QDir::Files), QStringList{"RQ-Versions.txt"});
}
