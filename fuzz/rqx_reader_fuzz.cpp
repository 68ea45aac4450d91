// Arbitrary bytes as an .rqx file: no crash, no access outside the image or the text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "main/FirmwareFile.h"
#include "platform/fake/RecordingTerminal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto state = std::make_unique<rq::FirmwareImageState>();
    rq::RecordingTerminal terminal;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    rq::ReadFirmwareText("fw.rqx", text, *state, terminal, true, rq::HcxKeys{});
    if (state->ProgramSize > rq::FirmwareImageState::FirmwareImageSize || state->ProgramSize > size)
        __builtin_trap();
    return 0;
}
