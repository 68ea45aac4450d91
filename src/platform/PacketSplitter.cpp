#include "platform/PacketSplitter.h"

namespace rq {

namespace {
constexpr char PacketStart = '#';
constexpr char PacketStop = '\r';
}  // namespace

void PacketSplitter::receive(std::string_view block)
{
    // A handler that feeds the splitter again (the port never does) must not overwrite the
    // packet it is looking at: such data waits until the handler returns.
    if (delivering_) {
        pending_.append(block);
        return;
    }
    delivering_ = true;
    // An exception from a handler must not leave the splitter deaf.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{delivering_};
    take(block);
    while (!pending_.empty()) {
        std::string more;
        more.swap(pending_);
        take(more);
    }
}

void PacketSplitter::take(std::string_view block)
{
    for (const char c : block) {
        // Full buffer ("#" and 1,023 more) without a CR: drop it and look at c afresh.
        if (inPacket_ && c != PacketStop && length_ + 1 >= PacketBufferLimit) {
            inPacket_ = false;
            length_ = 0;
        }
        if (!inPacket_) {
            if (c == PacketStart) {
                inPacket_ = true;
                length_ = 0;
            }
            continue;
        }
        if (c == PacketStop) {
            inPacket_ = false;
            if (onPacket)
                onPacket(std::string_view(buffer_.data(), length_));
            continue;
        }
        buffer_[length_++] = c;
    }
}

void PacketSplitter::clear()
{
    inPacket_ = false;
    length_ = 0;
    pending_.clear();
}

}  // namespace rq
