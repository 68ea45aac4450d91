#include "platform/fake/VirtualClock.h"

#include <algorithm>

namespace rq {

void VirtualClock::schedule(std::int64_t afterMs, Task task)
{
    tasks_.emplace(std::make_pair(now_ + (afterMs < 0 ? 0 : afterMs), seq_++), std::move(task));
}

void VirtualClock::runDue()
{
    // Bounded so that a task that keeps rescheduling itself at "now" cannot hang a test.
    for (int guard = 0; guard < 100000; ++guard) {
        auto it = tasks_.begin();
        if (it == tasks_.end() || it->first.first > now_)
            return;
        // Taken out of the map before the call, because the task may change the map.
        Task t = std::move(it->second);
        tasks_.erase(it);
        t();
    }
}

void VirtualClock::processMessages()
{
    ++depth_;
    runDue();
    --depth_;
}

void VirtualClock::advance(std::int64_t ms)
{
    advanceTo(now_ + ms, nullptr);
}

void VirtualClock::advanceTo(std::int64_t end, const std::function<bool()>* done)
{
    runDue();
    while (now_ < end && !(done && (*done)())) {
        std::int64_t next = end;
        if (!tasks_.empty())
            next = std::min(next, std::max(tasks_.begin()->first.first, now_ + 1));
        if (onTick)
            next = std::min(next, now_ + 1);
        now_ = next;
        if (onTick)
            onTick(now_);
        runDue();
    }
}

void VirtualClock::delay(int ms)
{
    advance(ms < 0 ? 0 : ms);
}

bool VirtualClock::waitUntil(int ms, const std::function<bool()>& done)
{
    advanceTo(now_ + (ms < 0 ? 0 : ms), &done);
    return done();
}

}  // namespace rq
