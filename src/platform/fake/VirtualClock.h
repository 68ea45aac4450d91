// An EventPump on virtual time: delays advance the clock and run what fell due,
// so a 10-second time-out passes in microseconds and every run is the same.
#pragma once
#include <cstdint>
#include <functional>
#include <map>

#include "platform/EventPump.h"

namespace rq {

class VirtualClock : public EventPump {
public:
    using Task = std::function<void()>;

    void processMessages() override;
    void delay(int ms) override;
    bool waitUntil(int ms, const std::function<bool()>& done) override;
    bool terminating() const override { return terminating_; }
    std::int64_t nowMs() const override { return now_; }

    void setTerminating(bool t) { terminating_ = t; }
    // Runs task when the clock reaches now + afterMs (0: at the next processMessages).
    void schedule(std::int64_t afterMs, Task task);
    // Advances the clock by ms, running due tasks in time order.
    void advance(std::int64_t ms);
    // Runs all tasks due now; tasks may schedule more.
    void runDue();
    bool idle() const { return tasks_.empty(); }
    // Called after every advance step with the new time (periodic work such as timers).
    std::function<void(std::int64_t now)> onTick;

private:
    // Advances towards end; stops early once done (when given) holds after the tasks of a moment ran.
    void advanceTo(std::int64_t end, const std::function<bool()>* done);

    std::int64_t now_ = 0;
    std::uint64_t seq_ = 0;
    bool terminating_ = false;
    int depth_ = 0;
    std::multimap<std::pair<std::int64_t, std::uint64_t>, Task> tasks_;
};

}  // namespace rq
