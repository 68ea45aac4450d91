// The simulated flight controller against the program's frame writer, port, splitter and reader,
// on the virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devsim/VirtualBoard.h"
#include "main/BootConnection.h"
#include "main/FrameReader.h"
#include "main/FrameWriter.h"
#include "platform/ComPort.h"
#include "platform/PacketSplitter.h"
#include "platform/fake/FakeSerialDevice.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/fake/VirtualClock.h"

using namespace rq;
using rq::devsim::FlightControllerSim;
using rq::devsim::VirtualBoard;

namespace {

// Each request takes the program's real path: send() hands it to FrameWriter, which writes through
// ComPort to the fake device that VirtualBoard is built on. The answer returns through the same
// port to two receivers, the terminal with the raw text and the splitter, whose packets
// FrameReader decodes into replies. Replies pile up over a test, so the expected letters grow from
// step to step unless the list is cleared. Time is virtual, and a delayed answer comes only once
// the clock is advanced.
struct Reply {
    char letter;
    std::uint8_t index;
    std::vector<std::uint8_t> payload;  // the bytes the frame decoded
};

struct Terminal : PortReceiver {
    std::string got;
    void receive(std::string_view block) override { got.append(block); }
};

struct SimLink : ::testing::Test {
    FakeSerialDevice* dev = nullptr;
    std::unique_ptr<ComPort> port;
    VirtualClock clock;
    ScriptedDialogs dialogs;
    BootConnectionState boot;
    std::unique_ptr<FrameWriter> writer;
    Terminal terminal;
    PacketSplitter splitter;
    FrameReader reader;
    std::unique_ptr<VirtualBoard> sim;
    std::vector<Reply> replies;
    // Counts the reader's OnLinkAlive calls, which some reply letters cause and others do not.
    int alive = 0;

    void SetUp() override
    {
        auto d = std::make_unique<FakeSerialDevice>();
        dev = d.get();
        port = std::make_unique<ComPort>(std::move(d));
        writer = std::make_unique<FrameWriter>(*port, clock, dialogs, boot);
        sim = std::make_unique<VirtualBoard>(*dev, clock);
        // 'K' is missing from these letters, so a 'K' frame leaves no entry in replies.
        for (const char l : std::string("DA01234GQVLMNOPI"))
            reader.SetHandler(l, [this, l](std::uint8_t index, std::span<const std::uint8_t> p) {
                replies.push_back({l, index, std::vector<std::uint8_t>(p.begin(), p.end())});
            });
        reader.OnLinkAlive = [this] { ++alive; };
        splitter.onPacket = [this](std::string_view text) { reader.ComDataPacket1Packet(text); };
        port->attach(&terminal);
        port->attach(&splitter);
        ASSERT_TRUE(port->open());
    }
    // The board was built on the device that the port owns, so it goes before the port does.
    void TearDown() override { sim.reset(); }

    FlightControllerSim& fc() { return sim->fc(); }

    void send(char command, std::vector<std::uint8_t> data, std::uint8_t address = 0)
    {
        // Taken before the padding, so the writer is told the true length.
        const auto length = static_cast<unsigned>(data.size());
        // Rounds up to whole groups of three, so that the encoder can read a full last group: 1
        // byte becomes 3, 11 become 12, 83 become 84, and none stays none.
        data.resize((data.size() + 2) / 3 * 3);
        writer->SendFrame(static_cast<std::uint8_t>(command), address, length, data.data());
    }
    std::string letters() const
    {
        std::string s;
        for (const auto& r : replies)
            s += r.letter;
        return s;
    }
};

std::int16_t Le16(const std::vector<std::uint8_t>& p, std::size_t at)
{
    // Low byte first, then read as signed: F6 FF is 0xFFF6, or -10. The caller must make sure that
    // at + 1 lies inside p.
    return static_cast<std::int16_t>(p[at] | (p[at + 1] << 8));
}

}  // namespace

TEST_F(SimLink, SyncAndVersionAnswersArriveWhileTheWriterProcessesEvents)
{
    send('g', {0});
    EXPECT_EQ(letters(), "G");  // within SendFrame's own event processing
    fc().config.version = {1, 5, 3, 1};
    send('v', {});
    ASSERT_EQ(letters(), "GV");
    // Only the first four bytes are compared, as the decoded payload may be longer than the
    // version.
    EXPECT_EQ(std::vector<std::uint8_t>(replies[1].payload.begin(), replies[1].payload.begin() + 4),
              (std::vector<std::uint8_t>{1, 5, 3, 1}));
    EXPECT_EQ(alive, 0);  // 'G' and 'V' do not keep the link alive
}

