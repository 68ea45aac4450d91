/*
 * Decides on each poll tick which requests go out and when the link counts as lost; it sends
 * nothing itself but returns frames and view changes to the window. Until a 'G' reply sets
 * CBDebugOut, a tick asks only for the connection, unless the motor test runs. After that, odd
 * ticks poll the bus and even ticks carry the version, name, motor, debug and display requests.
 * Replies reset NoDataTicks, and too many even ticks without one drop the link again. Closing
 * takes two steps, FormClose and then FinishClose after the wait.
 */
#include "monitor/PollCycle.h"

#include <algorithm>

namespace rq {

namespace {

// The length field keeps the true payload size while data is padded: length 11 gives 12 bytes,
// length 4 gives 6 and length 0 none.
MonitorRequest Request(char command, std::uint8_t address, std::size_t length, std::vector<std::uint8_t> data = {})
{
    // SendFrame sends whole 3-byte groups: complete the payload with zeros unless the caller gave those bytes.
    data.resize(std::max(data.size(), (length + 2) / 3 * 3), 0);
    return MonitorRequest{static_cast<std::uint8_t>(command), address, length, std::move(data)};
}

// A request interval in ticks. An interval below one tick would divide by zero; it counts as one tick.
std::uint32_t IntervalTicks(int intervalMs)
{
    // The division truncates, so 120 ms counts as 2 ticks.
    return static_cast<std::uint32_t>(std::max(intervalMs / PollTickIntervalMs, 1));
}

std::uint8_t LowByte(int value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

} // namespace

PollCycle::PollCycle(std::uint8_t deviceMode) : DeviceMode(deviceMode) {}

std::uint8_t PollCycle::address() const
{
    return LowByte(controls.SEAdresse);
}

// Key n sets bit n, so latches 0 and 2 give 5.
std::uint8_t PollCycle::keyBits() const
{
    std::uint8_t bits = 0;
    for (std::size_t n = 0; n < KeyCount; ++n)
        if (KeyLatches[n] != 0)
            bits |= static_cast<std::uint8_t>(1u << n);
    return bits;
}

MonitorRequest PollCycle::ConnectRequest() const
{
    return Request('g', address(), 1);
}

MonitorRequest PollCycle::BSyncClick() const
{
    return ConnectRequest();
}

MonitorRequest PollCycle::BusPollRequest(std::uint8_t busAddress) const
{
    return Request('k', busAddress, 2);
}

MonitorRequest PollCycle::VersionRequest() const
{
    return Request('v', address(), 0);
}

MonitorRequest PollCycle::NameRequest() const
{
    return Request('a', address(), 1, {NameIndex});
}

// With zeros set, the sliders are ignored and the motors are told to stop.
MonitorRequest PollCycle::MotorRequest(bool zeros) const
{
    std::vector<std::uint8_t> motors(MotorCount, 0);
    if (!zeros)
        for (std::size_t m = 0; m < MotorCount; ++m)
            motors[m] = LowByte(controls.MotorSliders[m]);
    return Request('t', address(), MotorCount, std::move(motors));
}

MonitorRequest PollCycle::DebugRequest() const
{
    constexpr std::size_t DebugRequestLength = 11;
    std::vector<std::uint8_t> data(DebugRequestLength, 0);
    data[0] = LowByte(controls.RxSwitches);
    data[1] = LowByte(controls.RxSwitches >> 8);
    data[2] = keyBits();
    // The eight analog values fill bytes 3..10, the rest of the 11. Only the low byte is sent, so
    // a signed -1 travels as 255.
    for (std::size_t j = 0; j < controls.An.size(); ++j)
        data[3 + j] = LowByte(controls.An[j]);
    return Request('c', address(), DebugRequestLength, std::move(data));
}

MonitorRequest PollCycle::RemoteDisplayRequest() const
{
    // Two payload bytes; the byte that completes the group carries the key bits.
    const std::uint8_t visibility = controls.ParamWindowVisible ? ParamWindowVisibleCode : ParamWindowHiddenCode;
    return Request('h', address(), 2, {0, visibility, keyBits()});
}

// Goes to address 0 whatever SEAdresse holds, with four zero bytes as payload.
MonitorRequest PollCycle::ReleaseRequest() const
{
    return Request('i', 0, 4);
}

TickResult PollCycle::RxSwitch17Click()
{
    TickResult result;
    // Returns before counting, so a transfer freezes the tick phase and the no-data count.
    if (TransferActive != 0)
        return result;
    ++PollTickCount;

    const bool motorTest = controls.ChkMotorTest;
    if (!motorTest && !CBDebugOut) {
        result.frames.push_back(ConnectRequest());
        return result;
    }

    // Bus polls have the odd ticks to themselves; the motor test leaves those ticks empty.
    if (PollTickCount % 2 != 0) {
        if (motorTest)
            return result;
        result.frames.push_back(BusPollRequest(LowByte(static_cast<int>(BusPollAddress))));
        ++BusPollAddress;
        // Tested after the increment: with SEAnzahlSPS 3 the addresses run 1, 2, 3, 1. Both sides
        // are widened to 64 bits so that signed and unsigned values compare correctly.
        if (static_cast<std::int64_t>(controls.SEAnzahlSPS) < static_cast<std::int64_t>(BusPollAddress))
            BusPollAddress = 1;
        return result;
    }

    // The version comes first; names are requested only once it is known, one request per even
    // tick.
    if (!motorTest) {
        if (!VersionKnown)
            result.frames.push_back(VersionRequest());
        else if (NamesWanted)
            result.frames.push_back(NameRequest());
    }
    // Outside the motor test the motors still get zeros on every tenth tick, so they are held at
    // stop.
    if (PollTickCount % 10 == 0)
        result.frames.push_back(MotorRequest(!motorTest));
    if (!motorTest && CBDebugOut && PollTickCount % IntervalTicks(controls.REDebugIntervall) == 0)
        result.frames.push_back(DebugRequest());
    // Only even ticks get here, so an odd interval takes effect at its even multiples: 150 ms is 3
    // ticks, and 'h' goes out on ticks 6, 12, 18.
    if (!motorTest && PollTickCount % IntervalTicks(controls.RERemoteDisplayIntervall) == 0) {
        result.frames.push_back(RemoteDisplayRequest());
        // Cleared only after both 'c' and 'h' were built, so the two carry the same key bits in a
        // shared tick, and a latched press is not repeated in the next 'h'.
        KeyLatches.fill(0);
    }

    ++NoDataTicks;
    // The 61st even tick without a reply drops the link. Frames already collected in this tick are
    // still returned.
    if (NoDataTicks > NoDataTicksLimit)
        result.link = ShowNoConnection();
    return result;
}

// Clearing CBDebugOut sends the next ticks back to connect requests, and clearing NoDataTicks
// gives a new link the full allowance. VersionKnown is left alone; callers that need the version
// again clear it themselves.
LinkView PollCycle::resetLink(DisplaySituation situation)
{
    CBDebugOut = false;
    NoDataTicks = 0;
    LinkView view;
    view.connected = false;
    view.resetControls = true;
    view.lines = SituationLines(situation, DeviceMode);
    return view;
}

LinkView PollCycle::ShowNoConnection()
{
    return resetLink(DisplaySituation::NoConnection);
}

LinkView PollCycle::ReceiveDebugAck()
{
    CBDebugOut = true;
    LinkView view;
    view.connected = true;
    return view;
}

// Restarts the name requests at index 0 and cancels an earlier BitBtn4Click, so the next close
// takes the main window along unless it is pressed again.
ShowResult PollCycle::FormShow()
{
    ReturnToTerminal = false;
    NameIndex = 0;
    NamesWanted = true;
    return ShowResult{SituationLines(DisplaySituation::Shown, DeviceMode)};
}

AddressChangeResult PollCycle::SEAdresseChange(int newAddress)
{
    // Stored first, so every later request built from address() goes to the new device; clearing
    // VersionKnown below makes the poll ask that device for its version.
    controls.SEAdresse = newAddress;
    AddressChangeResult result;
    result.link = resetLink(DisplaySituation::AddressChanged);
    result.link.caption = DeviceMode == DeviceModePlc ? PlcConnectingCaption : ConnectingCaption;
    result.frames.push_back(ReleaseRequest());
    VersionKnown = false;
    return result;
}

// Sends zeros even when the motor test is on, so the slider values do not outlast the window.
std::vector<MonitorRequest> PollCycle::FormCloseQuery() const
{
    return {MotorRequest(true)};
}

CloseResult PollCycle::FormClose()
{
    CloseResult result;
    result.frames.push_back(ReleaseRequest());
    result.link = ShowNoConnection();
    return result;
}

bool PollCycle::FinishClose()
{
    // After the wait, so that a version reply that arrived meanwhile is forgotten too.
    VersionKnown = false;
    return !ReturnToTerminal;
}

TickResult PollCycle::keyEvent(int tag, std::uint8_t latch)
{
    // Only the four key buttons carry a Tag 0..3; anything else is not a display key and does nothing.
    if (tag < 0 || static_cast<std::size_t>(tag) >= KeyCount)
        return {};
    // Latched before the tick, so a request built in that tick already carries the change. The
    // extra tick also advances PollTickCount and so shifts the odd and even phase.
    KeyLatches[static_cast<std::size_t>(tag)] = latch;
    return RxSwitch17Click();
}

TickResult PollCycle::BTaste1MouseDown(int tag)
{
    return keyEvent(tag, 1);
}

TickResult PollCycle::BTaste1MouseUp(int tag)
{
    return keyEvent(tag, 0);
}

std::array<int, MotorCount> PollCycle::Slider_ALLEChange(int position)
{
    // Held to 0..255 so that the low byte sent by MotorRequest equals the slider value; 256 would
    // otherwise go out as 0.
    const int clamped = std::clamp(position, 0, MotorSliderMax);
    controls.MotorSliders.fill(clamped);
    return controls.MotorSliders;
}

} // namespace rq
