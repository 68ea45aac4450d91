// The two key texts of the encrypted firmware files (settings HcxOuterKey, HcxInnerKey) and their defaults.
#pragma once
#include <string>
#include <string_view>

namespace rq {

// Windows-1252 bytes. Never written to the terminal, a log or a message.
inline constexpr std::string_view HcxOuterKeyDefault =
    "Rq7-Outer.Layer/2026:Blowfish+RipeMD256;CTS_chain#Base64~Firmware!Key\xA7"
    "90";
// The "%s" is part of the key and is never passed to a formatting routine.
inline constexpr std::string_view HcxInnerKeyDefault = "Gyrobrain\xB0Inner%sKey-\xDC"
                                                       "2\xDF=\xE9!Layer.41#xyz:)";

struct HcxKeys {
    std::string HcxOuterKey{HcxOuterKeyDefault};
    std::string HcxInnerKey{HcxInnerKeyDefault};
};

}  // namespace rq
