// The monitor's recording of the debug channels: the chart's series, the run states START / PAUSE /
// STOPP, the scope step, the x window and the stored mask of visible series.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ChartModel.h"
#include "platform/Dialogs.h"

namespace rq {

class SettingsStore;

// A message box the monitor shows with an OK button.
struct ScopeMessage {
    std::string caption;
    std::string text;
    MsgIcon icon = MsgIcon::None;
    bool operator==(const ScopeMessage&) const = default;
};

class ScopeData {
public:
    static constexpr std::uint8_t MulticopterMode = 1;
    static constexpr std::uint8_t PlcMode = 0;
    static constexpr unsigned DigitalTraceCount = 16;
    static constexpr std::uint32_t DefaultActiveSeries = 65535;
    static constexpr double AnzahlPunkteMin = 10;
    static constexpr double AnzahlPunkteMax = 1000;
    static constexpr double AnzahlPunkteDefault = 200;
    static constexpr Rgb Navy = 0x000080;
    static constexpr Rgb Orange = 0xFF8000;
    static constexpr Rgb Series15Colour = 0x8080C0;
    static constexpr std::array<Rgb, 4> PlcAnalogColors = {0xFF0000, 0x00FF00, 0x00FFFF, 0xFFFF00};

    // deviceMode: 1 the multicopter identity, 0 the PLC identity (16 digital traces before the channels).
    explicit ScopeData(std::uint8_t deviceMode = MulticopterMode);
    ScopeData(const ScopeData&) = delete;
    ScopeData& operator=(const ScopeData&) = delete;

    ChartModel& chart() { return chart_; }
    const ChartModel& chart() const { return chart_; }
    // Series of channel k (chart index AnalogSeriesOffset + k); the first paint must have run.
    ChartSeries& channelSeries(unsigned k) { return chart_.series(AnalogSeriesOffset + k); }
    const ChartSeries& channelSeries(unsigned k) const { return chart_.series(AnalogSeriesOffset + k); }

    // Fields of the monitor window and of its unit that the chart shares.
    std::uint8_t DeviceMode;
    std::uint32_t ChannelCount = 32;
    bool ScopeRunning = false; // the frame reader calls ScopeTick only while set
    std::int32_t ScopeX = 1;
    bool ScopeRestartPending = true;
    bool ChartReady = false; // the window sets it when its whole first-paint set-up has completed
    bool MonitorFirstPaintPending = true;
    std::uint8_t AnalogSeriesOffset;
    bool TitlesFromDevice = true;
    bool NamesWanted = true;
    std::uint8_t NameIndex = 0;
    std::uint32_t ActiveSeries = DefaultActiveSeries; // read by the first paint

    // The controls that the run states set or read; the window mirrors them.
    std::string BStartCaption = "START";
    bool RadioButtonsEnabled = true; // RBDigital "Digital-Ein" and RBAnalog "Analog-Ein"
    bool AnalogChecked = true;       // RBAnalog (the multicopter identity checks it)
    bool DigitalChecked = false;     // RBDigital
    double SEAnzahlPunkte = AnzahlPunkteDefault;

    // The series part of the first paint (once): creates the series with titles, colours, axes and
    // visibility from ActiveSeries. Returns false when it had already run. The window then creates
    // the labels, binds the series list, connects the terminal and sets ChartReady.
    bool FirstPaintSetup();
    // The colour rule of every paint: navy series become orange, chart series 15 gets 8080C0.
    void ApplyPaintColours();
    // Font colour of channel k's value label: chart series k's colour under the same rule.
    Rgb LabelColour(unsigned k) const;

    // BStart: START or PAUSE by the caption. processMessages runs the pending events between the
    // caption change and the stop of the PAUSE path. Returns the error boxes to show.
    std::vector<ScopeMessage> BStartClick(const std::function<void()>& processMessages = {});
    void BStopClick();
    // OnChange of SEAnzahlPunkte (and of the controls bound to it): value is SEAnzahlPunkte's value,
    // kept within 10 to 1000; the width is applied at once unless the chart runs.
    void SEAnzahlPunkteChange(double value);
    // The scope step, for every 'D' frame while ScopeRunning, before the frame's samples.
    // scopePage selects the payload bytes of the PLC identity's digital traces.
    std::vector<ScopeMessage> ScopeTick(std::span<const std::uint8_t> payload, std::uint32_t scopePage = 0);
    // One sample v of channel k (the 16-bit value as sent: signed for the multicopter, unsigned for
    // the PLC, shown as (v - 300) x 0.1 while the PLC's temperature toggle of the channel is down).
    std::optional<ScopeMessage> AddScopeSample(unsigned k, std::uint16_t v, bool temperature = false);

    // The series that a CSV file holds, from chart index CsvFirstSeries() on: the channels; in the PLC
    // identity the kind that is recorded, the 16 digital traces while "Digital-Ein" is checked.
    std::size_t CsvFirstSeries() const { return DeviceMode == PlcMode && !DigitalChecked ? AnalogSeriesOffset : 0; }
    std::size_t CsvSeriesCount() const
    {
        return DeviceMode == PlcMode && DigitalChecked ? DigitalTraceCount : ChannelCount;
    }

    // Mask of the active channel series, bit k = series k.
    std::uint32_t ActiveSeriesMask() const;
    // ActiveSeries from / to the settings section "Debug"; stored only while TitlesFromDevice is set.
    void LoadActiveSeries(const SettingsStore& settings);
    void StoreActiveSeries(SettingsStore& settings) const;

private:
    int anzahlPunkte() const { return static_cast<int>(SEAnzahlPunkte); }
    ChartModel chart_;
};

} // namespace rq
