#include "monitor/PlcControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace rq {

namespace {

MonitorRequest Request(char command, std::uint8_t address, std::vector<std::uint8_t> data)
{
    // SendFrame sends whole 3-byte groups: the payload is completed with zeros.
    const std::size_t length = data.size();
    data.resize((length + 2) / 3 * 3, 0);
    return MonitorRequest{static_cast<std::uint8_t>(command), address, length, std::move(data)};
}

void PutWord(std::vector<std::uint8_t>& data, std::uint16_t word)
{
    data.push_back(static_cast<std::uint8_t>(word & 0xFF));
    data.push_back(static_cast<std::uint8_t>(word >> 8));
}

// A spin edit's value truncated toward zero and held to lo..hi; NaN gives lo.
int Truncated(double value, int lo, int hi)
{
    if (!(value >= lo))
        return lo;
    if (value >= hi)
        return hi;
    return static_cast<int>(value);
}

} // namespace

std::uint16_t WeekMinutes(int weekday, int hour, int minute)
{
    weekday = std::clamp(weekday, 0, DaysPerWeek - 1);
    hour = std::clamp(hour, 0, 23);
    minute = std::clamp(minute, 0, 59);
    return static_cast<std::uint16_t>(weekday * MinutesPerDay + hour * 60 + minute);
}

std::string FormatWeekMinutes(int value)
{
    if (value < 0 || value >= WeekMinutesCount)
        return UnknownWeekMinutesText;
    const int inDay = value % MinutesPerDay;
    char time[8];
    std::snprintf(time, sizeof time, "%02i:%02i", inDay / 60, inDay % 60);
    return std::string(WeekdayNames[static_cast<std::size_t>(value / MinutesPerDay)]) + " " + time;
}

MonitorRequest PlcStepRequest(std::uint8_t address, std::uint16_t command)
{
    std::vector<std::uint8_t> data;
    PutWord(data, command);
    return Request('s', address, std::move(data));
}

MonitorRequest BStepRunClick(std::uint8_t address)
{
    return PlcStepRequest(address, StepCommandRun);
}

MonitorRequest BStepStopClick(std::uint8_t address)
{
    return PlcStepRequest(address, StepCommandStop);
}

MonitorRequest BStepOverClick(std::uint8_t address, double anzahlSteps)
{
    const int n = Truncated(anzahlSteps, StepCountMin, StepCountMax);
    return PlcStepRequest(address, static_cast<std::uint16_t>(n + 1));
}

MonitorRequest BUhrStellenClick(const PcTime& now)
{
    std::vector<std::uint8_t> data;
    PutWord(data, WeekMinutes(now.dayOfWeek - 1, now.hour, now.minute));
    PutWord(data, static_cast<std::uint16_t>(std::clamp(now.second, 0, 59)));
    return Request('u', 0, std::move(data));
}

PlcResetResult BResetClick(PollCycle& poll)
{
    poll.VersionKnown = false;
    return PlcResetResult{Request('R', 0, {})};
}

DebugAnalogInputs::DebugAnalogInputs()
{
    LSWert.fill(FormatWeekMinutes(0));
}

bool DebugAnalogInputs::DB_WertChange(int n, double value)
{
    if (n < 1 || n > DebugInputCount)
        return false;
    const int v = Truncated(value, 0, DebugInputMax);
    const auto i = static_cast<std::size_t>(n - 1);
    DB_Wert[i] = v;
    // Tag 0 while the position moves, so the track bar's own change event sets no input.
    TrackBarTag = 0;
    TrackBarPosition = DebugInputMax - v;
    TrackBarTag = n;
    LSWert[i] = FormatWeekMinutes(v);
    return true;
}

int DebugAnalogInputs::TrackBar1Change(int position)
{
    TrackBarPosition = std::clamp(position, 0, DebugInputMax);
    const int n = TrackBarTag;
    if (n < 1 || n > DebugInputCount)
        return 0;
    // Setting the spin edit runs its change handler, which ties the track bar to it again.
    DB_WertChange(n, DebugInputMax - TrackBarPosition);
    return n;
}

bool DebugAnalogInputs::ApplyDialogValue(int n, std::uint16_t valueDialogValue)
{
    const int value = static_cast<std::int16_t>(valueDialogValue);
    return DB_WertChange(n, std::max(value, 0));
}

void ValueDialog::FormShow()
{
    const int v = std::min<int>(ValueDialogValue, WeekMinutesMax);
    ValueDialogValue = static_cast<std::uint16_t>(v);
    hour = (v % MinutesPerDay) / 60;
    minute = (v % MinutesPerDay) % 60;
    CBTag = v / MinutesPerDay;
    SETemp = std::clamp((v - TemperatureOffset) * 0.1, TemperatureMin, TemperatureMax);
}

void ValueDialog::FormClose()
{
    int v = 0;
    if (RBAuswahl) {
        // A typed weekday leaves CBTag at -1: the value comes out negative and the input then becomes 0.
        v = CBTag * MinutesPerDay + std::clamp(hour, 0, 23) * 60 + std::clamp(minute, 0, 59);
    } else {
        // The spin edit shows tenths: round to them first, so 20.2 (held as 20.19999...) stores 502, not 501.
        const double t = std::isnan(SETemp) ? 0.0 : std::clamp(SETemp, TemperatureMin, TemperatureMax);
        v = static_cast<int>(std::lround(t * 10)) + TemperatureOffset;
    }
    ValueDialogValue = static_cast<std::uint16_t>(v);
}

} // namespace rq
