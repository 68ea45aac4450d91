// The PLC main window's installer version check with the real name lookup and HTTP client against
// a version script on 127.0.0.1: a current version, a newer package with and without a link, a link
// that is no web address, a failed lookup; the user's own files in the working folder stay as they are.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "platform/qt/QtHostLookup.h"
#include "platform/qt/QtHttpClient.h"
#include "support/AppHarness.h"
#include "support/TinyHttpServer.h"

using namespace rq;

namespace {

// Takes the links that the program hands to the system's browser.
class LinkRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> links;
public slots:
    void open(const QUrl& url) { links.push_back(url); }
};

// The path stops at the query's equals sign. answer() appends "1.0", the InstallerVersion that
// SetUp stores, so the route key is the whole target
// "/php/spsexample/check_version.php?current_version=1.0".
constexpr const char* ScriptPath = "/php/spsexample/check_version.php?current_version=";
// Written to the working folder under the script's own file name, so a check that saved its
// download there by that name would change these bytes.
constexpr const char* UsersFile = "the user's own check_version.php";

// Each test sets the script's reply with answer(), runs one check through the real window with
// runCheck(), then looks at the dialogs, the recorded links, the stored time and the user's file.
class InstallerCheckOverHttp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(work.isValid());
        // The current folder belongs to the whole process, so it is kept here for TearDown to put
        // back before the temporary folder is deleted with the fixture.
        oldCwd = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work.path()));
        QFile own(work.filePath(QStringLiteral("check_version.php")));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write(UsersFile);
        own.close();
        // While these handlers are set, QDesktopServices calls the recorder's slot by its name
        // "open" instead of starting a program. "file" is among them so that a wrongly opened file
        // link would show up in links too.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");

        // The factories hand over ownership and keep only raw pointers for runCheck() to poll,
        // which are valid only as long as the owner keeps the object.
        h.ctx.makeHttpClient = [this] {
            auto c = std::make_unique<QtHttpClient>(h.pump);
            http.push_back(c.get());
            return c;
        };
        h.ctx.makeHostLookup = [this] {
            auto l = std::make_unique<QtHostLookup>();
            lookups.push_back(l.get());
            return l;
        };
        h.settings.setValue("Setup", "PlcVersionHost", "127.0.0.1:" + std::to_string(server.port()));
        h.settings.setValue("Setup", "InstallerVersion", "1.0");
        // The baseline for the time of the last check: a completed check must leave a larger
        // value, a failed one exactly this value.
        h.settings.setReal("Setup", "LastUpdateCheck", 45000.0);
        // The checks here start from the button; the first paint's own check stays off.
        h.settings.setBoolean("Setup", "CBCheckForUpdates.Checked", false);
    }
    void TearDown() override
    {
        // The handlers are global and point to the recorder, so they must go before the fixture is
        // destroyed.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        QDir::setCurrent(oldCwd);
    }

    void answer(const QByteArray& body)
    {
        server.routes[QByteArray(ScriptPath) + "1.0"] = test::TinyHttpServer::answer(200, "text/html", body);
    }
    // Shows the main window, clicks the check and waits for its end (the main window's lookup and
    // HTTP client are the first made).
    bool runCheck()
    {
        h.create();
        h.main().show();
        if (!test::AppHarness::waitFor([this] { return h.main().FirstPaintPending == 0; }))
            return false;
        h.main().BCheckForUpdatesClick();
        // Both have to be idle, because the request follows the lookup. Index 0 is this window's
        // pair only if both lists were empty before create().
        return test::AppHarness::waitFor([this] { return !lookups[0]->pending() && !http[0]->busy(); }, 30000);
    }
    double lastCheck() { return h.settings.real("Setup", "LastUpdateCheck", 0.0); }
    QByteArray usersFile()
    {
        QFile f(work.filePath(QStringLiteral("check_version.php")));
        // A missing file yields a text that differs from UsersFile, so the comparison fails
        // visibly.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(gone)");
    }

    test::TinyHttpServer server;
    QTemporaryDir work;  // the working folder
    QString oldCwd;
    LinkRecorder recorder;
    test::AppHarness h{Identity::Plc};
    std::vector<QtHttpClient*> http;
    std::vector<QtHostLookup*> lookups;
};

}  // namespace

