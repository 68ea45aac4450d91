#include "firmware-crypto/HcxFile.h"

#include "firmware-crypto/CipherManager.h"

namespace rq {

namespace {
// The text of a stage ends at its first NUL, as a text control holding it would end it.
void CutAtNul(std::string& text)
{
    if (auto nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
}
}  // namespace

std::string DecodeHcxText(std::string_view fileText, const HcxKeys& keys)
{
    TCipherManager manager;
    manager.InitKey(keys.HcxOuterKey);
    std::string inner = manager.DecodeString(fileText);
    CutAtNul(inner);
    manager.InitKey(keys.HcxInnerKey);
    std::string plain = manager.DecodeString(inner);
    CutAtNul(plain);
    return plain;
}

std::string EncodeHcxText(std::string_view plainText, const HcxKeys& keys)
{
    TCipherManager manager;
    manager.InitKey(keys.HcxInnerKey);
    const std::string inner = manager.EncodeString(plainText);
    manager.InitKey(keys.HcxOuterKey);
    return manager.EncodeString(inner);
}

}  // namespace rq
