// The simulated bootloader and the paced line on their own, on the virtual clock: what a test of the
// program relies on them for.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "devsim/BootloaderSim.h"
#include "devsim/PacedLine.h"
#include "devsim/SimBoard.h"
#include "devsim/VirtualBoard.h"
#include "platform/fake/VirtualClock.h"
#include "support/BootClientRig.h"

using namespace rq;
using namespace rq::devsim;

namespace {

struct SimOnly : ::testing::Test {
    VirtualClock clock;
    ClockScheduler scheduler{clock};
    std::string out;
    SimBoard board{scheduler, [this](std::string_view b) { out.append(b); }};
    BootloaderSim* bl = nullptr;

    void SetUp() override
    {
        auto role = std::make_unique<BootloaderSim>(board);
        bl = role.get();
        board.setBootloader(std::move(role));
    }
    std::string send(const std::string& bytes)
    {
        out.clear();
        board.Receive(bytes);
        clock.advance(1);
        return out;
    }
};

TEST_F(SimOnly, ResetFrameEntersAndExitReturnsToTheFirmware)
{
    send("#aR@S\r");
    ASSERT_TRUE(board.inBootloader());
    EXPECT_EQ(bl->sessions, 1);
    EXPECT_EQ(send("\x1b\xaa"), "RQBL");
    EXPECT_EQ(send("E"), "\r");
    EXPECT_FALSE(board.inBootloader());
    // The firmware answers its requests again ('v' to address 0).
    EXPECT_EQ(send("#av@w\r").substr(0, 3), "#aV");
}

TEST_F(SimOnly, BlocksAndReadsFollowTheAddressInWordsForFlashAndBytesForEeprom)
{
    board.enterBootloader();
    EXPECT_EQ(send(std::string("A\x00\x02", 3)), "\r");  // word 2 = byte 4
    EXPECT_EQ(send(std::string("B\x00\x03" "Fabc",
                               7)),
              "\r");
    EXPECT_EQ(std::string(bl->flash.begin() + 4, bl->flash.begin() + 7), "abc");
    EXPECT_EQ(send(std::string("A\x00\x02g\x00\x04" "F",
                               7)),
              "\rabc\xFF");
    EXPECT_EQ(send(std::string("A\x00\x01" "B\x00\x02" "Exy",
                               9)),
              "\r\r");
    EXPECT_EQ(bl->eeprom[1], 'x');
    EXPECT_EQ(send(std::string("A\x00\x00g\x00\x03" "E",
                               7)),
              std::string("\r\0xy", 4));
    // A block larger than the buffer or of an unknown memory is refused.
    bl->config.bufferSize = 2;
    EXPECT_EQ(send(std::string("B\x00\x03" "F",
                               4)),
              "?");
    EXPECT_EQ(send("Z"), "?");
}

TEST_F(SimOnly, Str91xBlocksAreCheckedByTheirCrc)
{
    bl->config.deviceCode = 0xE0;
    board.enterBootloader();
    send(std::string("A\x00\x00", 3));
    // "123456789" has the check value 0x29B1.
    EXPECT_EQ(send(std::string("B\x00\x09" "F123456789\x29\xB1",
                               15)),
              "\r");
    EXPECT_EQ(send(std::string("B\x00\x09" "F123456789\x29\xB2",
                               15)),
              "\x22");
}

TEST_F(SimOnly, VoltrinoEraseSelectsItsProgramMemoryAddressedInBytesFromItsStart)
{
    bl->config.plcProgram = true;
    bl->config.plcProgramStart = 0x1200;
    board.enterBootloader();
    ASSERT_EQ(bl->program.size(), 8192u);
    EXPECT_EQ(bl->program[0], 0x00);  // an earlier program, until 'm' erases it
    // Before 'm' the blocks go to the flash (the firmware update).
    EXPECT_EQ(send(std::string("A\x00\x00" "B\x00\x01" "Fz", 8)), "\r\r");
    EXPECT_EQ(bl->flash[0], 'z');
    EXPECT_EQ(bl->program[0], 0x00);

    EXPECT_EQ(send("m"), "\r");
    EXPECT_EQ(std::count(bl->program.begin(), bl->program.end(), 0xFF), 8192);
    EXPECT_EQ(send(std::string("A\x12\x00" "B\x00\x03" "Fabc" "B\x00\x02" "Fde", 16)), "\r\r\r");
    EXPECT_EQ(std::string(bl->program.begin(), bl->program.begin() + 6), "abcde\xFF");
    EXPECT_EQ(bl->flash[0], 'z');

    const struct {
        std::string address;  // 'A' and its two bytes
        const char* why;
    } refused[] = {
        {std::string("A\x00\x12", 3), "address bytes swapped: below the program memory"},
        {std::string("A\x31\xFF", 3), "the block would pass the memory's end"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(send(r.address + std::string("B\x00\x02" "Fxy", 6)), "\r?") << r.why;
    EXPECT_EQ(std::string(bl->program.begin(), bl->program.begin() + 5), "abcde");

    // 'e' returns the blocks to the flash.
    send("e");
    EXPECT_EQ(send(std::string("A\x00\x00" "B\x00\x01" "Fq", 8)), "\r\r");
    EXPECT_EQ(bl->flash[0], 'q');
    EXPECT_EQ(bl->program[0], 'a');
}

TEST_F(SimOnly, LineRateFollowsTheBaudSwitch)
{
    bl->config.deviceCode = 0xE0;
    board.enterBootloader();
    EXPECT_EQ(board.lineBaud(), 57600);
    EXPECT_EQ(send("H"), "\r");
    EXPECT_EQ(board.lineBaud(), 115200);
    send("E");
    EXPECT_EQ(board.lineBaud(), 0);  // the firmware takes any rate
    board.enterBootloader();
    EXPECT_EQ(board.lineBaud(), 57600);
}

TEST_F(SimOnly, DeviceSelectionTakesOnlyTheConfiguredCode)
{
    const struct {
        std::uint8_t configured, sent;
        const char* answer;
    } cases[] = {{0x74, 0x74, "\r"}, {0xE0, 0xE0, "\r"}, {0x74, 0x72, "?"}, {0x76, 0x00, "?"}, {0x78, 'T', "?"}};
    for (const auto& c : cases) {
        bl->config.deviceCode = c.configured;
        board.enterBootloader();
        const bool right = c.configured == c.sent;
        const std::size_t commands = bl->commands.size();
        EXPECT_EQ(send(std::string{'T', static_cast<char>(c.sent)}), c.answer) << int(c.sent);
        EXPECT_EQ(bl->selectedDevice, right ? std::optional<std::uint8_t>(c.sent) : std::nullopt) << int(c.sent);
        // The code is taken as the argument, not as a command of its own.
        EXPECT_EQ(bl->commands.size(), commands + 1) << int(c.sent);
    }
    EXPECT_EQ(bl->wrongDeviceSelections, 3);
    // A reset forgets the selection.
    EXPECT_EQ(send(std::string{'T', static_cast<char>(bl->config.deviceCode)}), "\r");
    send("E");
    board.enterBootloader();
    EXPECT_EQ(bl->selectedDevice, std::nullopt);
}

// The program's client selects the device that the bootloader named, at either line rate.
TEST(DevsimBootloaderClient, ClientSelectsTheDeviceTheBootloaderNamed)
{
    for (const std::uint8_t code : {0x72, 0x74, 0x76, 0x78, 0xE0}) {
        for (const bool fast : {false, true}) {
            auto firmware = std::make_unique<FirmwareImageState>();
            test::BootClientRig rig(*firmware);
            rig.client.STRxspeedup1_Checked = fast;
            VirtualBoard sim(*rig.dev, rig.clock);
            BootloaderConfig config;
            config.deviceCode = code;
            auto role = std::make_unique<BootloaderSim>(sim.board(), config);
            BootloaderSim& bl = *role;
            sim.board().setBootloader(std::move(role));
            ASSERT_TRUE(rig.open());

            EXPECT_TRUE(rig.client.ConnectBootloader(false)) << int(code) << " " << fast;
            EXPECT_EQ(bl.selectedDevice, std::optional<std::uint8_t>(code)) << int(code) << " " << fast;
            EXPECT_EQ(bl.wrongDeviceSelections, 0) << int(code) << " " << fast;
            rig.client.EndBootloaderSession();
        }
    }
}

TEST(PacedLineTest, BytesLeaveAtATenthOfTheBaudRate)
{
    VirtualClock clock;
    ClockScheduler scheduler(clock);
    std::string got;
    std::vector<std::int64_t> at;
    PacedLine line(scheduler, [&](std::string_view b) {
        got.append(b);
        at.push_back(clock.nowMs());
    });
    line.setBaud(57600);
    line.send(std::string(576, 'x'));  // 100 ms at 5,760 bytes per second
    clock.advance(50);
    EXPECT_NEAR(double(got.size()), 288.0, 6.0);
    clock.advance(60);
    EXPECT_EQ(got.size(), 576u);
    EXPECT_NEAR(double(at.back()), 100.0, 1.0);

    // Bytes sent while the line is busy wait for the ones before them; unpaced ones pass at once.
    got.clear();
    line.setBaud(1200);  // 8.3 ms a byte
    line.send("ab");
    line.send("cd");
    clock.advance(9);
    EXPECT_EQ(got, "a");
    clock.advance(8);
    EXPECT_EQ(got, "ab");
    line.setBaud(0);
    EXPECT_EQ(got, "abcd");
    line.send("e");
    EXPECT_EQ(got, "abcde");
}

}  // namespace
