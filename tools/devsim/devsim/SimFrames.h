// The simulated board's own copy of the frame rules: replies built, requests taken apart.
// Written apart from the program's codec on purpose, so that one mistake cannot hide in both.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rq::devsim {

inline constexpr std::size_t SimLineLimit = 16384;  // longest request text the board buffers

// How a reply is shaped on the wire (faults the tests ask for).
struct ReplyShape {
    bool corruptChecksum = false;
    // Text length between "#" and CR to stretch the reply to with zero groups and "=" fill
    // characters; 0 or anything below the natural length keeps it.
    std::size_t textLength = 0;
};

// One reply frame, "#" to CR. addressChar is the character at the address position.
std::string BuildSimFrame(char addressChar, char letter, std::span<const std::uint8_t> payload,
                          const ReplyShape& shape = {});

// A request as the board understood it.
struct SimRequest {
    char addressChar = 0;
    char letter = 0;
    std::vector<std::uint8_t> payload;  // whole groups: a multiple of 3 bytes
    int address() const { return static_cast<std::uint8_t>(addressChar - 'a'); }
    std::uint8_t byte(std::size_t i) const { return i < payload.size() ? payload[i] : 0; }
};

// Takes apart the text between "#" and CR; nothing when the length or the checksum is wrong.
std::optional<SimRequest> ParseSimRequest(std::string_view text);

// Cuts the byte stream into the texts between "#" and CR.
class SimLineSplitter {
public:
    template <class F> void feed(std::string_view bytes, F&& onText)
    {
        for (const char c : bytes) {
            if (c == '#') {
                line_.clear();
                open_ = true;
            } else if (!open_) {
                continue;
            } else if (c == '\r') {
                open_ = false;
                onText(std::string_view(line_));
            } else if (line_.size() < SimLineLimit) {
                line_.push_back(c);
            } else {
                open_ = false;
            }
        }
    }

private:
    std::string line_;
    bool open_ = false;
};

}  // namespace rq::devsim
