/*
 * Turns page choices, debug records and channel records into what the window's switches, labels
 * and scope traces show. One table of input pages, built on first use, drives both the switch
 * layout and the titles of the digital traces, so the two agree on captions and on which inputs
 * are shown. The viewer parses a typed channel number, looks up its record and rewrites its labels
 * only after the number proved valid. The byte decoders do no range checks of their own; the
 * functions that call them test the length first.
 */
#include "monitor/PlcSignals.h"

#include <charconv>
#include <cstdio>

namespace rq {

namespace {

InputPage MakePage(std::string name, std::array<std::string, SwitchCount> captions, std::size_t visible,
                   std::size_t digital)
{
    return InputPage{std::move(name), std::move(captions), visible, digital};
}

std::array<InputPage, InputPageCount> BuildDebugTables()
{
    std::array<InputPage, InputPageCount> pages;
    std::array<std::string, SwitchCount> debug;
    for (std::size_t i = 0; i < SwitchCount; ++i)
        debug[i] = std::to_string(i);
    pages[0] = MakePage("Debug", debug, 16, 16);
    pages[1] = MakePage(
        "OnBoard", {"0", "1", "2", "3", "4", "5", "6", "7", "A0", "A1", "A2", "A3", "A4", "A5", "--", "--"}, 14, 8);
    // Position and caption part ways here: there is no 11, so switch 11 is captioned "12" and
    // switch 12 "A0". The 12 digital inputs are therefore switches 0 to 11.
    const std::array<std::string, SwitchCount> io = {"0", "1", "2",  "3",  "4",  "5",  "6",  "7",
                                                     "8", "9", "10", "12", "A0", "A1", "A2", "A3"};
    for (std::size_t p = 0; p < 4; ++p)
        pages[2 + p] = MakePage("IO-" + std::to_string(p), io, 16, 12);
    return pages;
}

// Reads b[at] and b[at + 1] unchecked, low byte first: 0x34 0x12 gives 0x1234. The caller must
// have checked the size.
std::uint16_t Word(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::int32_t Long(std::span<const std::uint8_t> b, std::size_t at)
{
    // Assembled unsigned so that a top byte of 0x80 or more is not shifted into a sign bit; the
    // cast then restores the sign, and FF FF FF FF becomes -1.
    const std::uint32_t u = std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
                            (std::uint32_t{b[at + 3]} << 24);
    return static_cast<std::int32_t>(u);
}

} // namespace

const std::array<InputPage, InputPageCount>& InputPages()
{
    static const std::array<InputPage, InputPageCount> pages = BuildDebugTables();
    return pages;
}

std::optional<PageSwitchResult> TabInputChange(int newTab, bool stepStopDown)
{
    if (newTab < 0 || static_cast<std::size_t>(newTab) >= InputPageCount)
        return std::nullopt;
    const InputPage& page = InputPages()[static_cast<std::size_t>(newTab)];
    PageSwitchResult result;
    for (std::size_t i = 0; i < SwitchCount; ++i) {
        SwitchView& s = result.switches[i];
        s.digitalGlyphs = i < page.digitalCount;
        s.visible = i < page.visibleCount;
        // Hidden switches get no caption either: on "OnBoard" switches 8 to 13 become "A0" to
        // "A5", while 14 and 15 keep their old text.
        if (s.visible && i >= LayoutCaptionCount)
            s.caption = page.captions[i];
    }
    result.redisplayDebugRecord = stepStopDown;
    return result;
}

std::array<bool, SwitchCount> SwitchStates(std::span<const std::uint8_t> payload, std::size_t page)
{
    std::array<bool, SwitchCount> on{};
    // Byte 0 is the program status, so page 0 starts at byte 1 and each page takes two bytes. Page
    // 1, switch 10 reads byte 3 + 1 = 4, bit 2.
    const std::size_t first = 2 * page + 1;
    for (std::size_t n = 0; n < SwitchCount; ++n) {
        const std::size_t at = first + n / 8;
        on[n] = at < payload.size() && ((payload[at] >> (n % 8)) & 1u) != 0;
    }
    return on;
}

bool SignalinScopeanzeigen1Click(ScopeData& scope, int selectedTab, std::uint32_t& scopePage)
{
    if (!scope.ChartReady || selectedTab < 0 || static_cast<std::size_t>(selectedTab) >= InputPageCount)
        return false;
    // Checked before anything is written, so a chart with too few series leaves scopePage and the
    // titles as they were.
    if (scope.chart().seriesCount() < SwitchCount)
        return false;
    scopePage = static_cast<std::uint32_t>(selectedTab);
    const InputPage& page = InputPages()[scopePage];
    for (std::size_t i = 0; i < SwitchCount; ++i) {
        ChartSeries& s = scope.chart().series(static_cast<unsigned>(i));
        s.setTitle(page.name + " " + page.captions[i]);
        s.setActive(i < page.visibleCount);
    }
    return true;
}

LinkChannelRecord DecodeLinkChannelRecord(std::span<const std::uint8_t> b)
{
    if (b.size() < LinkChannelRecordSize)
        return {};
    return LinkChannelRecord{b[0], b[1], b[2], b[3], b[4], Word(b, 5), Word(b, 7)};
}

const LinkChannelRecord& LinkChannelTable::at(long long n) const
{
    // Shared by all lookups outside the table; being static, it stays valid after the return. find
    // gives a null pointer instead, because its result can be written to.
    static const LinkChannelRecord empty{};
    if (n < 0 || n >= static_cast<long long>(Size))
        return empty;
    return records_[static_cast<std::size_t>(n)];
}

LinkChannelRecord* LinkChannelTable::find(long long n)
{
    if (n < 0 || n >= static_cast<long long>(Size))
        return nullptr;
    return &records_[static_cast<std::size_t>(n)];
}

std::string DigitalChannelText(std::uint8_t value)
{
    // For 0xA5 the result is "0xA5", LF CR, "10100101".
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", value);
    std::string text = std::string(hex) + "\n\r";
    for (int bit = 7; bit >= 0; --bit)
        text += ((value >> bit) & 1) ? '1' : '0';
    return text;
}

std::optional<long long> ParseChannelNumber(std::string_view line)
{
    while (!line.empty() && line.front() == ' ')
        line.remove_prefix(1);
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is removed first.
    if (!line.empty() && line.front() == '+')
        line.remove_prefix(1);
    long long n = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), n);
    // The whole line must be consumed: "12a" stops early and "1 2" stops at the blank, and both
    // give none, as does a number too large for long long.
    if (line.empty() || ec != std::errc{} || end != line.data() + line.size())
        return std::nullopt;
    return n;
}

