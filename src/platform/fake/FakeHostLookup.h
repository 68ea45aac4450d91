// A HostLookup for tests: a lookup stays pending until the test finishes it.
#pragma once
#include <string>
#include <vector>

#include "platform/HostLookup.h"

namespace rq {

class FakeHostLookup : public HostLookup {
public:
    bool start(const std::string& host, Done done) override;
    void cancel() override;
    bool pending() const override { return static_cast<bool>(done_); }

    // Ends the pending lookup as its completion event would; false when none is pending.
    bool finish(int error, const std::string& address = {});

    std::vector<std::string> hosts;  // every host whose lookup was started

private:
    Done done_;
};

}  // namespace rq
