// Test helper: the frames the program wrote, cut from the raw bytes and decoded.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "main/FrameCodec.h"

namespace rq::test {

struct SentFrame {
    char letter = 0;
    int address = 0;                   // bus address ("a" + address on the wire)
    std::vector<std::uint8_t> payload; // every decoded group
};

// Every complete "#" ... CR frame in bytes, in order; text outside frames is skipped.
inline std::vector<SentFrame> SentFrames(std::string_view bytes)
{
    std::vector<SentFrame> frames;
    std::size_t at = 0;
    while ((at = bytes.find('#', at)) != std::string_view::npos) {
        const std::size_t end = bytes.find('\r', at);
        if (end == std::string_view::npos)
            break;
        const std::string_view text = bytes.substr(at + 1, end - at - 1);
        if (text.size() >= 4) {
            SentFrame f;
            f.address = static_cast<std::uint8_t>(text[0]) - 'a';
            f.letter = text[1];
            f.payload.resize((text.size() - 2) / 4 * 3);
            DecodeFramePayload(text, f.payload);
            frames.push_back(std::move(f));
        }
        at = end + 1;
    }
    return frames;
}

// The command letters of the frames, in order.
inline std::string SentLetters(std::string_view bytes)
{
    std::string letters;
    for (const SentFrame& f : SentFrames(bytes))
        letters += f.letter;
    return letters;
}

} // namespace rq::test
