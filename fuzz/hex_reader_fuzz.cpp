// Arbitrary bytes as an Intel HEX file: no crash, no access outside the image or the text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "main/FirmwareFile.h"
#include "platform/fake/RecordingTerminal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto state = std::make_unique<rq::FirmwareImageState>(); // kept between inputs, as in a run
    rq::RecordingTerminal terminal;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    rq::ReadFirmwareText("fw.hex", text, *state, terminal, true, rq::HcxKeys{});
    if (state->ProgramSize > rq::FirmwareImageState::FirmwareImageSize)
        __builtin_trap();
    return 0;
}
