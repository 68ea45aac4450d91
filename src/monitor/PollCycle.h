// The monitor's poll cycle: the 50 ms tick and its requests, the link states, the keys and the motor test.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "monitor/DisplayMirror.h"

namespace rq {

inline constexpr int PollTickIntervalMs = 50;         // Timer1
inline constexpr std::uint32_t NoDataTicksLimit = 60; // even ticks without a link-keeping reply that are tolerated
inline constexpr int CloseSettleDelayMs = 100;        // FormClose waits this long before forgetting the version
inline constexpr int SettingsOpenDelayMs = 50;        // "Settings..." waits this long after stopping Timer1
inline constexpr std::size_t KeyCount = 4;            // display keys BTaste1..BTaste4
inline constexpr std::size_t MotorCount = 4;          // motor-test sliders
inline constexpr int MotorSliderMax = 255;
inline constexpr std::uint8_t ParamWindowVisibleCode = 255; // 'h' byte 1 while FRQ_Config is visible
inline constexpr std::uint8_t ParamWindowHiddenCode = 5;    // 'h' byte 1 otherwise

inline constexpr const char* ClockUnknownText = "??"; // LUhrzeit after a link reset
inline constexpr const char* ConnectingCaption = "Verbinde mit Rotorquadra...";
inline constexpr const char* PlcConnectingCaption = "Verbinde mit Voltrino...";

// One request for SendFrame: SendFrame(command, address, length, data.data()).
struct MonitorRequest {
    std::uint8_t command = 0;
    std::uint8_t address = 0;
    std::size_t length = 0;         // payload bytes
    std::vector<std::uint8_t> data; // the payload completed to whole 3-byte groups
    bool operator==(const MonitorRequest&) const = default;
};

// What the window shows of the link after a change; the window copies it into its controls.
struct LinkView {
    bool connected = false;             // CBDebugOut checked and PDisplay enabled
    bool resetControls = false;         // hide GB_DBAnalogOut and GB_DBDigitalOut, LUhrzeit := ClockUnknownText
    std::optional<DisplayLines> lines;  // new texts of LCD_Zeile1..LCD_Zeile4
    std::optional<std::string> caption; // new window caption
    bool operator==(const LinkView&) const = default;
};

// The values of the window's controls that the tick reads; the window keeps them current.
struct PollControls {
    int SEAdresse = 0;                  // truncated value, 0..26
    int SEAnzahlSPS = 1;                // truncated value, 1..26
    int REDebugIntervall = 100;         // ms
    int RERemoteDisplayIntervall = 150; // ms
    std::uint16_t RxSwitches = 0;       // bit j: RxSwitch17 + j is on
    std::array<int, 8> An{};            // positions of An0..An3 (An0..An2 signed), truncated values of An4..An7
    bool ChkMotorTest = false;
    std::array<int, MotorCount> MotorSliders{}; // Slider_Vorne, Slider_Hinten, Slider_Links, Slider_Rechts
    bool ParamWindowVisible = false;            // FRQ_Config is shown
};

// What a poll tick (or a handler that runs one) asks of the window.
struct TickResult {
    std::vector<MonitorRequest> frames; // to send in this order
    std::optional<LinkView> link;       // set when the no-connection state was entered
};

struct ShowResult {
    DisplayLines lines; // LCD_Zeile1..LCD_Zeile4
};

struct AddressChangeResult {
    LinkView link;
    std::vector<MonitorRequest> frames; // sent with Timer1 stopped
};

struct CloseResult {
    std::vector<MonitorRequest> frames; // sent after Timer1 is stopped
    LinkView link;                      // the no-connection state
};

// The poll state of the monitor. Everything the tick decides is a function of this object, so a
// test can drive any number of ticks without a window. State changes take effect when an operation
// is called; replies handled while its frames go out already see them.
class PollCycle {
public:
    explicit PollCycle(std::uint8_t deviceMode = DeviceModeMulticopter);

    // Fields shared with the frame reader and the other windows.
    std::uint8_t TransferActive = 0; // a firmware transfer owns the port; the tick does nothing
    std::uint32_t NoDataTicks = 0;   // even ticks since the last link-keeping reply
    std::uint8_t DeviceMode = DeviceModeMulticopter;
    std::uint32_t ChannelCount = 32;

    // State of the monitor unit.
    std::uint32_t PollTickCount = 0;
    std::uint32_t BusPollAddress = 1;
    std::array<std::uint8_t, KeyCount> KeyLatches{};
    bool ReturnToTerminal = false;
    bool VersionKnown = false;
    bool NamesWanted = true;
    std::uint8_t NameIndex = 0;
    bool CBDebugOut = false; // connected

    PollControls controls;

    // The poll tick (Timer1, the switches, the keys).
    TickResult RxSwitch17Click();
    // The connect request 'g'.
    MonitorRequest BSyncClick() const;
    // 'G' reply: connected.
    LinkView ReceiveDebugAck();
    // 'D', '0'..'4' and 'I' replies keep the link alive.
    void KeepLinkAlive() { NoDataTicks = 0; }
    // The no-connection state.
    LinkView ShowNoConnection();

    // Showing the window (after its settings were restored, with Timer1 enabled by the window).
    ShowResult FormShow();
    // The bus address changed to address (the spin edit's truncated value).
    AddressChangeResult SEAdresseChange(int address);
    // The close query: the motors stop.
    std::vector<MonitorRequest> FormCloseQuery() const;
    // Closing, up to the 100 ms wait.
    CloseResult FormClose();
    // Closing, after the wait; true when the main window closes with the monitor.
    bool FinishClose();
    // "Controller flashen && Terminal...": the main window stays open after the close.
    void BitBtn4Click() { ReturnToTerminal = true; }

    // Mouse down and up on the display key with the given Tag (0..3); each runs a tick.
    TickResult BTaste1MouseDown(int tag);
    TickResult BTaste1MouseUp(int tag);
    // "ALLE" moved: the four motor sliders take its position; returns their new positions.
    std::array<int, MotorCount> Slider_ALLEChange(int position);

    // The requests, built from the current state.
    MonitorRequest ConnectRequest() const;                     // 'g'
    MonitorRequest BusPollRequest(std::uint8_t address) const; // 'k'
    MonitorRequest VersionRequest() const;                     // 'v'
    MonitorRequest NameRequest() const;                        // 'a'
    MonitorRequest MotorRequest(bool zeros) const;             // 't'
    MonitorRequest DebugRequest() const;                       // 'c'
    MonitorRequest RemoteDisplayRequest() const;               // 'h'
    MonitorRequest ReleaseRequest() const;                     // 'i'

private:
    std::uint8_t address() const;
    std::uint8_t keyBits() const;
    LinkView resetLink(DisplaySituation situation);
    TickResult keyEvent(int tag, std::uint8_t latch);
};

} // namespace rq
