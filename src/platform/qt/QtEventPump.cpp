/*
 * Handles Qt events on request and waits in a nested loop that a timer ends, so other handlers run
 * during a delay.
 */
#include "platform/qt/QtEventPump.h"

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
    // Without a wait, pending events are still handled once.
    if (ms <= 0) {
        processMessages();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::AllEvents);
}

bool QtEventPump::terminating() const
{
    return terminating_ || QCoreApplication::closingDown();
}

}  // namespace rq
