// Text to integer the way the platform's conversion reads it: decimal or "$"/"0x" hexadecimal, 32 bits.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rq {

// Leading blanks, an optional sign, then decimal digits, or "$" / "0x" / "0X" and hexadecimal digits;
// nothing may follow. Decimal must fit 32 bits signed; hexadecimal up to FFFFFFFF wraps to 32 bits
// signed ("$FFFFFFFF" is -1). Anything else gives nothing.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// The conversion's complaint about a text that is no integer: "'abc' is not a valid integer value".
std::string InvalidIntegerText(std::string_view text);

}  // namespace rq
