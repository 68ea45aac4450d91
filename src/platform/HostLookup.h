// Asynchronous host name lookup; the result arrives later as an event.
#pragma once
#include <functional>
#include <string>

namespace rq {

class HostLookup {
public:
    // Error codes of the completion: 0 resolved, else one of these.
    static constexpr int NotFound = 1;
    static constexpr int Failed = 2;
    static constexpr int Cancelled = 3;

    // address: the first IPv4 address as dotted decimal text (another address's text when there is
    // no IPv4 address); empty on error.
    using Done = std::function<void(int error, const std::string& address)>;

    virtual ~HostLookup() = default;
    // Starts looking up host; done runs once, later, from the event loop. False (nothing started)
    // while another lookup is pending.
    virtual bool start(const std::string& host, Done done) = 0;
    // Ends a pending lookup now: done runs with Cancelled. No effect when none is pending.
    virtual void cancel() = 0;
    virtual bool pending() const = 0;
};

}  // namespace rq
