// Frame writer: one write per request, the closed-port rule, the write-failure path, events after.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main/BootConnection.h"
#include "main/FrameWriter.h"
#include "main/PortWrite.h"
#include "platform/ComPort.h"
#include "platform/fake/FakeSerialDevice.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/fake/VirtualClock.h"

using namespace rq;

namespace {

// Bench for the path from writer through port to device. The device hook copies what was written,
// the clock holds the events that the writer lets run, the dialogs collect message boxes, and boot
// holds the raw receive buffer that a send may empty. SetUp leaves the port closed, so a test that
// wants bytes on the device must open it first.
struct WriterFixture : ::testing::Test {
    // Points into the device owned by the port; tests use it to make writes fail.
    FakeSerialDevice* dev = nullptr;
    std::unique_ptr<ComPort> port;
    VirtualClock clock;
    ScriptedDialogs dialogs;
    BootConnectionState boot;
    // Declared after the port, clock, dialogs and boot state it is built from, so it is destroyed
    // before them.
    std::unique_ptr<FrameWriter> writer;
    std::vector<std::string> writes;  // one entry per device write

    void SetUp() override
    {
        auto d = std::make_unique<FakeSerialDevice>();
        dev = d.get();
        dev->onWrite = [this](std::string_view bytes) { writes.emplace_back(bytes); };
        port = std::make_unique<ComPort>(std::move(d));
        writer = std::make_unique<FrameWriter>(*port, clock, dialogs, boot);
        // Four bytes wait in the raw buffer before each test, so that emptying it and leaving it
        // alone give different results.
        const std::uint8_t tag[] = {'R', 'Q', 'B', 'L'};
        boot.AppendRx(tag, sizeof tag);
    }

    // Counts how often pending events ran, and what had happened by then.
    int eventRuns = 0;
    std::size_t boxesWhenEventsRan = 0;
    // Call this before the send under test. The event is due at once but runs only when the writer
    // lets the clock process events, and the box count it stores then tells whether the box came
    // first.
    void expectEvents()
    {
        clock.schedule(0, [this] {
            ++eventRuns;
            boxesWhenEventsRan = dialogs.boxes.size();
        });
    }
};

}  // namespace

TEST_F(WriterFixture, OpenPortGetsTheWholeFrameInOneWriteAndTheRawBufferIsEmptied)
{
    ASSERT_TRUE(port->open());
    const std::uint8_t data[3] = {0x01, 0x00, 0x00};
    expectEvents();
    writer->SendFrame('g', 1, 1, data);
    ASSERT_EQ(writes.size(), 1u);
    // Address 1 becomes 'b'. The bytes 01 00 00 split into the six-bit values 0, 16, 0, 0, and
    // adding 61 gives "=M==". The characters so far sum to 496 = 7 * 64 + 48, so the checksum is
    // 'D' (61 + 7) and 'm' (61 + 48), followed by CR.
    EXPECT_EQ(writes[0], std::string("\x23\x62\x67\x3D\x4D\x3D\x3D\x44\x6D\x0D"));
    EXPECT_EQ(std::string(writer->FrameTxBuffer.begin(), writer->FrameTxBuffer.begin() + 10), writes[0]);
    EXPECT_EQ(boot.BootRxCount, 0u);
    EXPECT_EQ(boot.BootRxBuffer[0], 0);
    EXPECT_EQ(eventRuns, 1);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(WriterFixture, ClosedPortSendsNothingShowsNothingAndKeepsTheRawBuffer)
{
    const std::uint8_t data[3] = {0, 0, 0};
    expectEvents();
    writer->SendFrame('g', 0, 1, data);
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(boot.BootRxCount, 4u);
    // Reading the buffer as a C string relies on the zero kept behind the four bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(boot.BootRxBuffer.data())), "RQBL");
    EXPECT_EQ(eventRuns, 1);  // events are processed all the same
}

TEST_F(WriterFixture, FailedWriteClosesThePortShowsTheBoxThenProcessesEvents)
{
    ASSERT_TRUE(port->open());
    dev->failWrite = true;
    std::vector<bool> lamp;
    // Registered after the port was opened, so the list holds only the change to closed.
    port->onOpenChanged.push_back([&](bool open) { lamp.push_back(open); });
    expectEvents();
    writer->SendFrame('v', 0, 0, nullptr);
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(lamp, std::vector<bool>{false});
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "ERROR");
    EXPECT_EQ(dialogs.boxes[0].text, "Write Error - Comport disabled !");
    EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(eventRuns, 1);
    EXPECT_EQ(boxesWhenEventsRan, 1u);

    // The next frame meets a closed port: nothing more is shown.
    writer->SendFrame('v', 0, 0, nullptr);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(WriterFixture, AFrameSentFromInsideTheEventsGoesOutAfterTheFirst)
{
    ASSERT_TRUE(port->open());
    // The event runs inside the first SendFrame, once its write is done, so the inner call can
    // reuse the transmit buffer without mixing the two frames.
    clock.schedule(0, [this] { writer->SendFrame('v', 0, 0, nullptr); });
    writer->SendFrame('R', 0, 0, nullptr);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], std::string("\x23\x61\x52\x40\x53\x0D"));
    EXPECT_EQ(writes[1], std::string("\x23\x61\x76\x40\x77\x0D"));
}

