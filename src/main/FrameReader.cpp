#include "main/FrameReader.h"

#include <utility>

namespace rq {

namespace {

// What the reader itself does around a row's handler.
enum class IndexFrom : std::uint8_t { None, Address, DisplayLine, ParamSet };
enum class LinkAlive : std::uint8_t { No, After, Before };

struct ReplyRow {
    char letter;
    IndexFrom index;
    LinkAlive link;
};

// ReplyTable. "Q" (navigation data) has a row: it is decoded, and its handler runs only while a
// navigation window has registered one; this system creates none.
constexpr std::array<ReplyRow, 16> ReplyTable{{
    {'D', IndexFrom::None, LinkAlive::After},
    {'A', IndexFrom::Address, LinkAlive::No},
    {'0', IndexFrom::DisplayLine, LinkAlive::After},
    {'1', IndexFrom::DisplayLine, LinkAlive::After},
    {'2', IndexFrom::DisplayLine, LinkAlive::After},
    {'3', IndexFrom::DisplayLine, LinkAlive::After},
    {'4', IndexFrom::None, LinkAlive::After},
    {'G', IndexFrom::None, LinkAlive::No},
    {'Q', IndexFrom::None, LinkAlive::No},
    {'V', IndexFrom::None, LinkAlive::No},
    {'L', IndexFrom::ParamSet, LinkAlive::No},
    {'M', IndexFrom::ParamSet, LinkAlive::No},
    {'N', IndexFrom::ParamSet, LinkAlive::No},
    {'O', IndexFrom::ParamSet, LinkAlive::No},
    {'P', IndexFrom::ParamSet, LinkAlive::No},
    {'I', IndexFrom::None, LinkAlive::Before},
}};

int RowOf(char letter)
{
    for (std::size_t i = 0; i < ReplyTable.size(); ++i)
        if (ReplyTable[i].letter == letter)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

bool FrameReader::HasRow(char letter) { return RowOf(letter) >= 0; }

bool FrameReader::SetHandler(char letter, Handler handler)
{
    const int row = RowOf(letter);
    if (row < 0)
        return false;
    slots_[row].handler = std::move(handler);
    // Counted for a removal too, so that a handler which removes itself while running is not put
    // back by callHandler.
    ++slots_[row].generation;
    return true;
}

void FrameReader::ComDataPacket1Packet(std::string_view frameText)
{
    if (!CheckFrameChecksum(frameText))
        return;
    const char letter = frameText[1];
    const int row = RowOf(letter);
    if (row < 0)
        return;
    const std::size_t length = DecodeFramePayload(frameText, FramePayload);

    const ReplyRow& r = ReplyTable[row];
    std::uint8_t index = 0;
    switch (r.index) {
    case IndexFrom::None: break;
    case IndexFrom::Address: index = static_cast<std::uint8_t>(frameText[0] - '0'); break;
    case IndexFrom::DisplayLine: index = static_cast<std::uint8_t>(letter - '0'); break;
    case IndexFrom::ParamSet: index = static_cast<std::uint8_t>(letter - 'K'); break;
    }
    if (r.link == LinkAlive::Before && OnLinkAlive)
        OnLinkAlive();
    callHandler(row, index, length);
    if (r.link == LinkAlive::After && OnLinkAlive)
        OnLinkAlive();
}

void FrameReader::callHandler(int row, std::uint8_t index, std::size_t length)
{
    Slot& slot = slots_[row];
    if (!slot.handler)
        return;
    // The handler runs from a local so that replacing it from inside itself is safe; moving a
    // std::function does not allocate.
    const unsigned generation = slot.generation;
    Handler h = std::move(slot.handler);
    slot.handler = nullptr;
    struct Restore {
        Slot& slot;
        Handler& h;
        unsigned generation;
        ~Restore()
        {
            if (slot.generation == generation)
                slot.handler = std::move(h);
        }
    } restore{slot, h, generation};
    h(index, std::span<const std::uint8_t>(FramePayload.data(), length));
}

}  // namespace rq
