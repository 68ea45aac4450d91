#include "main/PlcSettings.h"

#include "platform/Cp1252.h"

namespace rq {

namespace {

int DigitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string RefusedText(const char* key, const std::string& value, const char* allowed)
{
    return std::string("\n\rFEHLER: Einstellung [Plc] ") + key + " = \"" + Cp1252FromUtf8(value) +
           "\" ung\xFCltig (erlaubt: " + allowed +
           ") - keine \xDC"
           "bertragung\n\r";
}

} // namespace

std::optional<std::uint32_t> ParsePlcSettingNumber(std::string_view text)
{
    text = Trimmed(text);
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const int d = DigitValue(c, base);
        if (d < 0)
            return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

PlcSettings LoadPlcSettings(const SettingsStore& store)
{
    PlcSettings s;
    if (const auto text = store.value(PlcSection, "MemorySize")) {
        const auto v = ParsePlcSettingNumber(*text);
        if (v && *v >= PlcMemorySizeMin && *v <= PlcMemorySizeMax)
            s.MemorySize = *v;
        else
            s.error += RefusedText("MemorySize", *text, "10..8192");
    }
    if (const auto text = store.value(PlcSection, "StartAddress")) {
        const auto v = ParsePlcSettingNumber(*text);
        if (v && *v <= 0xFFFFu)
            s.StartAddress = static_cast<std::uint16_t>(*v);
        else
            s.error += RefusedText("StartAddress", *text, "0..65535 oder 0x0000..0xFFFF");
    }
    return s;
}

} // namespace rq
