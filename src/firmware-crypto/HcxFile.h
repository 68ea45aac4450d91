// The two layers of an encrypted firmware file: Base64 of Blowfish-cmCTS text, twice, outer key outside.
#pragma once
#include <string>
#include <string_view>

#include "firmware-crypto/HcxKeys.h"

namespace rq {

// File text to the Intel HEX text inside. Each stage's result is cut at its first NUL byte.
// Throws EStringFormat or ECipherException (or std::bad_alloc) when the text cannot be decoded.
std::string DecodeHcxText(std::string_view fileText, const HcxKeys& keys);
// Plain text to file text: the inner key's layer first, then the outer key's.
std::string EncodeHcxText(std::string_view plainText, const HcxKeys& keys);

}  // namespace rq
