#include "platform/qt/QtEventPump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace rq {

QtEventPump::QtEventPump() { clock_.start(); }

void QtEventPump::processMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventPump::delay(int ms)
{
    if (ms <= 0) {
        processMessages();
        return;
    }
    runLoop(ms, nullptr);
}

bool QtEventPump::waitUntil(int ms, const std::function<bool()>& done)
{
    if (ms <= 0) {
        processMessages();
        return done();
    }
    if (done())
        return true;
    runLoop(ms, &done);
    return done();
}

void QtEventPump::runLoop(int ms, const std::function<bool()>* done)
{
    // Once the program ends no wait starts (a new event loop would also drop a posted quit).
    if (terminating())
        return;
    QEventLoop loop;
    loops_.push_back(&loop);
    struct Unregister {
        std::vector<QEventLoop*>& loops;
        ~Unregister() { loops.pop_back(); }
    } unregister{loops_};
    bool ended = false;  // by the timer or by done: any other end is the application's quit
    const auto end = [&loop, &ended] {
        ended = true;
        loop.quit();
    };
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, end);
    timer.start(ms);
    if (done) {
        // The dispatcher wakes for every batch of events (received bytes among them) and is about to
        // sleep after it: either moment tests the condition.
        const auto test = [done, end] {
            if ((*done)())
                end();
        };
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &loop, test);
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, test);
        }
    }
    loop.exec(QEventLoop::AllEvents);
    if (!ended)
        terminating_ = true;  // every event loop was told to leave (or a new one returns at once)
}

void QtEventPump::setTerminating()
{
    terminating_ = true;
    // The waits in progress end now, the innermost first when control returns to them.
    for (QEventLoop* loop : loops_)
        loop->quit();
}

bool QtEventPump::terminating() const
{
    return terminating_ || QCoreApplication::closingDown();
}

}  // namespace rq
