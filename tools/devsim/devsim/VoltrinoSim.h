// The simulated Voltrino on the monitor's poll cycle: the program status, the digital inputs and four
// analog values in every debug record, and the step, clock and reset commands it receives.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "devsim/SimFrames.h"

namespace rq::devsim {

class VoltrinoSim {
public:
    // Program status codes (byte 0 of every debug record).
    static constexpr std::uint8_t Running = 1;
    static constexpr std::uint8_t Stopped = 2;
    static constexpr std::uint8_t NoProgram = 4;
    static constexpr std::uint8_t SingleStep = 8;
    static constexpr std::size_t AnalogCount = 4;

    static bool ValidStatus(long code) { return code == 1 || code == 2 || code == 4 || code == 8; }

    // A step ('s'), clock set ('u') or reset ('R') request as it arrived, to any address.
    struct Command {
        char letter = 0;
        int address = 0;
        std::vector<std::uint8_t> payload;
        bool operator==(const Command&) const = default;
    };

    std::uint8_t status = Running;
    std::uint32_t programStep = 0; // advances with every record while running, by n on "n steps"
    std::uint16_t clockWeekMinutes = 0;
    std::uint16_t clockSeconds = 0;
    std::vector<Command> received;                 // in arrival order
    std::function<void(const Command&)> onCommand; // every recorded command, as it arrives

    // Every well-formed request; addressed: it is for this board. Returns true for 's', 'u' and 'R'.
    bool Handle(const SimRequest& r, bool addressed);
    // One debug record goes out: a running program moves on by one step.
    void Advance();
    // Byte 0 the status; byte 1 the first eight digital inputs; channels 0 to 3 (bytes 2 to 9) the
    // analog values, whose bytes are also the digital inputs 8 to 15 and the "OnBoard" page.
    void Fill(std::span<std::uint8_t> record) const;
    std::array<std::uint16_t, AnalogCount> AnalogValues() const;
    std::uint8_t DigitalByte() const { return static_cast<std::uint8_t>(programStep); }

    // One line for a log, e.g. "s address 0: 15 00 00 (20 steps)" or
    // "u address 0: 2D 14 21 00 00 00 (Mi 14:05:33)".
    static std::string Describe(const Command& c);
};

}  // namespace rq::devsim
