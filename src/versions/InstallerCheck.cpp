#include "versions/InstallerCheck.h"

#include <utility>

#include "main/SetupSettings.h"
#include "platform/Cp1252.h"

namespace rq {

namespace {

// The answer is kept in memory: no file of a fixed name in the working folder is created, replaced
// or deleted (that would destroy a user's file of that name).
class AnswerBuffer : public HttpReceiver {
public:
    bool docBegin(const HttpDocument&) override
    {
        body.clear();
        return true;
    }
    bool docData(std::string_view block) override
    {
        if (body.size() + block.size() > MaxInstallerAnswerBytes)
            return false;
        body.append(block);
        return true;
    }
    void docEnd() override {}

    std::string body;
};

class RunningGuard {
public:
    explicit RunningGuard(bool& flag) : flag_(flag) {}
    ~RunningGuard() { flag_ = false; }
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;

private:
    bool& flag_;
};

}  // namespace

InstallerCheck::InstallerCheck(InstallerCheckHost host) : host_(std::move(host))
{
    const std::string versionHost = host_.settings.text(SetupSection, PlcVersionHostKey, DefaultPlcVersionHost());
    url_ = VersionCheckUrlFor(versionHost);
    lookupHost_ = LookupHostOf(versionHost);
}

InstallerCheck::~InstallerCheck() = default;

bool InstallerCheck::start()
{
    if (running_ || host_.lookup->pending() || host_.http->busy())
        return false;
    running_ = true;
    if (!host_.lookup->start(lookupHost_, [this](int error, const std::string&) { lookupDone(error); })) {
        running_ = false;
        return false;
    }
    return true;
}

void InstallerCheck::lookupDone(int error)
{
    RunningGuard guard(running_);
    // Every failure is silent; LastUpdateCheck keeps its value, so the check is due again next time.
    if (error != 0)
        return;
    try {
        check();
    } catch (...) {
    }
}

void InstallerCheck::check()
{
    const std::string version = host_.settings.text(SetupSection, "InstallerVersion", "0");
    AnswerBuffer answerBuffer;
    const HttpRequest request{url_ + version, InstallerUserAgent, InstallerAcceptTypes, {}, {}};
    if (!host_.http->get(request, answerBuffer).ok())
        return;

    const InstallerAnswer answer = ParseInstallerAnswer(answerBuffer.body);
    const double now = host_.now();
    host_.settings.setReal(SetupSection, "LastUpdateCheck", now);
    if (host_.answerRead)
        host_.answerRead(now);
    if (answer.current)
        return;

    if (host_.dialogs.messageBox(InstallerQuestionCaption, InstallerQuestionText(answer.package), MsgIcon::Question,
                                 MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    if (answer.link.empty())
        return;
    if (!IsWebLink(answer.link)) {
        host_.dialogs.messageBox(RefusedLinkCaption, RefusedLinkText(answer.link), MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    host_.openLink(Utf8FromCp1252(answer.link));
    host_.closeMainWindow();
}

}  // namespace rq
