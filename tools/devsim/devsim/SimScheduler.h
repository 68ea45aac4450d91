// Time as the simulated boards see it: the virtual clock in tests, a poll loop in rq-devsim.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

namespace rq::devsim {

class SimScheduler {
public:
    virtual ~SimScheduler() = default;
    virtual std::int64_t nowMs() const = 0;
    // Runs task once, afterMs milliseconds from now (0: as soon as the caller returns).
    virtual void after(std::int64_t afterMs, std::function<void()> task) = 0;
    // The same in microseconds; a scheduler without a finer clock rounds up to milliseconds.
    virtual std::int64_t nowUs() const { return nowMs() * 1000; }
    virtual void afterUs(std::int64_t afterUs, std::function<void()> task)
    {
        after((afterUs + 999) / 1000, std::move(task));
    }
};

// Bytes a board sends to the PC.
using SimOutput = std::function<void(std::string_view bytes)>;

}  // namespace rq::devsim
