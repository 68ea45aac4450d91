// Frame reader (ComDataPacket1Packet): checks each received frame, decodes it into FramePayload
// and runs the ReplyTable row of its command letter; the windows plug their handlers into the rows.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "main/FrameCodec.h"

namespace rq {

class FrameReader {
public:
    // index: the channel index of "A", the line of "0".."3", the set number of "L".."P", else 0.
    // payload: the bytes this frame decoded at the start of FramePayload (whole 3-byte groups, so a
    // record whose size is no multiple of 3 arrives completed); the bytes after them are earlier
    // frames' and no handler may read them.
    using Handler = std::function<void(std::uint8_t index, std::span<const std::uint8_t> payload)>;

    // True when the letter has a ReplyTable row.
    static bool HasRow(char letter);

    // Registers (or with an empty handler removes) the handler of a letter's row. Returns false
    // and registers nothing for a letter without a row. A handler may replace handlers, its own
    // included; a replacement takes effect with the next frame. A frame of the same letter read
    // while that handler runs (the port never delivers one then) finds no handler.
    // "Q" calls its handler only when a navigation window registered one; none exists here.
    bool SetHandler(char letter, Handler handler);

    // Cleared-link hook: the monitor's NoDataTicks := 0 (after "D", "0".."4"; before "I").
    std::function<void()> OnLinkAlive;

    // The packet handler: FrameText is the text between "#" and CR.
    void ComDataPacket1Packet(std::string_view frameText);

    // Decoded payload of the last frame whose letter has a row; never cleared, bytes after the
    // decoded ones keep their values.
    std::array<std::uint8_t, FramePayloadSize> FramePayload{};

private:
    struct Slot {
        Handler handler;
        unsigned generation = 0;  // counts SetHandler calls, so a handler can tell it was replaced
    };
    void callHandler(int row, std::uint8_t index, std::size_t length);

    std::array<Slot, 16> slots_{};
};

}  // namespace rq
