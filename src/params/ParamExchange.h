// The parameter window's requests to the flight controller and the replies it takes, as data.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "params/ParamMessage.h"
#include "params/ParamSetRecord.h"

namespace rq {

inline constexpr int ParamSetCount = 5;              // sets 1..5 can be read and written
inline constexpr std::uint8_t CurrentParamSet = 255; // asks for the set the controller uses now
inline constexpr int ParamReadTimeoutMs = 1000;      // a read without reply then shows its error
inline constexpr int ParamRequestWaitMs = 100;       // waits before and after each request
inline constexpr std::size_t RxChannelCount = 8;
inline constexpr char RxChannelsReply = '4';                 // the receiver channels, while the window is visible
inline constexpr std::string_view ParamSetReplies = "LMNOP"; // sets 1..5 (letter - "K")

// One request: command letter and payload; data holds whole 3-byte groups, completed with zeros.
struct ParamRequest {
    std::uint8_t command = 0;
    unsigned length = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const ParamRequest&) const = default;
};

// "q" with the set number (1..5, or 255 for the current set).
ParamRequest ReadParamSetRequest(std::uint8_t set);

// "k" + set with the 83 record bytes. Set 0 or less is the read-only default set: its refusal.
// A set above 5 has no write letter ("k" + 6 would be the read request); nothing is sent then.
struct ParamWrite {
    std::optional<ParamMessage> refusal;
    std::optional<ParamRequest> request;
};
ParamWrite WriteParamSetRequest(int set, const ParamSetRecord& record);

// A read that got no reply within ParamReadTimeoutMs.
ParamMessage ParamReadTimeoutMessage();

// True when an "L".."P" payload holds a whole set; a shorter one is a bad reply.
constexpr bool HoldsParamSet(std::span<const std::uint8_t> payload) { return payload.size() >= ParamSetRecord::Size; }

// The first 83 payload bytes of an "L".."P" reply become the record. A payload that holds no whole
// set changes nothing and gives false.
bool TakeParamSet(std::span<const std::uint8_t> payload, ParamSetRecord& record);

// The receiver channels of a "4" reply: signed 16-bit values, low byte first, from byte 2; channel
// k + 1 at [k]. Only the channels whose two bytes the payload holds, at most RxChannelCount.
std::vector<std::int16_t> DecodeRxChannels(std::span<const std::uint8_t> payload);

} // namespace rq
