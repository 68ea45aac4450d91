// The port's attachment rules, open/close notifications and non-nested delivery.
#include <gtest/gtest.h>

#include "platform/ComPort.h"
#include "platform/fake/FakeSerialDevice.h"

using namespace rq;

namespace {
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
    FakeSerialDevice* dev = nullptr;
    std::unique_ptr<ComPort> port;
    void SetUp() override
    {
        auto d = std::make_unique<FakeSerialDevice>();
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
        const auto n = port->read(reinterpret_cast<std::uint8_t*>(buf.data()), count);
        raw.append(buf.data(), n);
    };
    ASSERT_TRUE(port->open());
    dev->deliver("RQBL");
    EXPECT_EQ(raw, "RQBL");
}

TEST_F(PortFixture, DataArrivingInsideAHandlerIsDeliveredAfterIt)
{
    Collector r;
    std::string order;
    bool nested = false;
    r.during = [&] {
        order += "[" + r.got + "]";
        if (!nested) {
            nested = true;
            dev->deliver("2");  // a handler that pumps events while bytes arrive
            order += "(back)";
        }
    };
    port->attach(&r);
    ASSERT_TRUE(port->open());
    dev->deliver("1");
    EXPECT_EQ(order, "[1](back)[12]");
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
    ASSERT_TRUE(port->open());
    dev->pull();
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST_F(PortFixture, RenamingAnOpenPortReopensItOnTheNewName)
{
    ASSERT_TRUE(port->open());
    EXPECT_TRUE(port->setPortName("/dev/ttyUSB1"));
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(dev->openedName, "/dev/ttyUSB1");
    EXPECT_EQ(dev->openCount, 2);
}

TEST_F(PortFixture, RenamingReportsAReopeningThatFails)
{
    ASSERT_TRUE(port->open());
    dev->failOpen = true;
    EXPECT_FALSE(port->setPortName("/dev/ttyUSB1"));
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(port->portName(), "/dev/ttyUSB1");
    EXPECT_NE(port->lastError().find("Unable to open com port"), std::string::npos);

    // A closed port only takes the name: nothing was to be opened, so nothing failed.
    EXPECT_TRUE(port->setPortName("/dev/ttyUSB2"));
    EXPECT_EQ(dev->openCount, 1);
}

TEST_F(PortFixture, BaudCodeAppliesAtOnceWhileOpen)
{
    ASSERT_TRUE(port->open());
    EXPECT_EQ(dev->baudRate, 57600);
    port->setBaudCode(BaudCode115200);
    EXPECT_EQ(dev->baudRate, 115200);
}
