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

// Any valid text, by the counter rule.
std::string ToStrGeneral(std::string_view text)
{
    // The kept characters' values ('=' as Pad), separators left out; missing characters of the last
    // group count as '='.
    std::string values(text.size() + 3, char(Pad));
    auto* const first = reinterpret_cast<std::uint8_t*>(values.data());
    auto* w = first;
    std::uint8_t bad = 0;
    for (char ch : text) {
        const std::uint8_t v = Classes[static_cast<std::uint8_t>(ch)];
        bad |= std::uint8_t(v == Bad);
        *w = v;
        w += v != Skip;
    }
    if (bad)
        ThrowInvalid();
    const std::size_t kept = std::size_t(w - first);
    const std::size_t groups = (kept + 3) / 4;
    for (std::size_t k = kept; k < groups * 4; ++k)
        first[k] = Pad;

    // The counter starts at three bytes per group and loses one per '='; the group where it is no longer
    // above 3 is the last one and keeps n bytes (a negative n takes back bytes of the groups before).
    // A group of four '=' refuses the whole text, also one behind the group where decoding ends.
    std::string out(3 * groups, '\0');
    auto* o = reinterpret_cast<std::uint8_t*>(out.data());
    const std::uint8_t* q = first;
    long long n = 3 * static_cast<long long>(groups);
    long long length = -1;
    bool fourPads = false;
    for (std::size_t g = 0; g < groups; ++g, q += 4, o += 3) {
        std::uint32_t v = 0;
        int pads = 0;
        for (int k = 0; k < 4; ++k) {
            const std::uint8_t c = q[k];
            pads += c == Pad;
            v = (v << 6) | (c == Pad ? 0u : c);
        }
        fourPads |= pads == 4;
        o[0] = std::uint8_t(v >> 16);
        o[1] = std::uint8_t(v >> 8);
        o[2] = std::uint8_t(v);
        if (length >= 0)
            continue;
        n -= pads;
        if (n > 3)
            n -= 3;
        else
            length = static_cast<long long>(3 * g) + n;
    }
    if (fourPads)
        ThrowInvalid();
    out.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return out;
}
}  // namespace

bool TStringFormat_MIME64::IsValid(std::string_view text)
{
    for (char ch : text)
        if (Classes[static_cast<std::uint8_t>(ch)] == Bad)
            return false;
    return true;
}

std::string TStringFormat_MIME64::ToStr(std::string_view text)
{
    // One pass for text whose '=' all come after the last digit (standard Base64, with or without
    // separators); any other text goes through the general counter rule.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    auto* o = reinterpret_cast<std::uint8_t*>(out.data());
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto* const end = p + text.size();
    std::uint32_t acc = 0;
    int digits = 0; // digits in acc
    std::size_t pads = 0;
    while (p < end) {
        // Four digits in a row make three bytes at once.
        if (digits == 0 && pads == 0 && end - p >= 4) {
            const std::uint8_t v0 = Classes[p[0]], v1 = Classes[p[1]], v2 = Classes[p[2]], v3 = Classes[p[3]];
            if ((v0 | v1 | v2 | v3) < 64) {
                const std::uint32_t v = (std::uint32_t(v0) << 18) | (std::uint32_t(v1) << 12) | (v2 << 6) | v3;
                o[0] = std::uint8_t(v >> 16);
                o[1] = std::uint8_t(v >> 8);
                o[2] = std::uint8_t(v);
                o += 3;
                p += 4;
                continue;
            }
        }
        const std::uint8_t v = Classes[*p++];
        if (v < 64) {
            if (pads > 0)
                return ToStrGeneral(text);
            acc = (acc << 6) | v;
            if (++digits == 4) {
                o[0] = std::uint8_t(acc >> 16);
                o[1] = std::uint8_t(acc >> 8);
                o[2] = std::uint8_t(acc);
                o += 3;
                acc = 0;
                digits = 0;
            }
        } else if (v == Pad) {
            ++pads;
        } else if (v == Bad) {
            ThrowInvalid();
        }
    }
    // The last group: r digits and 4 - r '=' keep r - 1 bytes; more '=' than that make a group of four.
    if ((digits == 0 && pads > 0) || (digits > 0 && pads > std::size_t(4 - digits)))
        ThrowInvalid();
    if (digits > 1) {
        acc <<= 6 * (4 - digits);
        o[0] = std::uint8_t(acc >> 16);
        if (digits == 3)
            o[1] = std::uint8_t(acc >> 8);
        o += digits - 1;
    }
    out.resize(std::size_t(o - reinterpret_cast<std::uint8_t*>(out.data())));
    return out;
}

std::string TStringFormat_MIME64::StrTo(std::string_view bytes)
{
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    char* o = out.data();
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, o += 4) {
        const std::uint32_t v = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8) | p[i + 2];
        o[0] = CharTable[v >> 18];
        o[1] = CharTable[(v >> 12) & 63];
        o[2] = CharTable[(v >> 6) & 63];
        o[3] = CharTable[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t v = std::uint32_t(p[i]) << 16;
        if (rest == 2)
            v |= std::uint32_t(p[i + 1]) << 8;
        o[0] = CharTable[v >> 18];
        o[1] = CharTable[(v >> 12) & 63];
        if (rest == 2)
            o[2] = CharTable[(v >> 6) & 63];
    }
    return out;
}

}  // namespace rq
