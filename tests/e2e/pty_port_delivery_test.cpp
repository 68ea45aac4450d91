// The port on the real serial port code and a pseudo-terminal: bytes that arrive while a receiver sits
// in a nested event loop (as inside a message box) are delivered when it returns, and a flood meanwhile
// is held only up to the input buffer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <functional>
#include <string>

#include "platform/ComPort.h"
#include "platform/qt/QtSerialDevice.h"
#include "support/AppHarness.h"
#include "support/PtyPair.h"

using namespace rq;
using rq::test::AppHarness;
using rq::test::PtyPair;

namespace {

// Runs `blocked` inside its first block, like a reply handler showing a modal box.
struct BlockingReceiver : PortReceiver {
    std::string got;
    std::function<void()> blocked;
    bool ran = false;
    void receive(std::string_view block) override
    {
        got.append(block);
        if (!ran && blocked) {
            ran = true;
            blocked();
        }
    }
};

struct PtyPort : ::testing::Test {
    PtyPair pty;
    ComPort port{std::make_unique<QtSerialDevice>()};
    BlockingReceiver r;

    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        port.setPortName(pty.slavePath());
        ASSERT_TRUE(port.open()) << port.lastError();
        pty.releaseSlave();
        port.attach(&r);
    }
    void TearDown() override { port.detach(&r); }
};

}  // namespace

TEST_F(PtyPort, BytesArrivingInsideANestedLoopAreDeliveredAfterItWithoutAnotherByte)
{
    bool arrivedWhileBlocked = false;
    r.blocked = [&] {
        pty.send("#a0late\r");
        arrivedWhileBlocked = AppHarness::waitFor([&] { return port.bytesWaiting() >= 8; });
    };
    pty.send("first");
    ASSERT_TRUE(AppHarness::waitFor([&] { return r.ran; }));
    EXPECT_TRUE(arrivedWhileBlocked);
    // Nothing more is sent: the held line must come out by itself.
    ASSERT_TRUE(AppHarness::waitFor([&] { return r.got.size() >= 13; })) << r.got;
    EXPECT_EQ(r.got, "first#a0late\r");
}

TEST_F(PtyPort, AFloodWhileBlockedIsHeldOnlyUpToTheInputBufferThenEmptied)
{
    std::size_t written = 0, mostHeld = 0;
    bool filled = false;
    r.blocked = [&] {
        const std::string chunk(4096, 'x');
        // Write until the pseudo-terminal takes no more (the program has stopped reading at its bound),
        // or far more than any bound held.
        filled = AppHarness::waitFor(
            [&] {
                const std::size_t n = pty.sendSome(chunk);
                written += n;
                QCoreApplication::processEvents();
                mostHeld = std::max(mostHeld, port.bytesWaiting());
                return (n == 0 && port.bytesWaiting() == SerialInputBufferSize) ||
                       written > 16 * SerialInputBufferSize;
            },
            20000);
    };
    pty.send("!");
    ASSERT_TRUE(AppHarness::waitFor([&] { return r.ran; }));
    ASSERT_TRUE(filled) << written << " written, " << mostHeld << " held";
    EXPECT_GT(written, SerialInputBufferSize);
    EXPECT_EQ(mostHeld, SerialInputBufferSize);
    // Back from the handler the full buffer was emptied, and the port still receives.
    EXPECT_EQ(port.bytesWaiting(), 0u);
    pty.send("#ok\r");
    ASSERT_TRUE(AppHarness::waitFor([&] { return r.got.find("#ok\r") != std::string::npos; }));
    EXPECT_EQ(r.got, "!#ok\r");
}
