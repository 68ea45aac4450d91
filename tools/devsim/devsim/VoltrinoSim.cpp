/*
 * Keeps the state of a simulated PLC program and turns it into record bytes and log text. Commands
 * change the public state fields, Advance moves a running program on by one step, and the record
 * contents are worked out afresh from the step counter, the status and the clock. A command is
 * stored and reported before it acts, so the callback still sees the state from before it. 16-bit
 * values travel low byte first in both directions.
 */
#include "devsim/VoltrinoSim.h"

#include <cstdio>

namespace rq::devsim {

namespace {

// Index 0 is Sunday, because the week minutes count from Sunday 00:00.
constexpr const char* Weekdays[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};

// Bytes past the end count as 0, so a short payload is still readable: a lone 0x15 gives 21.
std::uint16_t Word(const std::vector<std::uint8_t>& b, std::size_t at)
{
    const auto byte = [&b](std::size_t i) { return i < b.size() ? b[i] : std::uint8_t{0}; };
    return static_cast<std::uint16_t>(byte(at) | (byte(at + 1) << 8));
}

} // namespace

bool VoltrinoSim::Handle(const SimRequest& r, bool addressed)
{
    if (r.letter != 's' && r.letter != 'u' && r.letter != 'R')
        return false;
    const Command c{r.letter, r.address(), r.payload};
    // Stored whatever the address and the status, so a command that changes nothing below is
    // listed too.
    received.push_back(c);
    if (onCommand)
        onCommand(c);
    // The clock and the reset always go to address 0; the step command to the board's own address.
    if (r.letter == 'u' && r.address() == 0) {
        clockWeekMinutes = Word(r.payload, 0);
        clockSeconds = Word(r.payload, 2);
    } else if (r.letter == 'R' && r.address() == 0) {
        programStep = 0;
        if (status != NoProgram)
            status = Running;
    } else if (r.letter == 's' && addressed && status != NoProgram) {
        const std::uint16_t command = Word(r.payload, 0);
        if (command == 0) {
            status = Running;
        } else if (command == 2) {
            status = Stopped;
        } else {
            // 21 moves the program on by 20 steps; 1 adds none but still switches to single step.
            programStep += command - 1u; // n + 1: n steps
            status = SingleStep;
        }
    }
    return true;
}

void VoltrinoSim::Advance()
{
    if (status == Running)
        ++programStep;
}

std::array<std::uint16_t, VoltrinoSim::AnalogCount> VoltrinoSim::AnalogValues() const
{
    // A ramp, a temperature round 21.5 degrees (held as T x 10 + 300), the clock's week minutes and a
    // value counting down from the top of the range.
    return {static_cast<std::uint16_t>(100 * (programStep % 10)), static_cast<std::uint16_t>(515 + programStep % 5),
            clockWeekMinutes, static_cast<std::uint16_t>(0xFFFF - programStep % 1000)};
}

void VoltrinoSim::Fill(std::span<std::uint8_t> record) const
{
    // Two bytes plus four 16-bit values make 10; a shorter record is left untouched.
    if (record.size() < 2 + 2 * AnalogCount)
        return;
    record[0] = status;
    record[1] = DigitalByte();
    const auto analog = AnalogValues();
    for (std::size_t k = 0; k < AnalogCount; ++k) {
        record[2 + 2 * k] = static_cast<std::uint8_t>(analog[k]);
        record[3 + 2 * k] = static_cast<std::uint8_t>(analog[k] >> 8);
    }
}

std::string VoltrinoSim::Describe(const Command& c)
{
    std::string s(1, c.letter);
    char part[64];
    std::snprintf(part, sizeof part, " address %d:", c.address);
    s += part;
    for (const std::uint8_t b : c.payload) {
        std::snprintf(part, sizeof part, " %02X", b);
        s += part;
    }
    if (c.letter == 's') {
        const unsigned command = Word(c.payload, 0);
        if (command == 0)
            s += " (run)";
        else if (command == 2)
            s += " (stop)";
        else if (command == 1)
            s += " (0 steps)";
        else {
            std::snprintf(part, sizeof part, " (%u steps)", command - 1);
            s += part;
        }
    } else if (c.letter == 'u') {
        const unsigned minutes = Word(c.payload, 0);
        const unsigned seconds = Word(c.payload, 2);
        // Below 10080 the weekday index stays within 0 to 6. Example: 5165 is 3 * 1440 + 845,
        // shown as Mi 14:05.
        if (minutes < 7 * 1440) {
            std::snprintf(part, sizeof part, " (%s %02u:%02u:%02u)", Weekdays[minutes / 1440], minutes % 1440 / 60,
                          minutes % 60, seconds);
        } else {
            std::snprintf(part, sizeof part, " (week minutes %u out of range, seconds %u)", minutes, seconds);
        }
        s += part;
    } else {
        s += " (reset)";
    }
    return s;
}

} // namespace rq::devsim
