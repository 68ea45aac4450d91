// EventPump on the Qt event loop: delays are nested event loops with a timer.
// Once the application quits (every event loop is told to leave, and a new one returns at once),
// terminating() holds, so that a wait ends instead of running through its limit without sleeping.
#pragma once
#include <QElapsedTimer>

#include "platform/EventPump.h"

namespace rq {

class QtEventPump : public EventPump {
public:
    QtEventPump();
    void processMessages() override;
    void delay(int ms) override;
    bool waitUntil(int ms, const std::function<bool()>& done) override;
    bool terminating() const override;
    std::int64_t nowMs() const override { return clock_.elapsed(); }
    void setTerminating() { terminating_ = true; }

private:
    // Runs a nested event loop for up to ms; done (when given) is tested whenever the loop wakes.
    void runLoop(int ms, const std::function<bool()>* done);

    QElapsedTimer clock_;
    bool terminating_ = false;
};

}  // namespace rq
