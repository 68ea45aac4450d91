// The PLC identity's signal displays: input pages, digital trace pages, the channel table and viewer, the 'Q' reply.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/ScopeData.h"

namespace rq {

inline constexpr std::size_t SwitchCount = 16;       // RxSwitch1..RxSwitch16
inline constexpr std::size_t InputPageCount = 6;     // Debug, OnBoard, IO-0..IO-3
inline constexpr std::size_t OfferedPageCount = 2;   // TabInput offers Debug and OnBoard
inline constexpr std::size_t LayoutCaptionCount = 8; // switches 0..7 keep their layout captions

struct InputPage {
    std::string name;
    std::array<std::string, SwitchCount> captions;
    std::size_t visibleCount = 0;
    std::size_t digitalCount = 0;
};

// The six input pages, built once on first use.
const std::array<InputPage, InputPageCount>& InputPages();

// What one switch shows after a page switch.
struct SwitchView {
    bool digitalGlyphs = false; // off/on pictures are images 2 and 3, otherwise 0 and 1
    bool visible = false;
    std::optional<std::string> caption; // new caption; none keeps the current one
    bool operator==(const SwitchView&) const = default;
};

struct PageSwitchResult {
    std::array<SwitchView, SwitchCount> switches;
    bool redisplayDebugRecord = false; // run the 'D' handler again on DebugRecordCopy
};

// TabInputChange: the switches for page newTab; none for a page that does not exist (also a negative one).
std::optional<PageSwitchResult> TabInputChange(int newTab, bool stepStopDown);

// "Diese Signal in Scope anzeigen...": the digital traces take the titles and visibility of the page
// selectedTab and scopePage becomes it. Nothing unless scope.ChartReady and the page exists. Returns true
// when the traces changed and the series list must be re-attached.
bool SignalinScopeanzeigen1Click(ScopeData& scope, int selectedTab, std::uint32_t& scopePage);

// The switches' on/off states from a debug record: switch n = 8 s + p shows bit p of payload byte
// 2 x page + 1 + s, the bytes that the page's digital traces plot. Bytes beyond the payload read as 0.
std::array<bool, SwitchCount> SwitchStates(std::span<const std::uint8_t> payload, std::size_t page);

// The number of analog channels in the PLC identity's debug record (the monitor's ChannelCount there).
inline constexpr std::uint32_t PlcChannelCount = 4;

// One entry of the main window's table of communication channels.
struct LinkChannelRecord {
    std::uint8_t analogValid = 0;
    std::uint8_t digitalValid = 0;
    std::uint8_t digitalSender = 0;
    std::uint8_t analogSender = 0;
    std::uint8_t digitalValue = 0;
    std::uint16_t analog0 = 0;
    std::uint16_t analog1 = 0;
    bool operator==(const LinkChannelRecord&) const = default;
};

// The record as 9 packed bytes in field order, 16-bit values little-endian. A shorter span is a record
// with both flags clear, so no field is read beyond the data.
inline constexpr std::size_t LinkChannelRecordSize = 9;
LinkChannelRecord DecodeLinkChannelRecord(std::span<const std::uint8_t> bytes);

// The 65,536 records, all with both flags clear at start.
class LinkChannelTable {
public:
    static constexpr std::size_t Size = 65536;
    LinkChannelTable() : records_(Size) {}
    // Record n; a channel number outside 0..65535 reads as a record with both flags clear.
    const LinkChannelRecord& at(long long n) const;
    LinkChannelRecord* find(long long n);

private:
    std::vector<LinkChannelRecord> records_;
};

// The channel viewer TFLink's labels and activity marks.
class LinkViewer {
public:
    static constexpr const char* Caption = "Kommunikationskan\xE4le";
    static constexpr const char* NoDataText = "<keine Daten>";
    static constexpr const char* ActivityText = "|/-\\|/-\\";

    std::string LDigital = NoDataText;
    std::string LSenderDIG = "#";
    char LRxDatenDIG = '?';
    std::string LAN0 = NoDataText;
    std::string LAN1 = NoDataText;
    std::string LSenderAN = "#";
    char LRxDatenAN = '?';
    std::uint16_t DigitalStep = 0;
    std::uint16_t AnalogStep = 0;

    // A click on a line of CBAdresseDIG / CBAdresseAN. A line that is no decimal number is the platform's
    // conversion error: returns false and changes nothing; the window reports ConversionError(line).
    bool ShowDigitalChannel(const LinkChannelTable& table, std::string_view line);
    bool ShowAnalogChannel(const LinkChannelTable& table, std::string_view line);

    static std::string ConversionError(std::string_view line);
};

// The digital text of a record: "0x" and two upper-case hex digits, LF CR, then bits 7 to 0.
std::string DigitalChannelText(std::uint8_t value);
// A channel list line as a decimal number (optional sign, surrounding blanks allowed); none if it is not one.
std::optional<long long> ParseChannelNumber(std::string_view line);

// The fields of the 'Q' payload that the handler reads.
struct NavDataRecord {
    double first = 0;  // first coordinate, degrees
    double second = 0; // second coordinate, degrees
    std::uint8_t satellites = 0;
    bool operator==(const NavDataRecord&) const = default;
};
inline constexpr std::size_t NavDataMinimumSize = 25; // up to and including the satellite count
// Decodes a 'Q' payload; none when it is too short to hold the satellite count.
std::optional<NavDataRecord> DecodeNavData(std::span<const std::uint8_t> payload);
// LNrSat's text: "Sat# " and the count.
std::string SatelliteText(std::uint8_t satellites);

} // namespace rq
