// The port's attachment rules, open/close notifications, non-nested delivery and its input bound.
#include <gtest/gtest.h>

#include "platform/ComPort.h"
#include "platform/fake/FakeSerialDevice.h"

using namespace rq;

namespace {
// The tests drive a ComPort over a FakeSerialDevice, through which they inject bytes, make opening
// fail or pull the device. Delivered bytes go to the attached receivers or, when there are none,
// to onRawReceive, whose handler must fetch them with read(). Collector keeps what it is given and
// then runs an optional hook inside receive(), which is how data is made to arrive while a handler
// is still running. Receivers and callbacks are set up before the delivery they are to observe.
struct Collector : PortReceiver {
    std::string got;
    std::function<void()> during;
    void receive(std::string_view block) override
    {
        got.append(block);
        if (during)
            during();
    }
};

struct PortFixture : ::testing::Test {
    // Not owned: the device belongs to the port, so this pointer is valid only as long as that
    // port lives.
    FakeSerialDevice* dev = nullptr;
    std::unique_ptr<ComPort> port;
    void SetUp() override
    {
        auto d = std::make_unique<FakeSerialDevice>();
        // The pointer has to be taken before the move below, which leaves d empty.
        dev = d.get();
        port = std::make_unique<ComPort>(std::move(d));
    }
};
}  // namespace

TEST(BaudCodes, OnlyTheFiveNamedCodesHaveARate)
{
    const std::pair<int, int> cases[] = {{7, 9600}, {9, 19200}, {10, 38400}, {12, 57600}, {13, 115200},
                                         {8, 0},    {0, 0},     {11, 0},     {14, 0},     {-1, 0}};
    for (auto [code, rate] : cases)
        EXPECT_EQ(BaudCodeToRate(code), rate) << code;
    // The two lookups differ on purpose here: code 8 has no rate in BaudCodeToRate, yet
    // PortBaudRate gives 14400 for it.
    EXPECT_EQ(PortBaudRate(8), 14400);
}

TEST_F(PortFixture, AttachedReceiversGetEveryBlockAndRawEventStaysQuiet)
{
    Collector term, splitter;
    int raw = 0;
    port->onRawReceive = [&](std::size_t) { ++raw; };
    port->attach(&term);
    port->attach(&splitter);
    ASSERT_TRUE(port->open());
    dev->deliver("#abc\r");
    EXPECT_EQ(term.got, "#abc\r");
    EXPECT_EQ(splitter.got, "#abc\r");
    EXPECT_EQ(raw, 0);

    // One receiver is still attached after this, which is enough to keep the raw event quiet.
    port->detach(&term);
    dev->deliver("x");
    EXPECT_EQ(term.got, "#abc\r");
    EXPECT_EQ(splitter.got, "#abc\rx");
    EXPECT_EQ(raw, 0);
}

TEST_F(PortFixture, WithNothingAttachedTheRawEventFiresWithTheWaitingCount)
{
    std::string raw;
    port->onRawReceive = [&](std::size_t count) {
        std::string buf(count, '\0');
        // read() returns how many bytes it copied, so only those n are appended and not the whole
        // zero-filled buffer.
        const auto n = port->read(reinterpret_cast<std::uint8_t*>(buf.data()), count);
        raw.append(buf.data(), n);
    };
    ASSERT_TRUE(port->open());
    dev->deliver("RQBL");
    EXPECT_EQ(raw, "RQBL");
}

// The device does not announce bytes that arrive while its handler runs (a message box pumping events
// inside a reply handler); they are delivered when the handler returns, without any further byte.
TEST_F(PortFixture, DataArrivingInsideAHandlerIsDeliveredAfterIt)
{
    for (const bool raw : {false, true}) {
        // The framework runs SetUp once per test; calling it again gives each pass a fresh port
        // and device with no handlers left from the pass before.
        SetUp();
        Collector r;
        std::string order;
        bool nested = false;
        r.during = [&] {
            order += "[" + r.got + "]";
            // The hook runs a second time for the "2"; without the flag it would deliver another
            // byte on each call and never finish.
            if (!nested) {
                nested = true;
                dev->deliver("2");
                order += "(back)";
            }
        };
        if (raw) {
            port->onRawReceive = [&](std::size_t count) {
                std::string buf(count, '\0');
                r.receive(std::string_view(buf.data(), port->read(reinterpret_cast<std::uint8_t*>(buf.data()), count)));
            };
        } else {
            port->attach(&r);
        }
        ASSERT_TRUE(port->open());
        dev->deliver("1");
        // "1" logs "[1]"; delivering "2" returns without calling the handler, so "(back)" comes
        // next; the second call then finds "12" collected. Nested delivery would give
        // "[1][12](back)".
        EXPECT_EQ(order, "[1](back)[12]") << (raw ? "raw event" : "attached");
        EXPECT_EQ(port->bytesWaiting(), 0u);
    }
}

