// voltrino-downloader transfers a PLC program into rq-devsim's simulated Voltrino over a pseudo-terminal,
// to a program area that does not start at 0, and erases it again; checked in the device's program memory.
#include <gtest/gtest.h>

#include <QPushButton>
#include <algorithm>
#include <filesystem>

#include "main/PlcProgramFile.h"
#include "platform/AtomicFile.h"
#include "platform/widgets/ComTerminal.h"
#include "support/AppHarness.h"
#include "support/DevsimProcess.h"
#include "support/FirmwareFixtures.h"
#include "support/TerminalText.h"
#include "ui_FMain.h"

using namespace rq;
using rq::test::AppHarness;
namespace fs = std::filesystem;

namespace {

// The device's program memory as last dumped; empty before the first dump.
std::vector<std::uint8_t> ReadBytes(const fs::path& p)
{
    const auto bytes = ReadWholeFile(p, 1u << 20);
    return bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end()) : std::vector<std::uint8_t>{};
}

TEST(PlcTransferOverPty, TheVoltrinoHoldsTheImageWithItsChecksumAndAnEraseClearsIt)
{
    test::TempFolder folder;
    const fs::path dump = folder.path() / "program.bin";
    test::DevsimProcess sim({"--free-text", "0", "--bootloader", "--boot-device", "0x72", "--boot-buffer", "64",
                             "--boot-plc", "--boot-plc-start", "0x2A00", "--plc-dump",
                             QString::fromStdString(dump.string())});
    ASSERT_TRUE(sim.ok());
    AppHarness h(Identity::Plc);
    h.useRealPort(sim.path());
    // The high and low address bytes differ: sent the wrong way round, the blocks miss the program area.
    h.settings.setValue("Plc", "StartAddress", "0x2A00");
    h.create();
    ASSERT_TRUE(h.showAndReturnToTerminal());
    ASSERT_TRUE(h.main().ComPort1().isOpen());

    std::string text = ";Lauflicht\r\n20:10:2\r\n";
    for (int i = 0; i < 30; ++i)
        text += "1:" + std::to_string(i % 10) + ":\"T\xE4st\":FF:$7e\r\n";
    const fs::path file = folder.path() / "lauflicht.vts";
    test::WriteFile(file, text);

    std::vector<std::uint8_t> image(PlcImageSize);
    const std::uint32_t n = BuildPlcImage(ReadPlcProgramText(text).Memo2, image);
    const std::uint16_t sum = PlcChecksum(image, 8192);
    image[1] = static_cast<std::uint8_t>(sum & 0xFF);
    image[2] = static_cast<std::uint8_t>(sum >> 8);
    const std::uint32_t sent = (n + 63) / 64 * 64;

    h.dialogs.files.push_back(file.string());
    h.main().ui().Button2->click(); // returns when the transfer has ended
    const std::string terminal = test::TerminalText(h.main().ComTerminal1());
    EXPECT_NE(terminal.find("Controller: MEGA32"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("Transmitting data...OK"), std::string::npos) << terminal;
    ASSERT_TRUE(AppHarness::waitFor([&] { return ReadBytes(dump).size() == 8192; }));
    const auto held = ReadBytes(dump);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + sent, held.begin())) << "image or checksum differs";
    EXPECT_TRUE(std::all_of(held.begin() + sent, held.end(), [](std::uint8_t b) { return b == 0xFF; }))
        << "the rest was not erased before the writes";
    EXPECT_EQ(h.main().AutoReflashArmed, 1);
    EXPECT_TRUE(h.main().ComPort1().isOpen());

    h.main().BEraseProgramClick();
    ASSERT_TRUE(AppHarness::waitFor([&] {
        const auto after = ReadBytes(dump);
        return after.size() == 8192 &&
               std::all_of(after.begin(), after.end(), [](std::uint8_t b) { return b == 0xFF; });
    }));
    EXPECT_NE(test::TerminalText(h.main().ComTerminal1()).find("Programm...OK"), std::string::npos);
}

} // namespace