TEST_F(SimLink, ChannelNamesCarryTheirIndexInTheAddressPosition)
{
    for (std::uint8_t i = 0; i < 33; ++i)
        send('a', {i});
    ASSERT_EQ(replies.size(), 32u);  // index 32 gets no answer
    for (std::uint8_t i = 0; i < 32; ++i) {
        EXPECT_EQ(replies[i].index, i);
        // Built from a bare pointer, so the name ends at the first zero byte in the payload.
        const std::string name(reinterpret_cast<const char*>(replies[i].payload.data()));
        EXPECT_EQ(name, fc().channelNames[i]);
    }
}

TEST_F(SimLink, DebugDataMovesAndEchoesTheControlBytes)
{
    // Byte 0 holds the switches, and bytes 3 to 10 come back as the analog values 24 to 31. 0xF6
    // is 246 unsigned and -10 signed; 0x80 is -128 signed.
    const std::vector<std::uint8_t> control{0x81, 0, 0, 0xF6, 10, 0x80, 200, 1, 2, 3, 4};
    send('c', control);
    send('c', control);
    ASSERT_EQ(letters(), "DD");
    EXPECT_EQ(alive, 2);
    const auto& first = replies[0].payload;
    EXPECT_EQ(first[1], 0x81);                   // digital byte: the switches
    // Analog value k starts at 2 + 2 * k, after the two leading bytes: value 24 is at byte 50, and
    // value 31 at bytes 64 and 65, the end of the record.
    EXPECT_EQ(Le16(first, 2 + 2 * 24), -10);     // An0 signed
    EXPECT_EQ(Le16(first, 2 + 2 * 26), -128);    // An2 signed
    EXPECT_EQ(Le16(first, 2 + 2 * 27), 200);     // An3 unsigned
    EXPECT_EQ(Le16(first, 2 + 2 * 31), 4);
    EXPECT_EQ(Le16(first, 2), FlightControllerSim::MovingValue(0, 0));
    EXPECT_NE(Le16(first, 2), Le16(replies[1].payload, 2));  // values move between samples
    EXPECT_EQ(first.size(), 66u);                             // 22 whole groups
}

TEST_F(SimLink, DisplayRequestAnswersFourLinesAndReceiverChannelsWhileTheParameterWindowIsOpen)
{
    send('h', {0, 5, 0x01});
    ASSERT_EQ(letters(), "0123");
    EXPECT_EQ(alive, 4);
    const auto lines = fc().DisplayLines();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(replies[i].index, i);
        EXPECT_EQ(std::string(replies[i].payload.begin(), replies[i].payload.begin() + 20), lines[i]);
    }
    EXPECT_NE(lines[2].find("links"), std::string::npos);  // the key bit reached the board

    replies.clear();
    // Fixed values make the channel reply predictable.
    fc().fixedRxChannels = std::array<std::int16_t, 8>{100, -100, 0, 1, 2, 3, 4, 5};
    send('h', {0, 255, 0});
    ASSERT_EQ(letters(), "01234");
    // The channels start at byte 2, low byte first: 100 is 64 00, and -100 is 0xFF9C, sent as 9C
    // FF.
    const auto& rx = replies[4].payload;
    EXPECT_EQ((std::vector<std::uint8_t>(rx.begin() + 2, rx.begin() + 6)),
              (std::vector<std::uint8_t>{0x64, 0x00, 0x9C, 0xFF}));
}

TEST_F(SimLink, ParameterSetsAreReadWrittenAndTheCurrentOneAnswers255)
{
    send('q', {3});
    // The reply letter names the set, counting from 'K' for set 0: 'M' is 2, 'N' is 3, 'O' is 4.
    ASSERT_EQ(letters(), "N");
    EXPECT_EQ(replies[0].index, 3);
    EXPECT_TRUE(std::equal(fc().paramSets[3].begin(), fc().paramSets[3].end(), replies[0].payload.begin()));

    fc().currentSet = 4;
    send('q', {255});
    ASSERT_EQ(letters(), "NO");
    // A request for 255 is answered with the real number of the current set, not with 255.
    EXPECT_EQ(replies[1].index, 4);

    std::vector<std::uint8_t> record(83);
    // Falling values from 200 to 118 make each byte distinct, so a shifted or cut record cannot
    // compare equal.
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<std::uint8_t>(200 - i);
    send('m', record);  // no answer to a write
    EXPECT_EQ(letters(), "NO");
    // Reading set 2 back shows where the letter 'm' stored the record.
    send('q', {2});
    ASSERT_EQ(letters(), "NOM");
    EXPECT_TRUE(std::equal(record.begin(), record.end(), replies[2].payload.begin()));

    send('q', {0});  // the default set comes as 'K', which the reader ignores
    send('q', {6});
    EXPECT_EQ(letters(), "NOM");
}

