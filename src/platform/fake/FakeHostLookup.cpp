/*
 * Holds one callback as the pending lookup and refuses another start until finish() or cancel()
 * has delivered its result.
 */
#include "platform/fake/FakeHostLookup.h"

#include <utility>

namespace rq {

bool FakeHostLookup::start(const std::string& host, Done done)
{
    if (done_)
        return false;
    hosts.push_back(host);
    done_ = std::move(done);
    return true;
}

void FakeHostLookup::cancel()
{
    finish(Cancelled);
}

bool FakeHostLookup::finish(int error, const std::string& address)
{
    if (!done_)
        return false;
    // Moved out and cleared before the call, so the callback may start the next lookup itself.
    Done d = std::move(done_);
    done_ = nullptr;
    d(error, error == 0 ? address : std::string());
    return true;
}

}  // namespace rq