std::string LinkViewer::ConversionError(std::string_view line)
{
    return "'" + std::string(line) + "' is not a valid integer value";
}

bool LinkViewer::ShowDigitalChannel(const LinkChannelTable& table, std::string_view line)
{
    const auto n = ParseChannelNumber(line);
    if (!n)
        return false;
    const LinkChannelRecord& r = table.at(*n);
    std::string text;
    if (r.digitalValid) {
        text = DigitalChannelText(r.digitalValue);
        LSenderDIG = std::to_string(r.digitalSender);
    }
    // Without valid digital data the text is emptied, but LSenderDIG keeps the last sender shown.
    LDigital = text;
    // The mark advances on each accepted click, even when the record holds no data. The 16-bit
    // step wraps from 65535 to 0 without a jump, since 65536 is a multiple of 8.
    LRxDatenDIG = ActivityText[DigitalStep % 8];
    ++DigitalStep;
    return true;
}

bool LinkViewer::ShowAnalogChannel(const LinkChannelTable& table, std::string_view line)
{
    const auto n = ParseChannelNumber(line);
    if (!n)
        return false;
    const LinkChannelRecord& r = table.at(*n);
    // Unlike the digital side, a record without valid analog data leaves both values and the
    // sender on display.
    if (r.analogValid) {
        LAN0 = std::to_string(r.analog0);
        LAN1 = std::to_string(r.analog1);
        LSenderAN = std::to_string(r.analogSender);
    }
    LRxDatenAN = ActivityText[AnalogStep % 8];
    ++AnalogStep;
    return true;
}

std::optional<NavDataRecord> DecodeNavData(std::span<const std::uint8_t> payload)
{
    if (payload.size() < NavDataMinimumSize)
        return std::nullopt;
    // Coordinates arrive as signed integers in units of 1e-7 degree: 525200000 becomes 52.52. The
    // size check above covers offset 24, the highest one read.
    return NavDataRecord{Long(payload, 0) / 10000000.0, Long(payload, 4) / 10000000.0, payload[24]};
}

std::string SatelliteText(std::uint8_t satellites)
{
    return "Sat# " + std::to_string(satellites);
}

} // namespace rq
