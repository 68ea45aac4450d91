// The Qt event pump's waits on a real serial port (a pseudo-terminal): a wait for received bytes ends
// when they arrive, one whose condition never holds lasts its time, and the application's quit ends
// every wait.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <string>

#include "platform/ComPort.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/QtSerialDevice.h"
#include "support/PtyPair.h"

using namespace rq;

namespace {

constexpr int LongWaitMs = 10000;  // a limit no case below may run out

TEST(QtEventPumpWait, ReceivedBytesEndTheWait)
{
    test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ComPort port(std::make_unique<QtSerialDevice>());
    port.setPortName(pty.slavePath());
    ASSERT_TRUE(port.open());
    std::string got;
    port.onRawReceive = [&](std::size_t count) {
        std::string chunk(count, '\0');
        chunk.resize(port.read(reinterpret_cast<std::uint8_t*>(chunk.data()), count));
        got += chunk;
    };
    QtEventPump pump;
    QTimer::singleShot(30, [&] { pty.send("\r"); });
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(pump.waitUntil(LongWaitMs, [&] { return got.size() >= 1; }));
    EXPECT_LT(t.elapsed(), LongWaitMs / 2);  // ended by the byte, not by the limit
    EXPECT_EQ(got, "\r");
    EXPECT_FALSE(pump.terminating());
}

TEST(QtEventPumpWait, ConditionThatNeverHoldsLastsTheWholeWait)
{
    QtEventPump pump;
    bool ticked = false;
    QTimer::singleShot(10, [&] { ticked = true; });  // events are handled meanwhile
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(pump.waitUntil(60, [] { return false; }));
    EXPECT_GE(t.elapsed(), 60);
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(pump.waitUntil(60, [] { return true; }));  // already true: no wait at all
    EXPECT_FALSE(pump.terminating());
}

TEST(QtEventPumpWait, QuittingEndsTheWaitAndEveryLaterOne)
{
    QtEventPump pump;
    QTimer::singleShot(30, [] { QCoreApplication::exit(0); });
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(pump.waitUntil(LongWaitMs, [] { return false; }));
    EXPECT_TRUE(pump.terminating());
    pump.delay(LongWaitMs);
    EXPECT_FALSE(pump.waitUntil(LongWaitMs, [] { return false; }));
    EXPECT_LT(t.elapsed(), LongWaitMs / 2);

    // Leave the application able to run event loops again for the tests after this one.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

}  // namespace
