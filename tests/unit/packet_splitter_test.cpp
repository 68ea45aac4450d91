// Packet splitter: "#" to CR, in any chunking, several per block, the 1,024-character limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PacketSplitter.h"

using namespace rq;

namespace {

// The handler set in the constructor captures this, so a copied Split would still add to the
// packets of the original. The tests therefore use each Split in place, and feed returns a
// reference for chaining.
struct Split {
    PacketSplitter splitter;
    std::vector<std::string> packets;
    Split()
    {
        splitter.onPacket = [this](std::string_view t) { packets.emplace_back(t); };
    }
    Split& feed(std::string_view s)
    {
        splitter.receive(s);
        return *this;
    }
};

// "boot text" and "noise" lie outside packets, "#\r" is an empty packet, and in "##x\r" the second
// "#" belongs to the text.
const std::string Stream = "boot text\r\n#aGmn\rnoise#a0====ab\r#\r##x\r";
const std::vector<std::string> StreamPackets = {"aGmn", "a0====ab", "", "#x"};

}  // namespace

TEST(PacketSplitter, TextOutsidePacketsIsDroppedAndPacketsComeInOrder)
{
    Split s;
    s.feed(Stream);
    EXPECT_EQ(s.packets, StreamPackets);
}

TEST(PacketSplitter, AnyChunkingGivesTheSamePackets)
{
    // Both ends are included, so an empty first and an empty last chunk are tried too.
    for (std::size_t cut = 0; cut <= Stream.size(); ++cut) {
        Split s;
        s.feed(std::string_view(Stream).substr(0, cut)).feed(std::string_view(Stream).substr(cut));
        EXPECT_EQ(s.packets, StreamPackets) << "cut at " << cut;
    }
    Split bytewise;
    for (const char c : Stream)
        bytewise.feed(std::string_view(&c, 1));
    EXPECT_EQ(bytewise.packets, StreamPackets);
}

TEST(PacketSplitter, BufferLimitOf1024Characters)
{
    const std::string max(1023, 'x');  // with its "#", 1,024 buffered characters
    // The limit counts the "#" but not the CR: 1 + 1023 fits, while the added "y" makes 1,025 and
    // loses the whole packet. After a full buffer a new "#" starts a fresh packet, so only "aG"
    // arrives.
    const struct {
        const char* what;
        std::string input;
        std::vector<std::string> packets;
    } cases[] = {
        {"longest packet", "#" + max + "\r", {max}},
        {"one more is dropped", "#" + max + "y\r#ok\r", {"ok"}},
        {"full buffer, then a frame", "#" + max + "#aG\r", {"aG"}},
        {"long run without CR, then a frame", "#" + std::string(5000, 'z') + "\r#aG\r", {"aG"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Split whole;
        whole.feed(c.input);
        EXPECT_EQ(whole.packets, c.packets);
        Split chunks;
        // Chunks of 100 make the limit fall inside a later chunk; substr shortens the last one.
        for (std::size_t i = 0; i < c.input.size(); i += 100)
            chunks.feed(std::string_view(c.input).substr(i, 100));
        EXPECT_EQ(chunks.packets, c.packets);
    }
}

TEST(PacketSplitter, DataFedFromInsideAHandlerWaitsForIt)
{
    Split s;
    bool fed = false;
    // Replaces the handler set by Split, so it has to record the packets itself. The flag keeps it
    // from feeding again for each later packet.
    s.splitter.onPacket = [&](std::string_view t) {
        s.packets.emplace_back(t);
        if (!fed) {
            fed = true;
            s.splitter.receive("#second\r");
            EXPECT_EQ(s.packets.size(), 1u);  // not yet
        }
    };
    s.feed("#first\r#third\r");
    // The block being processed is finished first, so "third" comes before "second".
    EXPECT_EQ(s.packets, (std::vector<std::string>{"first", "third", "second"}));
}

TEST(PacketSplitter, ClearDropsAPartPacket)
{
    Split s;
    // After clear the splitter is outside a packet, so "xy" is dropped and its CR completes
    // nothing.
    s.feed("#aG").splitter.clear();
    s.feed("xy\r#b\r");
    EXPECT_EQ(s.packets, std::vector<std::string>{"b"});
}
