// The bootloader client against a board that answers anything: each write of the client is answered,
// 1 ms later on the virtual clock, by the next piece of the input. Connect, erase, program, verify,
// the EEPROM reset and leaving must neither crash nor read or write outside their buffers, and every
// session must give the port back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "support/BootClientRig.h"

using namespace rq;

namespace {

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

// The answers: pieces of [length byte][that many bytes], the last one cut short by the input's end.
class Answers {
public:
    Answers(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::string_view next()
    {
        if (at_ >= size_)
            return {};
        const std::size_t n = std::min<std::size_t>(data_[at_], size_ - at_ - 1);
        const std::string_view piece(reinterpret_cast<const char*>(data_ + at_ + 1), n);
        at_ += 1 + n;
        return piece;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

bool RxBufferSound(const BootConnectionState& boot)
{
    return boot.BootRxCount <= BootRxCapacity && boot.BootRxBuffer[boot.BootRxCount] == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first two bytes: the image size (up to 2 KiB, so that one input stays quick) and the file kind.
    if (size < 2)
        return 0;
    static auto firmware = std::make_unique<FirmwareImageState>();
    const std::uint32_t programSize = (data[0] | (data[1] & 0x07) << 8) + 1u;
    for (std::uint32_t i = 0; i < programSize; ++i)
        firmware->FirmwareImage[i] = static_cast<std::uint8_t>(i * 7);
    firmware->ProgramSize = programSize;

    test::BootClientRig rig(*firmware);
    BootloaderClient& client = rig.client;
    FakeSerialDevice& dev = *rig.dev;
    BootConnectionState& boot = rig.boot;
    client.FirmwareFileName = (data[1] & 0x08) ? "/fw/MEGA644/main.rqx" : "/fw/MEGA644/main.hex";
    client.STRxspeedup1_Checked = (data[1] & 0x10) != 0;

    Answers answers(data + 2, size - 2);
    dev.onWrite = [&](std::string_view) {
        const std::string piece(answers.next());
        if (!piece.empty())
            rig.clock.schedule(1, [&dev, piece] { dev.deliver(piece); });
    };
    Require(rig.open());

    if (client.ConnectBootloader(false)) {
        Require(boot.DetectedController != ctNone);
        Require(RxBufferSound(boot));
        if (client.EraseFlash() && client.WriteFlashImage(programSize))
            client.VerifyFlashImage(programSize);
        Require(RxBufferSound(boot));
        if (data[1] & 0x20)
            client.WriteEepromReset();
    }
    client.EndBootloaderSession();
    Require(RxBufferSound(boot));
    Require(!client.sessionOpen());
    Require(rig.window.buttonsEnabled && rig.window.terminalAttached() && rig.window.splitterAttached());
    return 0;
}
