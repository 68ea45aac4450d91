// Arbitrary bytes as an .hcx file: the decoder and the reader behind it refuse or read them, never crash.
// The first byte picks the way in: the whole reader (a key set-up per input, slow), or the two layers with
// ciphers keyed once, either on the bytes as they are or on the bytes wrapped in valid layers first, so
// that the inner stage and the HEX reader behind it are reached too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "firmware-crypto/CipherManager.h"
#include "firmware-crypto/ECipherException.h"
#include "firmware-crypto/EStringFormat.h"
#include "main/FirmwareFile.h"
#include "platform/fake/RecordingTerminal.h"

namespace {
struct Keyed {
    rq::HcxKeys keys;
    rq::TCipherManager outer, inner;
    Keyed()
    {
        outer.InitKey(keys.HcxOuterKey);
        inner.InitKey(keys.HcxInnerKey);
    }
};

void CutAtNul(std::string& text)
{
    if (auto nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto state = std::make_unique<rq::FirmwareImageState>();
    static Keyed keyed;
    if (size == 0)
        return 0;
    rq::RecordingTerminal terminal;
    const int way = data[0] % 4;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (way == 0) {
        rq::ReadFirmwareText("fw.hcx", text, *state, terminal, true, keyed.keys);
        return 0;
    }
    const std::string_view original = text;
    std::string wrapped;
    if (way == 1) {
        wrapped = keyed.outer.EncodeString(keyed.inner.EncodeString(text));
        text = wrapped;
    }
    std::string plain;
    try {
        std::string inner = keyed.outer.DecodeString(text);
        CutAtNul(inner);
        plain = keyed.inner.DecodeString(inner);
        CutAtNul(plain);
    } catch (const rq::EStringFormat&) {
        return 0;
    } catch (const rq::ECipherException&) {
        __builtin_trap(); // both ciphers are keyed
    }
    // Wrapped bytes come back as they were, up to their first NUL.
    if (way == 1 && plain != original.substr(0, original.find('\0')))
        __builtin_trap();
    rq::ReadIntelHexRecords(plain, *state, terminal);
    return 0;
}
