// Every wait of the program: short delays that keep handling events.
#pragma once
#include <cstdint>
#include <functional>

namespace rq {

class EventPump {
public:
    virtual ~EventPump() = default;
    // Handle pending events (received bytes, timer ticks, input) and return.
    virtual void processMessages() = 0;
    // Wait about ms milliseconds while handling events.
    virtual void delay(int ms) = 0;
    // As delay, but returns as soon as done() holds; done is tested each time events have been handled,
    // so a wait for received bytes ends when they arrive. Returns done().
    virtual bool waitUntil(int ms, const std::function<bool()>& done) = 0;
    // True once the program ends (its main window has closed, or it was told to quit): from then on a
    // wait returns at once, so whoever waits for something ends it instead of waiting on.
    virtual bool terminating() const = 0;
    // Monotonic milliseconds, for code that needs to measure (virtual in tests).
    virtual std::int64_t nowMs() const = 0;
};

}  // namespace rq
