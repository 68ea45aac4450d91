/*
 * Scans the text once from left to right (blanks, sign, radix prefix, digits), one index carrying
 * the position from step to step. Decimal and hexadecimal share the digit loop but differ in their
 * limit and in how the sign is applied. Failure is an empty result; the wording of a complaint is
 * built separately.
 */
#include "platform/IntegerText.h"

namespace rq {

std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';

    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Text with no digits ends here: empty, blank, "-", "$" or "0x".
    if (i == text.size())
        return std::nullopt;

    // Accumulated in 64 bits; the limits below keep it from overflowing.
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
        // Decimal lets 2147483648 through because -2147483648 fits; without a minus it is refused
        // after the loop.
        if (value > (hex ? 0xFFFFFFFFull : 0x80000000ull))
            return std::nullopt;
    }
    if (hex) {
        // Two's complement of the 32-bit pattern, negated when a sign came first.
        std::uint32_t bits = static_cast<std::uint32_t>(value);
        // Unsigned subtraction wraps: "-$1" gives FFFFFFFF, which is -1.
        if (negative)
            bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }
    if (!negative && value > 0x7FFFFFFFull)
        return std::nullopt;
    const std::int64_t signedValue = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(signedValue);
}

std::string InvalidIntegerText(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid integer value";
}

}  // namespace rq