TEST_F(SimLink, ScriptedFaults)
{
    fc().faults.silent = true;
    send('g', {0});
    EXPECT_EQ(letters(), "");
    fc().faults.silent = false;

    // Each letter in this string is a request that goes unanswered, while others, such as 'v',
    // still work.
    fc().faults.ignoredRequests = "g";
    send('g', {0});
    send('v', {});
    EXPECT_EQ(letters(), "V");
    fc().faults.ignoredRequests.clear();

    // A count that is used up by the replies: the first 'G' is spoilt and dropped by the reader,
    // the second arrives, so two requests add one letter.
    fc().faults.corruptChecksums = 1;
    send('g', {0});
    send('g', {0});
    EXPECT_EQ(letters(), "VG");

    fc().faults.stretchedReplies = 1;  // 201 characters: refused
    send('v', {});
    fc().faults.stretchedReplies = 1;
    fc().faults.stretchLength = 200;  // the longest accepted
    send('v', {});
    EXPECT_EQ(letters(), "VGV");
    std::vector<std::size_t> lengths;  // text lengths of the 'V' frames sent
    PacketSplitter cut;
    cut.onPacket = [&](std::string_view t) {
        // The first character is the address and the second the letter, so this picks out the 'V'
        // frames and skips the 'G' ones.
        if (t.size() > 1 && t[1] == 'V')
            lengths.push_back(t.size());
    };
    // Cutting the raw stream again also shows the frame that the reader refused: 12 characters
    // unstretched, then 201, then 200.
    cut.receive(sim->sentToPc);
    EXPECT_EQ(lengths, (std::vector<std::size_t>{12, 201, 200}));
}

TEST_F(SimLink, DelayedRepliesComeWhenTheClockGetsThere)
{
    fc().config.replyDelayMs = 300;
    send('g', {0});
    clock.advance(299);
    // At 299 ms nothing may have come; the one further millisecond completes the delay of 300.
    EXPECT_EQ(letters(), "");
    clock.advance(1);
    EXPECT_EQ(letters(), "G");
}

TEST_F(SimLink, FreeTextReachesOnlyTheTerminal)
{
    fc().config.freeTextIntervalMs = 1000;
    fc().start();
    // Long enough for three intervals of 1,000 ms, so both texts have had their turn.
    clock.advance(3500);
    EXPECT_NE(terminal.got.find("Gyro-Brain: Akku 11.8V\r\n"), std::string::npos);
    EXPECT_NE(terminal.got.find("Gyro-Brain: Empfang OK\r\n"), std::string::npos);
    EXPECT_TRUE(replies.empty());
}

TEST_F(SimLink, OnlyRequestsToItsAddressAreAnswered)
{
    fc().config.address = 3;
    std::vector<int> seen;
    fc().onRequest = [&](const devsim::SimRequest& r) { seen.push_back(r.address()); };
    send('g', {0}, 0);
    send('g', {0}, 3);
    EXPECT_EQ(seen, (std::vector<int>{0, 3}));
    ASSERT_EQ(letters(), "G");
    // The answer carries the board's own address as a letter, 'a' + 3 = 'd'.
    EXPECT_NE(sim->sentToPc.find("#dG"), std::string::npos);
}

TEST_F(SimLink, ResetFrameHandsTheBoardToItsBootloader)
{
    struct StubBootloader : devsim::SimRole {
        std::string got;
        int starts = 0;
        void Receive(std::string_view bytes) override { got.append(bytes); }
        void start() override { ++starts; }
    };
    auto stub = std::make_unique<StubBootloader>();
    // Kept for the checks, since the board takes over the stub itself.
    StubBootloader* bl = stub.get();
    sim->board().setBootloader(std::move(stub));

    send('R', {});
    EXPECT_TRUE(sim->board().inBootloader());
    EXPECT_EQ(bl->starts, 1);
    EXPECT_FALSE(fc().running());
    const std::uint8_t esc = 0x1B;
    // Written straight to the port, because a bootloader byte is not wrapped in a frame.
    port->write(&esc, 1);
    clock.advance(1);
    EXPECT_EQ(bl->got, "\x1B");
    send('g', {0});
    EXPECT_EQ(letters(), "");  // the firmware does not run

    sim->board().enterFirmware();
    send('g', {0});
    EXPECT_EQ(letters(), "G");
}

TEST_F(SimLink, AClosedPortLosesTheBoardsBytes)
{
    fc().config.replyDelayMs = 10;
    send('g', {0});
    port->close();
    // The answer falls due at 10 ms, while the port is closed. The second advance, after
    // reopening, shows that it was lost and not merely held back.
    clock.advance(20);
    ASSERT_TRUE(port->open());
    clock.advance(20);
    EXPECT_EQ(letters(), "");
}
