// Arbitrary received bytes through the packet splitter into the frame reader, every row handled.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "main/FrameCodec.h"
#include "main/FrameReader.h"
#include "platform/PacketSplitter.h"

namespace {

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rq::FrameReader reader;
    rq::PacketSplitter splitter;
    unsigned sum = 0;
    for (const char l : std::string_view("DA01234GQVLMNOPI"))
        reader.SetHandler(l, [&](std::uint8_t index, const std::uint8_t* payload) {
            // Handlers read their records at fixed offsets anywhere in FramePayload.
            for (std::size_t i = 0; i < rq::FramePayloadSize; i += 61)
                sum += payload[i] + index;
        });
    reader.OnLinkAlive = [&] { ++sum; };
    splitter.onPacket = [&](std::string_view text) {
        Require(text.size() < rq::PacketBufferLimit);
        Require(text.find('\r') == std::string_view::npos);
        reader.ComDataPacket1Packet(text);
    };

    // The first byte chooses the block size, so that packets are split across blocks.
    if (size == 0)
        return 0;
    const std::size_t block = 1 + data[0] % 64;
    const char* text = reinterpret_cast<const char*>(data + 1);
    for (std::size_t at = 0; at < size - 1; at += block)
        splitter.receive(std::string_view(text + at, std::min(block, size - 1 - at)));
    // Keep the handlers' reads from being optimised away.
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
