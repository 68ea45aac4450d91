/*
 * Plays a whole request inside get(): the hooks run in the middle of it, where they can call
 * abort() or try a nested get(), which is refused as busy.
 */
#include "platform/fake/FakeHttpClient.h"

namespace rq {

namespace {
HttpResult failed(int status)
{
    return {HttpResult::Outcome::Failed, status};
}
}  // namespace

HttpResult FakeHttpClient::get(const HttpRequest& request, HttpReceiver& receiver)
{
    if (running_) {
        ++busyRefusals;
        return {HttpResult::Outcome::Busy, 0};
    }
    running_ = true;
    aborted_ = false;
    // Clears running_ on every way out of get(), including an exception from a hook or the
    // receiver.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{running_};
    requests.push_back(request);
    if (duringRequest)
        duringRequest(request);
    if (aborted_)
        return failed(TransportFailureStatus);
    const auto it = responses.find(request.url);
    if (it == responses.end() || it->second.noResponse)
        return failed(TransportFailureStatus);
    const Response& r = it->second;
    // An error status ends the request before the receiver hears of it.
    if (r.status >= 400)
        return failed(r.status);

    bool refused = !receiver.docBegin({r.status, r.contentType});
    for (std::size_t i = 0; i < r.blocks.size() && !refused && !aborted_; ++i) {
        refused = !receiver.docData(r.blocks[i]);
        if (afterBlock)
            afterBlock(i);
    }
    // Once docBegin() was called, docEnd() follows even after a refusal or an abort.
    receiver.docEnd();
    if (aborted_)
        return failed(TransportFailureStatus);
    // Tested after aborted_, so an abort wins when both happened.
    if (refused)
        return failed(r.status);
    return {HttpResult::Outcome::Ok, r.status};
}

void FakeHttpClient::abort()
{
    if (running_) {
        aborted_ = true;
        ++aborts;
    }
}

}  // namespace rq
