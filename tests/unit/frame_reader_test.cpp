// Frame reader: the ReplyTable rows, the reader's own steps, and the port -> splitter -> reader path.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main/FrameReader.h"
#include "platform/ComPort.h"
#include "platform/PacketSplitter.h"
#include "platform/fake/FakeSerialDevice.h"
#include "support/FrameTestText.h"

using namespace rq;
using rqtest::ReplyFrame;
using rqtest::ReplyText;

namespace {

// The letters a default Recorder plugs a handler into. SetHandler's result isn't checked there, so
// a letter without a row in this string would go unnoticed until an expected call is missing.
const std::string RowLetters = "DA01234GQVLMNOPI";

// Records every call in order: "D:0" for a handler, "alive" for the link hook.
struct Recorder {
    FrameReader reader;
    std::vector<std::string> calls;
    std::vector<std::uint8_t> firstBytes;  // payload[0] at each handler call
    std::vector<std::size_t> lengths;      // payload size at each handler call

    explicit Recorder(const std::string& letters = RowLetters)
    {
        for (const char l : letters)
            reader.SetHandler(l, [this, l](std::uint8_t index, std::span<const std::uint8_t> payload) {
                calls.push_back(std::string(1, l) + ":" + std::to_string(index));
                firstBytes.push_back(payload.empty() ? 0 : payload[0]);
                lengths.push_back(payload.size());
            });
        reader.OnLinkAlive = [this] { calls.push_back("alive"); };
    }
};

}  // namespace

