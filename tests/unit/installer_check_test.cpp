// The installer version check: when it is due, its URL and lookup host, the answer, the links it
// may open, and the check itself on fake lookup, HTTP and dialogs.
#include <gtest/gtest.h>

#include "platform/fake/FakeHostLookup.h"
#include "platform/fake/FakeHttpClient.h"
#include "platform/fake/MemorySettings.h"
#include "platform/fake/ScriptedDialogs.h"
#include "versions/InstallerCheck.h"
#include "versions/InstallerVersion.h"

using namespace rq;

TEST(InstallerVersion, DueWhenTheLastCheckIsMoreThanTheWholeDaysAgo)
{
    const double now = 46000.25;
    const struct {
        bool enabled;
        double last;
        double days;
        bool due;
    } cases[] = {
        {true, 0.0, 5, true},                                                                   // never checked
        {true, now - 4.5, 5, false},  {true, now - 5.2, 5, true}, {true, now - 5.0, 5, false},  // exactly the day count
        {true, now - 5.5, 5.9, true},  // the count is cut to whole days
        {true, now + 1.0, 1, false},   // a check in the future (clock set back)
        {false, 0.0, 5, false},        // checking off
        {false, now - 30, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstallerCheckDue(c.enabled, c.last, now, c.days), c.due) << c.last << " " << c.days;
}

TEST(InstallerVersion, LocalDateTimeIsADayCountSince1899)
{
    // 2020-01-01 is day 43831; any run of this test is later, and not centuries later.
    const double now = LocalDateTimeNow();
    EXPECT_GT(now, 43831.0);
    EXPECT_LT(now, 43831.0 + 365.0 * 200);
}

TEST(InstallerVersion, UrlKeepsThePortAndTheLookupTakesTheHost)
{
    const struct {
        const char* host;
        const char* lookup;
    } cases[] = {
        {"www.rotorquadra.de", "www.rotorquadra.de"},
        {"127.0.0.1:8080", "127.0.0.1"},
        {"[::1]:8080", "::1"},
        {"::1", "::1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionCheckUrlFor(c.host),
                  std::string("http://") + c.host + "/php/spsexample/check_version.php?current_version=");
        EXPECT_EQ(LookupHostOf(c.host), c.lookup);
    }
}

TEST(InstallerVersion, AnswerLines)
{
    const struct {
        const char* body;
        bool current;
        const char* package;
        const char* link;
    } cases[] = {
        {"AKTUELL\r\n", true, "AKTUELL", ""},
        {"Voltrino V2.1\r\nhttp://h/setup.exe\r\n", false, "Voltrino V2.1", "http://h/setup.exe"},
        {"Voltrino V2.1\nhttp://h/setup.exe", false, "Voltrino V2.1", "http://h/setup.exe"},
        {"Voltrino V2.1\rhttp://h/setup.exe\r", false, "Voltrino V2.1", "http://h/setup.exe"},
        {"Voltrino V2.1 \r\nhttp://h/setup.exe \r\n", false, "Voltrino V2.1 ", "http://h/setup.exe"},
        {"Voltrino V2.1\r\n \t\x01http://h/setup.exe\x1F \n", false, "Voltrino V2.1", "http://h/setup.exe"},
        {"Voltrino V2.1\r\nhttp://h/a b.exe\r\n", false, "Voltrino V2.1", "http://h/a b.exe"},
        {"Voltrino V2.1\r\n  \t\r\n", false, "Voltrino V2.1", ""},
        {"Voltrino V2.1\r\n\r\nmore", false, "Voltrino V2.1", ""},
        {"Voltrino V2.1", false, "Voltrino V2.1", ""},
        {"V2\r\nhttp://h/x\r\nIhre Version ist AKTUELL", true, "V2", "http://h/x"},  // in any line
        {"aktuell\r\n", false, "aktuell", ""},                                       // capital letters only
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        const InstallerAnswer a = ParseInstallerAnswer(c.body);
        EXPECT_EQ(a.current, c.current) << c.body;
        EXPECT_EQ(a.package, c.package) << c.body;
        EXPECT_EQ(a.link, c.link) << c.body;
    }
}

TEST(InstallerVersion, OnlyWebLinksAreOpened)
{
    for (const char* link : {"http://voltrino.example/setup.exe", "https://h/x?y=1", "HTTP://H/", "http://h"})
        EXPECT_TRUE(IsWebLink(link)) << link;
    for (const char* link : {"file:///etc/passwd", "file://c:/windows/system32/cmd.exe", "C:\\Windows\\notepad.exe",
                             "/usr/bin/xterm", "calc.exe", "ftp://h/x", "http://", "http:///x",
                             "https:", "http://h/a b", "http://h/\tx", "javascript:alert(1)", " http://h/"})
        EXPECT_FALSE(IsWebLink(link)) << link;
}

namespace {

class InstallerCheckTest : public ::testing::Test {
protected:
    static constexpr double Now = 46000.5;
    static constexpr const char* Url = "http://versions.example:8080/php/spsexample/check_version.php?current_version=";

    void SetUp() override { settings.setValue("Setup", "PlcVersionHost", "versions.example:8080"); }
    void make()
    {
        auto l = std::make_unique<FakeHostLookup>();
        auto h = std::make_unique<FakeHttpClient>();
        lookup = l.get();
        http = h.get();
        check = std::make_unique<InstallerCheck>(InstallerCheckHost{
            .lookup = std::move(l),
            .http = std::move(h),
            .dialogs = dialogs,
            .settings = settings,
            .openLink = [this](const std::string& link) { opened.push_back(link); },
            .closeMainWindow = [this] { ++closes; },
            .answerRead = [this](double when) { reported.push_back(when); },
            .now = [] { return Now; },
        });
    }
    void answer(const std::string& version, const std::string& body)
    {
        http->responses[Url + version] = FakeHttpClient::Response{200, "text/html", {body}, false};
    }
    double lastCheck() const { return settings.real("Setup", "LastUpdateCheck", 0.0); }

    MemorySettings settings;
    ScriptedDialogs dialogs;
    FakeHostLookup* lookup = nullptr;
    FakeHttpClient* http = nullptr;
    std::unique_ptr<InstallerCheck> check;
    std::vector<std::string> opened;
    std::vector<double> reported;
    int closes = 0;
};

}  // namespace

TEST_F(InstallerCheckTest, LooksUpTheHostThenAsksTheScriptWithTheStoredVersion)
{
    settings.setValue("Setup", "InstallerVersion", "1.3 beta");
    make();
    answer("1.3 beta", "AKTUELL\r\n");
    EXPECT_EQ(check->VersionCheckUrl(), Url);
    ASSERT_TRUE(check->start());
    EXPECT_TRUE(http->requests.empty());  // the request follows the lookup
    ASSERT_EQ(lookup->hosts, (std::vector<std::string>{"versions.example"}));
    ASSERT_TRUE(lookup->finish(0, "10.0.0.1"));

    ASSERT_EQ(http->requests.size(), 1u);
    EXPECT_EQ(http->requests[0].url, std::string(Url) + "1.3 beta");  // appended as it stands
    EXPECT_EQ(http->requests[0].userAgent, "Voltrino-Installer");
    EXPECT_EQ(http->requests[0].accept, "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    EXPECT_TRUE(http->requests[0].userName.empty());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(lastCheck(), Now);
    EXPECT_EQ(reported, (std::vector<double>{Now}));
    EXPECT_FALSE(check->running());
}

TEST_F(InstallerCheckTest, DefaultHostAndVersion)
{
    settings.values.clear();
    make();
    EXPECT_EQ(check->VersionCheckUrl(), "http://www.rotorquadra.de/php/spsexample/check_version.php?current_version=");
    ASSERT_TRUE(check->start());
    lookup->finish(0, "10.0.0.1");
    ASSERT_EQ(http->requests.size(), 1u);
    EXPECT_EQ(http->requests[0].url, check->VersionCheckUrl() + "0");
}

TEST_F(InstallerCheckTest, ANewerPackageIsOfferedAndOnlyAWebLinkIsOpened)
{
    const std::string question = "Neue Voltrino V2.1 des Voltrino-Installer verf\xFCgbar!\n\r\nWollen Sie diese Datei "
                                 "jetzt herunterladen und den Downlaoder beeenden ?";
    const struct {
        const char* name;
        const char* body;
        MsgAnswer reply;
        const char* opened;  // nullptr: nothing opened, the program keeps running
        bool refused;
    } cases[] = {
        {"yes, link", "Voltrino V2.1\r\nhttps://h/Voltrino_V2.1.exe\r\n", MsgAnswer::Yes, "https://h/Voltrino_V2.1.exe",
         false},
        {"no", "Voltrino V2.1\r\nhttps://h/Voltrino_V2.1.exe\r\n", MsgAnswer::No, nullptr, false},
        {"yes, no link", "Voltrino V2.1\r\n\r\n", MsgAnswer::Yes, nullptr, false},
        {"yes, file link", "Voltrino V2.1\r\nfile:///home/user/evil.sh\r\n", MsgAnswer::Yes, nullptr, true},
        {"yes, program", "Voltrino V2.1\r\ncmd.exe\r\n", MsgAnswer::Yes, nullptr, true},
        {"yes, link with blanks around", "Voltrino V2.1\r\n https://h/V2.1.exe \r\n", MsgAnswer::Yes,
         "https://h/V2.1.exe", false},
        {"yes, blank inside the link", "Voltrino V2.1\r\nhttps://h/V 2.1.exe\r\n", MsgAnswer::Yes, nullptr, true},
        {"yes, only blanks", "Voltrino V2.1\r\n \t \r\n", MsgAnswer::Yes, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs = ScriptedDialogs();
        opened.clear();
        closes = 0;
        settings.values.clear();
        SetUp();
        make();
        answer("0", c.body);
        dialogs.answers.push_back(c.reply);
        ASSERT_TRUE(check->start());
        lookup->finish(0, "10.0.0.1");

        ASSERT_GE(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].caption, "UPDATE-Information");
        EXPECT_EQ(dialogs.boxes[0].text, question);
        EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::Question);
        EXPECT_EQ(dialogs.boxes[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(dialogs.boxes.size(), c.refused ? 2u : 1u);
        if (c.refused) {
            EXPECT_EQ(dialogs.boxes[1].caption, "WARNUNG");
            EXPECT_NE(dialogs.boxes[1].text.find(ParseInstallerAnswer(c.body).link), std::string::npos);
        }
        if (c.opened)
            EXPECT_EQ(opened, (std::vector<std::string>{c.opened}));
        else
            EXPECT_TRUE(opened.empty());
        EXPECT_EQ(closes, c.opened ? 1 : 0);
        EXPECT_EQ(lastCheck(), Now);  // an answer was read
        EXPECT_FALSE(check->running());
    }
}

TEST_F(InstallerCheckTest, FailuresAreSilentAndKeepTheLastCheck)
{
    settings.setReal("Setup", "LastUpdateCheck", 45000.0);
    make();
    // The lookup fails: no request.
    ASSERT_TRUE(check->start());
    lookup->finish(HostLookup::NotFound);
    EXPECT_TRUE(http->requests.empty());
    EXPECT_FALSE(check->running());
    // No response, an error status, an answer too long to be one.
    http->responses[std::string(Url) + "0"] = FakeHttpClient::Response{404, "text/html", {"not here"}, false};
    ASSERT_TRUE(check->start());
    lookup->finish(0, "10.0.0.1");
    answer("0", std::string(MaxInstallerAnswerBytes + 1, 'x'));
    ASSERT_TRUE(check->start());
    lookup->finish(0, "10.0.0.1");
    http->responses.clear();
    ASSERT_TRUE(check->start());
    lookup->finish(0, "10.0.0.1");

    EXPECT_EQ(http->requests.size(), 3u);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(lastCheck(), 45000.0);
}

TEST_F(InstallerCheckTest, OneCheckAtATime)
{
    make();
    answer("0", "AKTUELL");
    ASSERT_TRUE(check->start());
    EXPECT_FALSE(check->start());  // lookup pending
    EXPECT_EQ(lookup->hosts.size(), 1u);
    bool startedDuringRequest = true;
    http->duringRequest = [&](const HttpRequest&) { startedDuringRequest = check->start(); };
    lookup->finish(0, "10.0.0.1");
    EXPECT_FALSE(startedDuringRequest);
    EXPECT_EQ(lookup->hosts.size(), 1u);
    EXPECT_EQ(http->requests.size(), 1u);
    // Once it has ended, the next one starts.
    http->duringRequest = nullptr;
    EXPECT_TRUE(check->start());
}
