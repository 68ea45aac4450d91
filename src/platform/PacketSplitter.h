// Packet splitter (ComDataPacket) on the port: hands on the text between "#" and CR, without both.
#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ComPort.h"

namespace rq {

inline constexpr std::size_t PacketBufferLimit = 1024;  // buffered characters, "#" included

class PacketSplitter : public PortReceiver {
public:
    // Text before a "#" is dropped; a packet ends at the first CR after its "#". At most 1,024
    // characters are buffered ("#" included): when one more arrives before the CR, the buffered
    // text is dropped and that character is looked at as if outside a packet (a "#" starts the
    // next one). Works for any chunking of the received data.
    void receive(std::string_view block) override;
    // Drops a partly received packet.
    void clear();

    // One call per packet, in the order received; the text is valid during the call only.
    std::function<void(std::string_view text)> onPacket;

private:
    void take(std::string_view block);

    std::array<char, PacketBufferLimit> buffer_{};
    std::size_t length_ = 0;  // characters after the "#"
    bool inPacket_ = false;
    bool delivering_ = false;
    std::string pending_;  // data received while a packet handler runs (only when called nested)
};

}  // namespace rq
