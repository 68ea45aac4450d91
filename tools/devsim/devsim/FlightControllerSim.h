// The simulated Gyrobrain flight controller firmware: answers the monitor's and the parameter
// window's requests, keeps five parameter sets and a default set, prints text between frames.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "devsim/SimFrames.h"
#include "devsim/SimRole.h"
#include "devsim/SimScheduler.h"
#include "devsim/VoltrinoSim.h"

namespace rq::devsim {

struct FlightControllerConfig {
    std::uint8_t address = 0;                          // bus address it answers to
    std::array<std::uint8_t, 4> version{1, 74, 8, 1};  // 'V': major, minor, revision, board flag
    std::int64_t replyDelayMs = 0;                     // from request to reply
    std::int64_t freeTextIntervalMs = 0;               // text between frames every so often; 0: never
    bool bannerAtStart = false;                        // a start-up line when the firmware starts
};

// Faults a test can switch on and off at any time.
struct SimFaults {
    bool silent = false;          // answers nothing, prints nothing
    std::string ignoredRequests;  // request letters left unanswered
    int corruptChecksums = 0;     // the next N replies carry a wrong checksum; negative: all
    int stretchedReplies = 0;     // the next N replies are stretched to stretchLength; negative: all
    std::size_t stretchLength = 201;  // 201: one above what the program accepts
};

class FlightControllerSim : public SimRole {
public:
    static constexpr std::size_t ChannelCount = 32;
    static constexpr std::size_t DebugRecordSize = 66;
    static constexpr std::size_t ChannelNameSize = 16;
    static constexpr std::size_t DisplayLineSize = 20;
    static constexpr std::size_t RxChannelCount = 8;
    static constexpr std::size_t RxRecordSize = 2 + 2 * RxChannelCount;
    static constexpr std::size_t ParamSetSize = 83;
    static constexpr int StoredSets = 5;
    static constexpr std::uint8_t CurrentSetRequest = 255;
    using ParamSet = std::array<std::uint8_t, ParamSetSize>;

    FlightControllerSim(SimScheduler& scheduler, SimOutput output, FlightControllerConfig config = {});

    void Receive(std::string_view bytes) override;
    void start() override;
    void stop() override;
    bool running() const { return running_; }

    // A reply frame now, shaped by the checksum and stretch faults (not delayed, not silenced).
    void SendReply(char addressChar, char letter, std::span<const std::uint8_t> payload);
    // Text outside frames, now.
    void SendText(std::string_view text);

    // Records the replies carry, from the present state.
    std::array<std::uint8_t, DebugRecordSize> BuildDebugRecord() const;
    std::array<std::uint8_t, RxRecordSize> BuildRxRecord() const;
    std::array<std::string, 4> DisplayLines() const;  // 20 characters each, in the display's code
    // Value of a moving debug channel at a sample number.
    static std::int16_t MovingValue(std::size_t channel, std::uint32_t sample);

    FlightControllerConfig config;
    SimFaults faults;
    std::array<ParamSet, StoredSets + 1> paramSets{};  // [0] the read-only default set, [1..5] stored
    std::uint8_t currentSet = 1;                       // answered to 'q' 255
    std::array<std::string, ChannelCount> channelNames;
    std::optional<std::array<std::int16_t, ChannelCount>> fixedDebugValues;  // instead of moving ones
    std::optional<std::array<std::int16_t, RxChannelCount>> fixedRxChannels;

    // State taken from the requests.
    std::array<std::uint8_t, 11> controlBytes{};  // last 'c'
    std::array<std::uint8_t, 4> motors{};         // last 't'
    bool paramWindowOpen = false;                 // last 'h' said 255
    std::uint8_t keyBits = 0;                     // last 'h' key bits
    std::uint32_t debugSample = 0;                // 'D' replies sent
    std::uint32_t rxSample = 0;                   // '4' replies sent

    std::function<void(const SimRequest&)> onRequest;  // every well-formed request, any address
    std::function<void()> onReset;                     // 'R': reset into the bootloader
    VoltrinoSim* voltrino = nullptr;                   // set: the board is a Voltrino on the poll cycle
    int badRequests = 0;                               // frames whose length or checksum was wrong

private:
    void handle(const SimRequest& r);
    void answer(char addressChar, char letter, std::span<const std::uint8_t> payload);
    std::string shapedFrame(char addressChar, char letter, std::span<const std::uint8_t> payload);
    void transmit(std::string bytes);
    void scheduleFreeText(unsigned generation);

    SimScheduler& scheduler_;
    SimOutput output_;
    SimLineSplitter splitter_;
    bool running_ = true;
    unsigned generation_ = 0;  // bumped by start/stop, so an old timer chain ends
    unsigned freeTextIndex_ = 0;
    char lastKey_ = 0;
    bool muted_ = false;  // the request being handled gets no answer
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // scheduled tasks check it
};

}  // namespace rq::devsim
