// rq-devsim as a Voltrino: what the step, clock and reset commands do to its program, and where its
// status, digital inputs and analog values lie in the debug record.
#include <gtest/gtest.h>

#include <vector>

#include "devsim/VoltrinoSim.h"

namespace rq::devsim {
namespace {

// The requests are built by hand and given straight to VoltrinoSim, without a port or a clock.
// Handle() tells whether the letter is one it deals with, and changes status, step count or clock;
// Advance() moves the running program on, and Fill() writes the result into the front of a debug
// record. The address becomes a letter, so 1 is sent as 'b'.
SimRequest Request(char letter, int address, std::vector<std::uint8_t> payload)
{
    return SimRequest{static_cast<char>('a' + address), letter, std::move(payload)};
}

TEST(VoltrinoSim, StepCommandsChangeTheProgramUnlessThereIsNone)
{
    struct Case {
        std::uint8_t before;
        std::vector<std::uint8_t> word;
        bool addressed;
        std::uint8_t after;
        std::uint32_t steps; // programStep afterwards, from 5
    };
    // The word comes low byte first. 0 runs and 2 stops; larger ones add the word less one: 21
    // takes step 5 to 25, and 0xFFFF adds 65,534.
    const Case cases[] = {
        {VoltrinoSim::Stopped, {0, 0, 0}, true, VoltrinoSim::Running, 5},
        {VoltrinoSim::Running, {2, 0, 0}, true, VoltrinoSim::Stopped, 5},
        {VoltrinoSim::Stopped, {21, 0, 0}, true, VoltrinoSim::SingleStep, 25},
        {VoltrinoSim::Stopped, {0xFF, 0xFF, 0}, true, VoltrinoSim::SingleStep, 5 + 65534},
        {VoltrinoSim::NoProgram, {0, 0, 0}, true, VoltrinoSim::NoProgram, 5},
        {VoltrinoSim::Stopped, {0, 0, 0}, false, VoltrinoSim::Stopped, 5}, // for another board
    };
    for (const Case& c : cases) {
        VoltrinoSim v;
        v.status = c.before;
        v.programStep = 5;
        EXPECT_TRUE(v.Handle(Request('s', 1, c.word), c.addressed));
        EXPECT_EQ(v.status, c.after) << int(c.word[0]);
        EXPECT_EQ(v.programStep, c.steps) << int(c.word[0]);
        ASSERT_EQ(v.received.size(), 1u); // recorded whatever it did
        EXPECT_EQ(v.received[0].address, 1);
    }
}

TEST(VoltrinoSim, RecordsClockAndResetAndLeavesOtherRequests)
{
    VoltrinoSim v;
    std::vector<std::string> lines;
    v.onCommand = [&lines](const VoltrinoSim::Command& c) { lines.push_back(VoltrinoSim::Describe(c)); };
    v.programStep = 9;
    EXPECT_FALSE(v.Handle(Request('c', 0, {0, 0, 0}), true));
    // 2D 14 is 0x142D, or 5,165 minutes: three days (4,320) and 845 more, which is 14:05; 0x21 is
    // 33 seconds. The clock is set although the request is not addressed to this board.
    EXPECT_TRUE(v.Handle(Request('u', 0, {0x2D, 0x14, 0x21, 0, 0, 0}), false));
    EXPECT_EQ(v.clockWeekMinutes, 5165);
    EXPECT_EQ(v.clockSeconds, 33);
    EXPECT_TRUE(v.Handle(Request('R', 0, {}), true));
    EXPECT_EQ(v.programStep, 0u);
    EXPECT_EQ(lines, (std::vector<std::string>{"u address 0: 2D 14 21 00 00 00 (Mi 14:05:33)", "R address 0: (reset)"}));
}

TEST(VoltrinoSim, RecordCarriesStatusDigitalByteAndFourAnalogValues)
{
    VoltrinoSim v;
    v.status = VoltrinoSim::Running;
    v.clockWeekMinutes = 0x1234;
    v.Advance();
    v.Advance();
    // The filler value shows which bytes Fill leaves alone: two leading bytes and four values of
    // two bytes end at byte 9.
    std::vector<std::uint8_t> record(66, 0xEE);
    v.Fill(record);
    EXPECT_EQ(record[0], VoltrinoSim::Running);
    EXPECT_EQ(record[1], 2); // the program's step count
    const auto analog = v.AnalogValues();
    for (std::size_t k = 0; k < VoltrinoSim::AnalogCount; ++k)
        EXPECT_EQ(record[2 + 2 * k] | (record[3 + 2 * k] << 8), analog[k]) << k;
    EXPECT_EQ(analog[1], 517); // 21.7 degrees
    EXPECT_EQ(analog[2], 0x1234);
    EXPECT_EQ(record[10], 0xEE); // the rest is the caller's
    v.status = VoltrinoSim::Stopped;
    v.Advance();
    // Advancing a stopped program does not count, so the byte stays at 2.
    EXPECT_EQ(v.DigitalByte(), 2);
}

} // namespace
} // namespace rq::devsim