TEST_F(InstallerCheckOverHttp, ACurrentVersionAsksNothing)
{
    answer("Ihre Version ist AKTUELL\r\n");
    ASSERT_TRUE(runCheck());
    ASSERT_EQ(server.heads.size(), 1);
    const QByteArray head = server.heads[0];
    EXPECT_TRUE(head.startsWith(QByteArray("GET ") + ScriptPath + "1.0 HTTP/1.1")) << head.toStdString();
    EXPECT_TRUE(head.contains("User-Agent: Voltrino-Installer\r\n")) << head.toStdString();
    EXPECT_TRUE(h.dialogs.boxes.empty());
    EXPECT_GT(lastCheck(), 45000.0);
    EXPECT_EQ(usersFile(), UsersFile);
    // A download stored under any other name would appear as a second entry.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList{"check_version.php"});
    EXPECT_TRUE(h.main().isVisible());
}

TEST_F(InstallerCheckOverHttp, ANewerPackageWithALinkIsOpenedAndTheProgramEnds)
{
    answer("Voltrino-Setup V2.0\r\nhttp://127.0.0.1/downloads/Voltrino_V2.0.exe\r\n");
    ASSERT_TRUE(runCheck());
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_EQ(h.dialogs.boxes[0].caption, "UPDATE-Information");
    // rfind with position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(h.dialogs.boxes[0].text.rfind("Neue Voltrino-Setup V2.0 des Voltrino-Installer", 0), 0u);
    EXPECT_EQ(recorder.links, QList<QUrl>{QUrl("http://127.0.0.1/downloads/Voltrino_V2.0.exe")});
    EXPECT_FALSE(h.main().isVisible());
    EXPECT_GT(lastCheck(), 45000.0);
    EXPECT_EQ(usersFile(), UsersFile);
}

TEST_F(InstallerCheckOverHttp, WithoutALinkOrWithAnAnswerNoOpensNothing)
{
    const struct {
        const char* body;
        MsgAnswer reply;
    } cases[] = {
        {"Voltrino-Setup V2.0\r\n\r\n", MsgAnswer::Yes},
        {"Voltrino-Setup V2.0\r\nhttp://127.0.0.1/x.exe\r\n", MsgAnswer::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The old window goes first, then the pointers to its objects; otherwise runCheck() would
        // poll index 0 of the previous round.
        h.windows.reset();
        h.dialogs.boxes.clear();
        h.dialogs.answers = {c.reply};
        lookups.clear();
        http.clear();
        answer(c.body);
        ASSERT_TRUE(runCheck());
        EXPECT_EQ(h.dialogs.boxes.size(), 1u);
        // The recorder is not emptied between rounds, so this covers the earlier round as well.
        EXPECT_TRUE(recorder.links.isEmpty());
        EXPECT_TRUE(h.main().isVisible());
        EXPECT_EQ(usersFile(), UsersFile);
    }
}

TEST_F(InstallerCheckOverHttp, AFileLinkIsRefusedAndTheProgramKeepsRunning)
{
    answer("Voltrino-Setup V2.0\r\nfile:///bin/sh\r\n");
    ASSERT_TRUE(runCheck());
    // The first box is the update message, the second the warning that names the refused link.
    ASSERT_EQ(h.dialogs.boxes.size(), 2u);
    EXPECT_EQ(h.dialogs.boxes[1].caption, "WARNUNG");
    EXPECT_NE(h.dialogs.boxes[1].text.find("file:///bin/sh"), std::string::npos);
    EXPECT_TRUE(recorder.links.isEmpty());
    EXPECT_TRUE(h.main().isVisible());
}

TEST_F(InstallerCheckOverHttp, AFailedLookupAsksNothingAndKeepsTheLastCheck)
{
    answer("AKTUELL");
    // Names under .invalid are reserved and never resolve. Port and route stay right, so an empty
    // heads list means that no request was sent.
    h.settings.setValue("Setup", "PlcVersionHost", "no-such-host.invalid:" + std::to_string(server.port()));
    ASSERT_TRUE(runCheck());
    EXPECT_TRUE(server.heads.isEmpty());
    EXPECT_TRUE(h.dialogs.boxes.empty());
    EXPECT_EQ(lastCheck(), 45000.0);
    h.main().close();  // the stored settings are written
    EXPECT_EQ(lastCheck(), 45000.0);
    EXPECT_EQ(usersFile(), UsersFile);
}

#include "installer_check_http_test.moc"