TEST_F(WriterFixture, APayloadBeyondTheBufferIsRefusedWithoutWriting)
{
    ASSERT_TRUE(port->open());
    // 6148 bytes round up to 2050 groups, or 6150 bytes, so even a read of the whole last group
    // would stay inside this vector.
    std::vector<std::uint8_t> data(6150, 0x11);
    expectEvents();
    writer->SendFrame('p', 0, 6148, data.data());
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(eventRuns, 1);
    // 6147 bytes are 2049 groups and 8196 characters; '#', address, letter, two checksum
    // characters and CR bring that to 8202, which fills the buffer exactly. One byte more needs
    // another group of four.
    writer->SendFrame('p', 0, 6147, data.data());
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].size(), FrameTxBufferSize);
}

TEST_F(WriterFixture, SharedWritePathForOtherSenders)
{
    const std::uint8_t b = 0x1B;
    EXPECT_FALSE(WriteToPort(*port, dialogs, &b, 1));  // closed: nothing, no box
    EXPECT_TRUE(dialogs.boxes.empty());
    ASSERT_TRUE(port->open());
    EXPECT_TRUE(WriteToPort(*port, dialogs, &b, 1));
    dev->failWrite = true;
    EXPECT_FALSE(WriteToPort(*port, dialogs, &b, 1));
    EXPECT_FALSE(port->isOpen());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Write Error - Comport disabled !");
}

TEST(BootConnectionState, RawBufferKeepsAtMost2000BytesAndAZeroBehind)
{
    BootConnectionState s;
    std::vector<std::uint8_t> chunk(1500, 'x');
    s.AppendRx(chunk.data(), chunk.size());
    EXPECT_EQ(s.BootRxCount, 1500u);
    EXPECT_EQ(s.BootRxBuffer[1500], 0);
    // Only 500 of these 1500 bytes still fit; the rest is dropped and the zero moves to index
    // 2000.
    s.AppendRx(chunk.data(), chunk.size());
    EXPECT_EQ(s.BootRxCount, 2000u);
    EXPECT_EQ(s.BootRxBuffer[1999], 'x');
    EXPECT_EQ(s.BootRxBuffer[2000], 0);
    s.ClearRx();
    EXPECT_EQ(s.BootRxCount, 0u);
    EXPECT_EQ(s.BootRxBuffer[0], 0);
    EXPECT_EQ(s.BootRxBuffer[1], 'x');  // only the first byte is cleared
    EXPECT_EQ(s.SavedBaudRate, 12);
    EXPECT_EQ(s.DetectedController, ctNone);
}
