// The PLC identity's device control: step and clock requests, week-minute texts, debug analog inputs, value dialog.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "monitor/MonitorReplies.h"
#include "monitor/PollCycle.h"

namespace rq {

inline constexpr int MinutesPerDay = 1440;
inline constexpr int DaysPerWeek = 7;
inline constexpr int WeekMinutesCount = DaysPerWeek * MinutesPerDay; // 10080
inline constexpr int WeekMinutesMax = WeekMinutesCount - 1;          // 10079, Saturday 23:59
inline constexpr const char* UnknownWeekMinutesText = "   ??:??";
inline constexpr const char* ResettingText = "Resetting...";
inline constexpr std::array<const char*, DaysPerWeek> WeekdayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};

inline constexpr std::uint16_t StepCommandRun = 0;
inline constexpr std::uint16_t StepCommandStop = 2;
inline constexpr int StepCountMin = 1;
// SEAnzahlSteps offers 65535, but 65535 + 1 wraps to 0, the run command; the step count is held to 65534.
inline constexpr int StepCountMax = 65534;

inline constexpr int DebugInputCount = 4;     // DB_Wert1..DB_Wert4
inline constexpr int DebugInputMax = 65535;   // range of the spin edits and of TrackBar1
inline constexpr int TemperatureOffset = 300; // T degrees Celsius is held as T x 10 + 300
inline constexpr double TemperatureMin = -30.0;
inline constexpr double TemperatureMax = 140.0;

// WeekMinutes of weekday (0 = Sunday .. 6 = Saturday), hour and minute; parts outside their ranges are
// held to them, so the result is always 0..10079.
std::uint16_t WeekMinutes(int weekday, int hour, int minute);
// The text of a WeekMinutes value: "Mo 09:20" for 2000, UnknownWeekMinutesText from 10080 on.
// Negative values have no weekday either and give UnknownWeekMinutesText too.
std::string FormatWeekMinutes(int value);

// 's' to address: the 16-bit command word, little-endian.
MonitorRequest PlcStepRequest(std::uint8_t address, std::uint16_t command);
MonitorRequest BStepRunClick(std::uint8_t address);  // 's' 0
MonitorRequest BStepStopClick(std::uint8_t address); // 's' 2
// 's' n + 1 with n the truncated value of SEAnzahlSteps, held to StepCountMin..StepCountMax.
MonitorRequest BStepOverClick(std::uint8_t address, double anzahlSteps);

// The PC's current time as the clock set reads it. dayOfWeek is the platform's day of the week, 1 = Sunday.
struct PcTime {
    int dayOfWeek = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
// 'u' to address 0: WeekMinutes and the seconds (held to 0..59, so a leap second stays valid), little-endian.
MonitorRequest BUhrStellenClick(const PcTime& now);

// The monitor's reset: the main window's 'R' to address 0 without payload (it also clears the terminal),
// then STOP down, "Resetting..." and the version asked for again by the poll.
struct PlcResetResult {
    MonitorRequest frame;
    StepButton pressed = StepButton::Stop;
    std::string statusText = ResettingText;
};
PlcResetResult BResetClick(PollCycle& poll);

// The four debug analog inputs and TrackBar1 that drives the one last changed or clicked.
class DebugAnalogInputs {
public:
    std::array<int, DebugInputCount> DB_Wert{};        // DB_Wert1..DB_Wert4
    std::array<std::string, DebugInputCount> LSWert{}; // LSWert1..LSWert4
    int TrackBarPosition = DebugInputMax;              // TrackBar1's position
    int TrackBarTag = 0;                               // 1..4: the input the track bar drives

    DebugAnalogInputs();

    // Change or click of DB_Wert n (1..4) with the spin edit's value; returns false for another n.
    bool DB_WertChange(int n, double value);
    // The track bar moved to position; returns the input it set (1..4), or 0 when it drives none.
    int TrackBar1Change(int position);
    // The value dialog's result for input n: ValueDialogValue read as a signed 16-bit number, held to 0..65535.
    bool ApplyDialogValue(int n, std::uint16_t valueDialogValue);
};

// The value dialog TFTime's logic: the caller sets ValueDialogValue, runs FormShow, lets the user edit the
// controls, runs FormClose and reads ValueDialogValue.
class ValueDialog {
public:
    static constexpr const char* Caption = "Zeiteinstellung";

    std::uint16_t ValueDialogValue = 0;
    bool RBAuswahl = true; // weekday and time chosen; false: RadioButton2, the temperature
    int CBTag = 0;         // selected item index, -1 when a weekday was typed instead of chosen
    int hour = 0;          // ETime
    int minute = 0;
    double SETemp = 0; // degrees Celsius, one decimal

    void FormShow();
    void FormClose();
};

} // namespace rq
