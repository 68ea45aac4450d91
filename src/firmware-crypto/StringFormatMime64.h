// The "MIME Base 64" text format: Base64 text to bytes and back.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace rq {

class TStringFormat_MIME64 {
public:
    // The 64 digits, '=' at position 64, then the 20 separators that decoding skips.
    static constexpr std::string_view CharTable = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="
                                                  " $()[]{},;:-_\\*\"'\t\n\r";
    static constexpr int Format() { return 4196; }
    static constexpr std::string_view Name() { return "MIME Base 64"; }

    // Every character is one of CharTable.
    static bool IsValid(std::string_view text);
    // Base64 text to bytes; throws EStringFormat for a text that is not valid or holds a group of four '='.
    static std::string ToStr(std::string_view text);
    // Bytes to standard Base64: '=' fills the last group, no line breaks.
    static std::string StrTo(std::string_view bytes);
};

}  // namespace rq
