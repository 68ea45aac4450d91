#include "firmware-crypto/StringFormatMime64.h"

#include <array>
#include <cstdio>

#include "firmware-crypto/EStringFormat.h"

namespace rq {

namespace {
// Per byte: 0..63 a digit, Pad for '=', Skip for a separator, Bad for anything else.
constexpr std::uint8_t Pad = 64, Skip = 65, Bad = 66;

constexpr std::array<std::uint8_t, 256> MakeClasses()
{
    std::array<std::uint8_t, 256> c{};
    for (auto& v : c)
        v = Bad;
    for (std::size_t i = 0; i < TStringFormat_MIME64::CharTable.size(); ++i)
        c[static_cast<std::uint8_t>(TStringFormat_MIME64::CharTable[i])] = i < 64    ? std::uint8_t(i)
                                                                           : i == 64 ? Pad
                                                                                     : Skip;
    return c;
}
constexpr auto Classes = MakeClasses();

[[noreturn]] void ThrowInvalid()
{
    char buffer[250];
    std::snprintf(buffer, sizeof buffer, "Input is not an valid %s Format.", TStringFormat_MIME64::Name().data());
    throw EStringFormat(buffer);
}
} // namespace

bool TStringFormat_MIME64::IsValid(std::string_view text)
{
    for (char ch : text)
        if (Classes[static_cast<std::uint8_t>(ch)] == Bad)
            return false;
    return true;
}

std::string TStringFormat_MIME64::ToStr(std::string_view text)
{
    // The kept characters' values, '=' as Pad; missing characters of the last group count as '='.
    std::string values;
    values.reserve(text.size() + 3);
    for (char ch : text) {
        const std::uint8_t v = Classes[static_cast<std::uint8_t>(ch)];
        if (v == Bad)
            ThrowInvalid();
        if (v != Skip)
            values.push_back(char(v));
    }
    while (values.size() % 4 != 0)
        values.push_back(char(Pad));
    const std::size_t groups = values.size() / 4;
    // A group of four '=' anywhere refuses the whole text, also one behind the group where decoding ends.
    for (std::size_t g = 0; g < groups; ++g) {
        const char* q = values.data() + 4 * g;
        if (q[0] == char(Pad) && q[1] == char(Pad) && q[2] == char(Pad) && q[3] == char(Pad))
            ThrowInvalid();
    }

    std::string out(3 * groups, '\0');
    // The counter starts at three bytes per group and loses one per '='; the group where it is no longer
    // above 3 is the last one and keeps n bytes (a negative n takes bytes back from the groups before).
    long long n = 3 * static_cast<long long>(groups);
    std::size_t kept = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        std::uint32_t v = 0;
        int pads = 0;
        for (int k = 0; k < 4; ++k) {
            std::uint8_t c = static_cast<std::uint8_t>(values[4 * g + k]);
            if (c == Pad) {
                ++pads;
                c = 0;
            }
            v = (v << 6) | c;
        }
        n -= pads;
        out[kept] = char(v >> 16);
        out[kept + 1] = char((v >> 8) & 0xFF);
        out[kept + 2] = char(v & 0xFF);
        if (n > 3) {
            kept += 3;
            n -= 3;
            continue;
        }
        const long long length = static_cast<long long>(kept) + n;
        out.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
        return out;
    }
    out.resize(kept);
    return out;
}

std::string TStringFormat_MIME64::StrTo(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8) | p[i + 2];
        out.push_back(CharTable[v >> 18]);
        out.push_back(CharTable[(v >> 12) & 63]);
        out.push_back(CharTable[(v >> 6) & 63]);
        out.push_back(CharTable[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t v = std::uint32_t(p[i]) << 16;
        if (rest == 2)
            v |= std::uint32_t(p[i + 1]) << 8;
        out.push_back(CharTable[v >> 18]);
        out.push_back(CharTable[(v >> 12) & 63]);
        out.push_back(rest == 2 ? CharTable[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

} // namespace rq