TEST(FrameReader, EachRowRunsItsStepsInOrder)
{
    // The index comes from the row, not always from the address. For 'A' the expected values fit
    // the address character minus '0', held in one byte: '5' gives 53 - 48 = 5, 'O' gives 79 - 48
    // = 31, and '+' gives 43 - 48 = -5, which wraps to 251. For 'N' the index is 3 although the
    // address is 'b'. Row 'I' differs in order too: its link hook runs before the handler.
    const struct {
        char address;
        char letter;
        std::vector<std::string> calls;
    } cases[] = {
        {'a', 'D', {"D:0", "alive"}},   {'5', 'A', {"A:5"}},           {'O', 'A', {"A:31"}},
        {'+', 'A', {"A:251"}},          {'a', '0', {"0:0", "alive"}},  {'a', '3', {"3:3", "alive"}},
        {'a', '4', {"4:0", "alive"}},   {'a', 'G', {"G:0"}},           {'a', 'V', {"V:0"}},
        {'a', 'Q', {"Q:0"}},            {'a', 'L', {"L:1"}},           {'b', 'N', {"N:3"}},
        {'a', 'P', {"P:5"}},            {'a', 'I', {"alive", "I:0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((std::string{c.address, c.letter}));
        Recorder r;
        r.reader.ComDataPacket1Packet(ReplyText(c.address, c.letter, {0x42}));
        EXPECT_EQ(r.calls, c.calls);
        EXPECT_EQ(r.reader.FramePayload[0], 0x42);
    }
}

TEST(FrameReader, LettersWithoutARowAndBadFramesChangeNothing)
{
    std::string t201 = ReplyText('a', 'D', std::vector<std::uint8_t>(147, 1));
    t201 = rqtest::WithChecksum(t201.substr(0, t201.size() - 2) + "=");
    ASSERT_EQ(t201.size(), 201u);
    std::string wrong = ReplyText('a', 'D', {1, 2, 3});
    wrong.back() = wrong.back() == '|' ? '=' : static_cast<char>(wrong.back() + 1);

    const std::string texts[] = {
        ReplyText('a', 'Z', {1, 2, 3}), ReplyText('a', 'g', {1, 2, 3}), ReplyText('a', 'K', {1, 2, 3}),
        t201, wrong, "", "a",
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t);
        Recorder r;
        r.reader.FramePayload.fill(0xEE);
        r.reader.ComDataPacket1Packet(t);
        EXPECT_TRUE(r.calls.empty());
        for (const auto b : r.reader.FramePayload)
            ASSERT_EQ(b, 0xEE);
    }
    EXPECT_FALSE(FrameReader().SetHandler('Z', [](std::uint8_t, std::span<const std::uint8_t>) {}));
}

TEST(FrameReader, PayloadIsNeverClearedAndLongestFrameIsRead)
{
    Recorder r;
    r.reader.FramePayload.fill(0xEE);
    // The values run from 1 to 147, so each position has its own value and none equals the 0xEE
    // fill.
    std::vector<std::uint8_t> longest(147);
    for (std::size_t i = 0; i < longest.size(); ++i)
        longest[i] = static_cast<std::uint8_t>(i + 1);
    const std::string t200 = ReplyText('a', 'D', longest);
    ASSERT_EQ(t200.size(), 200u);
    r.reader.ComDataPacket1Packet(t200);
    EXPECT_TRUE(std::equal(longest.begin(), longest.end(), r.reader.FramePayload.begin()));
    // Index 147 is the first byte behind the longest payload and must keep the fill.
    EXPECT_EQ(r.reader.FramePayload[147], 0xEE);

    // A shorter frame overwrites only its own groups.
    r.reader.ComDataPacket1Packet(ReplyText('a', 'V', {9, 9, 9, 9}));
    // Four bytes take two groups of three, so indexes 0 to 5 are written: four nines and two
    // zeros. Index 6 still holds 7 from the longest frame, which is why a handler can't take bytes
    // behind its own frame for zero.
    EXPECT_EQ(r.reader.FramePayload[0], 9);
    EXPECT_EQ(r.reader.FramePayload[5], 0);  // zeros that complete the second group
    EXPECT_EQ(r.reader.FramePayload[6], 7);
    EXPECT_EQ(r.reader.FramePayload[147], 0xEE);
}

TEST(FrameReader, AHandlerSeesOnlyTheBytesOfItsOwnFrame)
{
    // After the longest frame every later handler would find its bytes behind its own.
    const struct {
        char letter;
        std::vector<std::uint8_t> sent;
        std::vector<std::uint8_t> seen;  // whole groups, completed with the sender's zeros
    } cases[] = {
        {'V', {}, {}},
        {'I', {2}, {2, 0, 0}},
        {'V', {1, 74, 8, 1}, {1, 74, 8, 1, 0, 0}},
        {'M', std::vector<std::uint8_t>(30, 9), std::vector<std::uint8_t>(30, 9)},
        {'0', {'O', 'K', '!'}, {'O', 'K', '!'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        FrameReader reader;
        std::vector<std::uint8_t> seen{0xAA};
        reader.SetHandler(c.letter, [&](std::uint8_t, std::span<const std::uint8_t> payload) {
            seen.assign(payload.begin(), payload.end());
        });
        reader.ComDataPacket1Packet(ReplyText('a', 'Q', std::vector<std::uint8_t>(147, 0xEE)));
        reader.ComDataPacket1Packet(ReplyText('a', c.letter, c.sent));
        EXPECT_EQ(seen, c.seen);
    }
}

TEST(FrameReader, RowsWithoutAHandlerStillDecodeAndKeepTheLinkAlive)
{
    Recorder r("");  // no handlers: no window has plugged in yet
    const struct {
        char letter;
        int alive;
    } cases[] = {{'D', 1}, {'2', 1}, {'4', 1}, {'I', 1}, {'Q', 0}, {'A', 0}, {'G', 0}, {'M', 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        r.calls.clear();
        // One reader serves all the cases, so without this reset the 0x77 of the case before would
        // hide a row that no longer decodes.
        r.reader.FramePayload[0] = 0;
        r.reader.ComDataPacket1Packet(ReplyText('a', c.letter, {0x77}));
        EXPECT_EQ(r.reader.FramePayload[0], 0x77);
        EXPECT_EQ(static_cast<int>(r.calls.size()), c.alive);
    }
}

TEST(FrameReader, AHandlerMayReplaceOrRemoveHandlers)
{
    FrameReader reader;
    std::vector<std::string> calls;
    reader.SetHandler('G', [&](std::uint8_t, std::span<const std::uint8_t>) {
        calls.push_back("first");
        reader.SetHandler('G', [&](std::uint8_t, std::span<const std::uint8_t>) {
            calls.push_back("second");
            reader.SetHandler('G', nullptr);
        });
    });
    const std::string g = ReplyText('a', 'G', {});
    for (int i = 0; i < 3; ++i)
        reader.ComDataPacket1Packet(g);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

namespace {

struct Collector : PortReceiver {
    std::string got;
    void receive(std::string_view block) override { got.append(block); }
};

// Port, terminal stand-in and packet splitter attached like the main window does it.
struct LinkFixture : ::testing::Test {
    // Not an owner: the port takes the device over in SetUp, so this pointer is good only as long
    // as the port lives.
    FakeSerialDevice* dev = nullptr;
    std::unique_ptr<ComPort> port;
    Collector terminal;
    PacketSplitter splitter;
    Recorder r;
    std::vector<std::string> packets;

    void SetUp() override
    {
        auto d = std::make_unique<FakeSerialDevice>();
        // The address must be taken before the move, which leaves d empty.
        dev = d.get();
        port = std::make_unique<ComPort>(std::move(d));
        // Each packet is copied into the list before the reader sees it, so a test can tell a
        // packet the splitter never made from one the reader ignored.
        splitter.onPacket = [this](std::string_view text) {
            packets.emplace_back(text);
            r.reader.ComDataPacket1Packet(text);
        };
        port->attach(&terminal);
        port->attach(&splitter);
        ASSERT_TRUE(port->open());
    }
};

}  // namespace

TEST_F(LinkFixture, TextOutsideFramesReachesOnlyTheTerminal)
{
    const std::string text = "Gyro-Brain: Akku 11.8V\r\nKalibrierung OK\r\n";
    dev->deliver(text);
    EXPECT_EQ(terminal.got, text);
    EXPECT_TRUE(packets.empty());
    EXPECT_TRUE(r.calls.empty());
}

TEST_F(LinkFixture, SeveralFramesInOneBlockAreHandledInOrder)
{
    const std::string block = "x" + ReplyFrame('a', 'G', {}) + ReplyFrame('3', 'A', {'N', 'i', 'c', 'k'}) +
                              "text\r\n" + ReplyFrame('a', '1', {'L'}) + ReplyFrame('a', 'D', {5});
    dev->deliver(block);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"G:0", "A:3", "1:1", "alive", "D:0", "alive"}));
    // The link hook adds no byte here, so six calls leave four entries; the 'G' frame without data
    // shows 0.
    EXPECT_EQ(r.firstBytes, (std::vector<std::uint8_t>{0, 'N', 'L', 5}));
    EXPECT_EQ(terminal.got, block);  // the terminal shows frames as text too
}

TEST_F(LinkFixture, AFrameSplitAtEveryByteIsReadOnce)
{
    const std::string frame = ReplyFrame('a', 'V', {1, 74, 8, 1});
    // The loop includes both ends, where one block is empty and the other holds the whole frame.
    // The splitter is kept between rounds, so characters left over from one cut would spoil the
    // next.
    for (std::size_t cut = 0; cut <= frame.size(); ++cut) {
        r.calls.clear();
        dev->deliver(frame.substr(0, cut));
        dev->deliver(frame.substr(cut));
        EXPECT_EQ(r.calls, std::vector<std::string>{"V:0"}) << cut;
    }
}

TEST_F(LinkFixture, After1024CharactersWithoutCrTheNextFrameIsRead)
{
    // '#' and 1023 letters make exactly 1024 characters with no CR. The 500 that follow must not
    // count as part of a frame, nor swallow the real one behind them.
    dev->deliver("#" + std::string(1023, 'q'));
    dev->deliver(std::string(500, 'q'));
    dev->deliver(ReplyFrame('a', 'G', {}));
    EXPECT_EQ(r.calls, std::vector<std::string>{"G:0"});
}
