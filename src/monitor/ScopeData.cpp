/*
 * Records debug samples as chart series over a running x position, ScopeX, and moves the visible x
 * window along with it. FirstPaintSetup has to create the series first; BStartClick then sets the
 * running state, ScopeTick advances ScopeX for a frame and AddScopeSample places that frame's
 * samples at the same x. The button caption doubles as state: x advances and channel samples are
 * added only while it reads PAUSE. A pause keeps the recording for the next START, whereas a stop
 * sets ScopeRestartPending, which makes that START clear it.
 */
#include "monitor/ScopeData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/SettingsStore.h"

namespace rq {

namespace {

constexpr const char* DebugSection = "Debug";
constexpr const char* ActiveSeriesKey = "ActiveSeries";
constexpr const char* StartCaption = "START";
constexpr const char* PauseCaption = "PAUSE";

// ScopeX can stand at the largest 32-bit value, so callers add 1 in 64 bits and the result is cut
// back to 2147483647 here instead of overflowing.
int ClampToInt(std::int64_t v)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

ScopeData::ScopeData(std::uint8_t deviceMode)
    : DeviceMode(deviceMode), AnalogSeriesOffset(deviceMode == MulticopterMode ? 0 : DigitalTraceCount)
{
    // The x window before the first START: the default width from position 1.
    chart_.bottomAxis().setMinMax(1, AnzahlPunkteDefault);
    // Digital trace 15 is drawn at 45 or 47, so -1 to 48 holds all 16 traces with a margin of one.
    chart_.leftAxis().setMinMax(-1, 48);
    chart_.leftAxis().setIncrement(1);
    chart_.leftAxis().setVisible(false);
    chart_.rightAxis().setAutomatic(true);
    chart_.rightAxis().setIncrement(1);
    chart_.rightAxis().setSpan(1, 99);
}

bool ScopeData::FirstPaintSetup()
{
    if (!MonitorFirstPaintPending)
        return false;
    // Cleared before the series are created, so a second call cannot add them twice.
    MonitorFirstPaintPending = false;
    ScopeX = 1;
    if (DeviceMode == PlcMode) {
        for (unsigned i = 0; i < DigitalTraceCount; ++i) {
            ChartSeries& s = chart_.addSeries();
            s.setTitle("Debug " + std::to_string(i));
            s.setVerticalAxis(ChartVerticalAxis::Left);
            s.setStairs(true);
            s.setInvertedStairs(true);
            s.setActive(true);
            s.setShowInLegend(DigitalChecked);
        }
    }
    // In the multicopter mode channel 20 takes the colour of series 4, which this loop has already
    // created.
    for (unsigned k = 0; k < ChannelCount; ++k) {
        std::optional<Rgb> colour;
        if (DeviceMode == PlcMode)
            colour = PlcAnalogColors[k % PlcAnalogColors.size()];
        else if (k >= 16)
            colour = chart_.series(k - 16).colour();
        ChartSeries& s = chart_.addSeries(colour);
        s.setTitle("Analog" + std::to_string(k));
        s.setVerticalAxis(ChartVerticalAxis::Right);
        s.setInvertedStairs(true);
        // The test k < 32 comes first because shifting a 32-bit mask by 32 or more is undefined.
        // The default 65535 shows channels 0 to 15 and hides the rest.
        s.setActive(k < 32 && ((ActiveSeries >> k) & 1u) != 0);
        s.setShowInLegend(AnalogChecked);
    }
    return true;
}

void ScopeData::ApplyPaintColours()
{
    // Only real changes are written, so a paint does not mark the chart changed again.
    for (std::size_t i = 0; i < chart_.seriesCount(); ++i) {
        ChartSeries& s = chart_.series(i);
        if (s.colour() == Navy)
            s.setColour(Orange);
        // Runs after the navy rule, so series 15 ends with its own colour even if it was navy.
        if (i == 15 && s.colour() != Series15Colour)
            s.setColour(Series15Colour);
    }
}

Rgb ScopeData::LabelColour(unsigned k) const
{
    Rgb c = k < chart_.seriesCount() ? chart_.series(k).colour() : 0;
    if (c == Navy)
        c = Orange;
    if (k == 15)
        c = Series15Colour;
    return c;
}

std::vector<ScopeMessage> ScopeData::BStartClick(const std::function<void()>& processMessages)
{
    std::vector<ScopeMessage> boxes;
    if (BStartCaption == PauseCaption) {
        BStartCaption = StartCaption;
        // Frames handled now neither advance nor add: the caption already reads START.
        if (processMessages)
            processMessages();
        ScopeRunning = false;
        chart_.setScrollBar({true, 1, ClampToInt(std::int64_t{ScopeX} + 1), ClampToInt(std::int64_t{ScopeX} + 1)});
        // The next START goes on at the present ScopeX instead of clearing the series.
        ScopeRestartPending = false;
        return boxes;
    }
    if (!TitlesFromDevice) {
        NameIndex = 0;
        NamesWanted = true;
        TitlesFromDevice = true;
    }
    if (ScopeRestartPending) {
        ScopeX = 1;
        // The PLC mode clears 32 + 16 = 48 series with the default channel count. The loop also
        // stops at seriesCount, so a START before the first paint clears nothing.
        const std::size_t restart = DeviceMode == PlcMode ? ChannelCount + DigitalTraceCount : ChannelCount;
        for (std::size_t k = 0; k < restart && k < chart_.seriesCount(); ++k) {
            ChartSeries& s = chart_.series(k);
            // The visibility is saved and put back around the clearing, so a restart keeps the
            // user's choice of series.
            const bool active = s.active();
            if (DeviceMode == PlcMode)
                s.setShowInLegend((k < DigitalTraceCount) == DigitalChecked);
            else
                s.setShowInLegend(true);
            s.setActive(false);
            s.clear();
            s.setActive(active);
        }
        // Clearing cannot fail here, so the "FEHLER1.1" box of the chart component has no cause.
    }
    // A pause leaves the radio buttons disabled; only BStopClick enables them again.
    RadioButtonsEnabled = false;
    const int n = anzahlPunkte();
    ChartAxis& bottom = chart_.bottomAxis();
    // With a width of 200, resuming at ScopeX 350 shows 150 to 350, while a fresh start shows 1 to
    // 200.
    if (n < ScopeX) {
        if (!bottom.setMaximum(ScopeX) || !bottom.setMinimum(bottom.maximum() - n))
            boxes.push_back({"FEHLER1", "FEHLER", MsgIcon::None});
    } else {
        if (!bottom.setMinimum(1) || !bottom.setMaximum(n))
            boxes.push_back({"FEHLER2", "FEHLER", MsgIcon::None});
    }
    ScopeRunning = true;
    chart_.setScrollBar({false, 1, ClampToInt(std::int64_t{ScopeX} + 1), ClampToInt(std::int64_t{ScopeX} + 1)});
    BStartCaption = PauseCaption;
    return boxes;
}

void ScopeData::BStopClick()
{
    ScopeRunning = false;
    chart_.setScrollBar({true, 1, ScopeX, ScopeX});
    ScopeRestartPending = true;
    BStartCaption = StartCaption;
    RadioButtonsEnabled = true;
}

// std::clamp would pass NaN through, and converting NaN to int is undefined, so NaN becomes the
// default width. A value of 5 becomes 10.
void ScopeData::SEAnzahlPunkteChange(double value)
{
    SEAnzahlPunkte = std::isnan(value) ? AnzahlPunkteDefault : std::clamp(value, AnzahlPunkteMin, AnzahlPunkteMax);
    if (ScopeRunning)
        return; // the scope step applies the width
    const int n = anzahlPunkte();
    ChartAxis& bottom = chart_.bottomAxis();
    // With the right edge at 200, a width of 500 gives 1 to 500; with the edge at 800, a width of
    // 200 gives 600 to 800.
    if (n > bottom.maximum())
        bottom.setMinMax(1, n);
    else
        bottom.setMinimum(bottom.maximum() - n);
}

std::vector<ScopeMessage> ScopeData::ScopeTick(std::span<const std::uint8_t> payload, std::uint32_t scopePage)
{
    std::vector<ScopeMessage> boxes;
    if (!ChartReady)
        return boxes;
    // At the largest value x stands still and further points share it, because another increment
    // would overflow.
    if (BStartCaption == PauseCaption && ScopeX < std::numeric_limits<std::int32_t>::max())
        ++ScopeX;
    // Page 0 reads payload bytes 1 and 2, page 1 bytes 3 and 4. Bit 5 of the second byte is signal
    // 13, drawn at 39 or 41.
    if (DeviceMode == PlcMode && DigitalChecked) {
        // Signal n = 8 s + p is bit p of byte b + s, stacked on the left axis at 3 n (off) or 3 n + 2 (on).
        const std::uint64_t b = 2ull * scopePage + 1;
        for (unsigned s = 0; s < 2; ++s) {
            const std::uint8_t byte = b + s < payload.size() ? payload[b + s] : 0;
            for (unsigned p = 0; p < 8; ++p) {
                const unsigned n = 8 * s + p;
                const double y = ((byte >> p) & 1u) ? 3.0 * n + 2 : 3.0 * n;
                if (n >= chart_.seriesCount() || !chart_.series(n).add(ScopeX, y, chart_.series(n).colour()))
                    boxes.push_back({"FEHLER1.2", "FEHLER1.2", MsgIcon::None});
            }
        }
    }
    ChartAxis& bottom = chart_.bottomAxis();
    // With a width of 200 and the edge at 200, ScopeX 202 moves the edge to 201 and the left side
    // to 1; the next step gives 2 to 202.
    if (ScopeX > bottom.maximum()) {
        bottom.setMaximum(ScopeX - 1);
        const int n = anzahlPunkte();
        if (n < bottom.maximum())
            bottom.setMinimum(bottom.maximum() - n);
    }
    return boxes;
}

std::optional<ScopeMessage> ScopeData::AddScopeSample(unsigned k, std::uint16_t v, bool temperature)
{
    if (!ChartReady || BStartCaption != PauseCaption || !AnalogChecked)
        return std::nullopt;
    const std::size_t index = std::size_t{AnalogSeriesOffset} + k;
    double y;
    Rgb colour;
    if (DeviceMode == PlcMode) {
        colour = PlcAnalogColors[k % PlcAnalogColors.size()];
        // With the temperature toggle a raw 523 is drawn as 22.3.
        y = temperature ? (static_cast<double>(v) - 300.0) * 0.1 : static_cast<double>(v);
    } else {
        colour = k % 16 < chart_.seriesCount() ? chart_.series(k % 16).colour() : 0;
        // The same 16 bits are read as signed here, so 65535 is drawn as -1.
        y = static_cast<std::int16_t>(v);
    }
    // The range tests stand before add, so a series that does not exist is never accessed; the
    // message text is the channel number.
    if (k >= ChannelCount || index >= chart_.seriesCount() || !chart_.series(index).add(ScopeX, y, colour))
        return ScopeMessage{"FEHLER1.4", std::to_string(k), MsgIcon::None};
    return std::nullopt;
}

std::uint32_t ScopeData::ActiveSeriesMask() const
{
    std::uint32_t mask = 0;
    for (unsigned k = 0; k < ChannelCount && k < 32; ++k) {
        const std::size_t index = std::size_t{AnalogSeriesOffset} + k;
        if (index < chart_.seriesCount() && chart_.series(index).active())
            mask |= 1u << k;
    }
    return mask;
}

void ScopeData::LoadActiveSeries(const SettingsStore& settings)
{
    // The value is kept as a signed 32-bit number: bit 31 set reads as a negative value.
    ActiveSeries = static_cast<std::uint32_t>(settings.integer(DebugSection, ActiveSeriesKey, DefaultActiveSeries));
}

void ScopeData::StoreActiveSeries(SettingsStore& settings) const
{
    // The cast matches LoadActiveSeries: a mask with all 32 bits set is stored as -1 and reads
    // back as the full mask.
    if (TitlesFromDevice)
        settings.setInteger(DebugSection, ActiveSeriesKey, static_cast<std::int32_t>(ActiveSeriesMask()));
}

} // namespace rq
