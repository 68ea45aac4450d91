// The main window's installer version check: the first show's trigger by the days since the last
// check in the PLC identity, one check at a time, and nothing at all in the multicopter identity.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/AppHarness.h"
#include "versions/InstallerVersion.h"

using namespace rq;

namespace {

constexpr const char* VersionHost = "versions.example";

// How many lookups of the version host the windows started.
int versionLookups(const test::AppHarness& h)
{
    int n = 0;
    for (const FakeHostLookup* l : h.hostLookups)
        n += static_cast<int>(std::count(l->hosts.begin(), l->hosts.end(), VersionHost));
    return n;
}

void storeCheckSettings(test::AppHarness& h, bool enabled, double last, int days)
{
    h.settings.setValue("Setup", "PlcVersionHost", std::string(VersionHost) + ":8080");
    h.settings.setBoolean("Setup", "CBCheckForUpdates.Checked", enabled);
    h.settings.setInteger("Setup", "SECheckDaysForUpdate.Value", days);
    h.settings.setReal("Setup", "LastUpdateCheck", last);
}

}  // namespace

TEST(InstallerCheckWindow, TheFirstShowChecksWhenTheLastCheckIsOlderThanTheDays)
{
    const double now = LocalDateTimeNow();
    const struct {
        const char* name;
        bool enabled;
        double last;
        int days;
        bool starts;
    } cases[] = {
        {"never checked", true, 0.0, 5, true},
        {"4.5 days ago, every 5 days", true, now - 4.5, 5, false},
        {"5.2 days ago, every 5 days", true, now - 5.2, 5, true},
        {"checking off", false, 0.0, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::AppHarness h(Identity::Plc);
        storeCheckSettings(h, c.enabled, c.last, c.days);
        h.create();
        h.main().StartInstallerCheckIfDue();
        EXPECT_EQ(versionLookups(h), c.starts ? 1 : 0);
    }
}

TEST(InstallerCheckWindow, TheButtonStartsOneCheckAtATimeAndAnAnswerIsStoredAtClose)
{
    test::AppHarness h(Identity::Plc);
    storeCheckSettings(h, true, 45000.0, 5);
    h.create();
    const std::string url = "http://versions.example:8080/php/spsexample/check_version.php?current_version=0";
    for (FakeHttpClient* c : h.httpClients)
        c->responses[url] = FakeHttpClient::Response{200, "text/plain", {"AKTUELL\r\n"}, false};
    h.main().BCheckForUpdatesClick();
    h.main().BCheckForUpdatesClick();  // the lookup is still pending
    ASSERT_EQ(versionLookups(h), 1);
    for (FakeHostLookup* l : h.hostLookups)
        l->finish(0, "10.0.0.1");
    EXPECT_TRUE(h.dialogs.boxes.empty());
    const double checked = h.settings.real("Setup", "LastUpdateCheck", 0.0);
    EXPECT_GT(checked, 45000.0);
    // Closing writes the window's settings; the check's time is not taken back.
    const int syncs = h.settings.syncs;
    h.main().close();
    EXPECT_GT(h.settings.syncs, syncs);
    EXPECT_EQ(h.settings.real("Setup", "LastUpdateCheck", 0.0), checked);
}

TEST(InstallerCheckWindow, TheMulticopterIdentityChecksNothing)
{
    test::AppHarness h(Identity::Multicopter);
    storeCheckSettings(h, true, 0.0, 5);
    h.create();
    h.main().StartInstallerCheckIfDue();
    h.main().BCheckForUpdatesClick();
    EXPECT_EQ(versionLookups(h), 0);
}
