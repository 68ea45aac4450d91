// Windows-1252 text: the byte encoding of the device, the files and the program's texts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace rq {

char32_t Cp1252ToUnicode(std::uint8_t byte);
// 0 when the code point has no Windows-1252 byte.
int UnicodeToCp1252(char32_t cp);
std::string Utf8FromCp1252(std::string_view text);
// Characters without a Windows-1252 byte become '?'.
std::string Cp1252FromUtf8(std::string_view text);

}  // namespace rq
