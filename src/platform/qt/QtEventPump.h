// EventPump on the Qt event loop: delays are nested event loops with a timer.
// Once the application quits (every event loop is told to leave, and a new one returns at once), or
// setTerminating() is called, terminating() holds: the waits in progress end and every later wait
// returns at once, without handling events.
#pragma once
#include <QElapsedTimer>
#include <vector>

#include "platform/EventPump.h"

class QEventLoop;

namespace rq {

class QtEventPump : public EventPump {
public:
    QtEventPump();
    void processMessages() override;
    void delay(int ms) override;
    bool waitUntil(int ms, const std::function<bool()>& done) override;
    bool terminating() const override;
    std::int64_t nowMs() const override { return clock_.elapsed(); }
    // The program ends: the waits in progress end at once, later ones do not wait.
    void setTerminating();

private:
    // Runs a nested event loop for up to ms; done (when given) is tested whenever the loop wakes.
    void runLoop(int ms, const std::function<bool()>* done);

    QElapsedTimer clock_;
    std::vector<QEventLoop*> loops_;  // the waits in progress, the innermost last
    bool terminating_ = false;
};

}  // namespace rq
