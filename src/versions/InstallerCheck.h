// The installer version check: looks up the version host, asks the script whether a newer
// installer exists and offers to open its link and end the program. One check at a time.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/Dialogs.h"
#include "platform/HostLookup.h"
#include "platform/HttpClient.h"
#include "platform/SettingsStore.h"
#include "versions/InstallerVersion.h"

namespace rq {

struct InstallerCheckHost {
    std::unique_ptr<HostLookup> lookup;
    std::unique_ptr<HttpClient> http;
    Dialogs& dialogs;
    SettingsStore& settings;  // section "Setup": PlcVersionHost, InstallerVersion, LastUpdateCheck
    std::function<void(const std::string&)> openLink;  // hands an http(s) link (UTF-8) to the system
    std::function<void()> closeMainWindow;             // ends the program
    std::function<void(double)> answerRead;            // LastUpdateCheck has become this value
    std::function<double()> now = LocalDateTimeNow;    // the local date-time as a day count
};

class InstallerCheck {
public:
    // Builds the check's URL from the stored PlcVersionHost.
    explicit InstallerCheck(InstallerCheckHost host);
    ~InstallerCheck();
    InstallerCheck(const InstallerCheck&) = delete;
    InstallerCheck& operator=(const InstallerCheck&) = delete;

    // Starts the lookup of the version host; false (nothing started) while a check runs.
    bool start();
    // A lookup, request or question of the check is in progress.
    bool running() const { return running_; }

    // "http://" + PlcVersionHost + "/php/spsexample/check_version.php?current_version="
    const std::string& VersionCheckUrl() const { return url_; }
    const std::string& lookupHost() const { return lookupHost_; }
    HostLookup& lookup() { return *host_.lookup; }
    HttpClient& http() { return *host_.http; }

private:
    void lookupDone(int error);
    void check();

    InstallerCheckHost host_;
    std::string url_;
    std::string lookupHost_;
    bool running_ = false;
};

}  // namespace rq
