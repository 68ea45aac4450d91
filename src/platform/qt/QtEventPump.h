// EventPump on the Qt event loop: delays are nested event loops with a timer.
#pragma once
#include <QElapsedTimer>

#include "platform/EventPump.h"

namespace rq {

class QtEventPump : public EventPump {
public:
    QtEventPump();
    void processMessages() override;
    void delay(int ms) override;
    bool terminating() const override;
    std::int64_t nowMs() const override { return clock_.elapsed(); }
    void setTerminating() { terminating_ = true; }

private:
    QElapsedTimer clock_;
    bool terminating_ = false;
};

}  // namespace rq