TEST_F(PortFixture, ARawHandlerThatLeavesTheBytesIsNotCalledAgainAndAgain)
{
    int calls = 0;
    port->onRawReceive = [&](std::size_t) { ++calls; };
    ASSERT_TRUE(port->open());
    dev->deliver("abc");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(port->bytesWaiting(), 3u);
}

// What piles up while a handler blocks is held up to the input buffer; a delivery that finds the
// buffer 80 % full empties it instead.
TEST_F(PortFixture, HeldBytesStayWithinTheInputBufferAndANearlyFullOneIsEmptied)
{
    // 80 % of 64,536 is 51,628.8, so 51,628 is the last whole count below the mark and 51,629 the
    // first above it.
    const struct {
        std::size_t arriving;
        std::size_t delivered;  // after the blocked handler returns
    } cases[] = {
        {51628, 51628},               // below 80 % of 64,536
        {51629, 0},                   // 80 %
        {20u * 1024u * 1024u, 0},     // a flood: held at 64,536, then emptied
    };
    for (const auto& c : cases) {
        SetUp();
        Collector r;
        std::size_t mostHeld = 0;
        bool blocked = false;
        r.during = [&] {
            // The flag stays set, so the calls for the held bytes and for the closing "#ok" only
            // collect and do not start another flood.
            if (blocked)
                return;
            blocked = true;
            const std::string chunk(4096, 'x');
            for (std::size_t sent = 0; sent < c.arriving; sent += chunk.size()) {
                // The last chunk is cut to fit: 51,628 is twelve chunks of 4,096 and a rest of
                // 2,476, so the total hits the limit to the byte.
                dev->deliver(std::string_view(chunk).substr(0, std::min(chunk.size(), c.arriving - sent)));
                // Sampled inside the blocked handler, because nothing is waiting any more once it
                // has returned.
                mostHeld = std::max(mostHeld, port->bytesWaiting());
            }
        };
        port->attach(&r);
        ASSERT_TRUE(port->open());
        dev->deliver("!");
        EXPECT_EQ(mostHeld, std::min(c.arriving, SerialInputBufferSize)) << c.arriving;
        // The extra 1 is the "!" that started the handler.
        EXPECT_EQ(r.got.size(), 1 + c.delivered) << c.arriving;
        EXPECT_EQ(port->bytesWaiting(), 0u) << c.arriving;

        // The port goes on receiving.
        dev->deliver("#ok\r");
        EXPECT_EQ(r.got.substr(r.got.size() - 4), "#ok\r") << c.arriving;
    }
}

TEST_F(PortFixture, OpenFailureNamesTheErrorAndLeavesThePortClosed)
{
    dev->failOpen = true;
    EXPECT_FALSE(port->open());
    EXPECT_FALSE(port->isOpen());
    EXPECT_NE(port->lastError().find("Unable to open com port"), std::string::npos);
    EXPECT_THROW(port->openOrThrow(), ComPortError);
}

TEST_F(PortFixture, OpenStateChangesAreReportedAndAPulledDeviceCloses)
{
    std::vector<bool> states;
    port->onOpenChanged.push_back([&](bool o) { states.push_back(o); });
    std::vector<bool> openWhenLost;
    // Recording isOpen() from inside the callback is what proves the order: close first, report
    // the loss second.
    port->onLost = [&] { openWhenLost.push_back(port->isOpen()); };
    ASSERT_TRUE(port->open());
    dev->pull();
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_EQ(openWhenLost, std::vector<bool>{false});  // told after the port closed

    // A port closed by the program is not lost.
    ASSERT_TRUE(port->open());
    port->close();
    dev->pull();
    EXPECT_EQ(openWhenLost.size(), 1u);
}

TEST_F(PortFixture, RenamingAnOpenPortReopensItOnTheNewName)
{
    ASSERT_TRUE(port->open());
    EXPECT_TRUE(port->setPortName("/dev/ttyUSB1"));
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(dev->openedName, "/dev/ttyUSB1");
    // One opening by open() and one by the renaming.
    EXPECT_EQ(dev->openCount, 2);
}

TEST_F(PortFixture, RenamingReportsAReopeningThatFails)
{
    ASSERT_TRUE(port->open());
    dev->failOpen = true;
    EXPECT_FALSE(port->setPortName("/dev/ttyUSB1"));
    EXPECT_FALSE(port->isOpen());
    // The new name is kept even though opening it failed.
    EXPECT_EQ(port->portName(), "/dev/ttyUSB1");
    EXPECT_NE(port->lastError().find("Unable to open com port"), std::string::npos);

    // A closed port only takes the name: nothing was to be opened, so nothing failed.
    EXPECT_TRUE(port->setPortName("/dev/ttyUSB2"));
    // Still the one successful opening: the fake did not count the failed attempt, and renaming
    // the closed port made none.
    EXPECT_EQ(dev->openCount, 1);
}

TEST_F(PortFixture, BaudCodeAppliesAtOnceWhileOpen)
{
    ASSERT_TRUE(port->open());
    EXPECT_EQ(dev->baudRate, 57600);
    port->setBaudCode(BaudCode115200);
    EXPECT_EQ(dev->baudRate, 115200);
}
