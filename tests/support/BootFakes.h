// Stand-ins for the main window and the monitor as the bootloader client sees them.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "main/BootWindow.h"
#include "main/MonitorControl.h"
#include "platform/ComPort.h"
#include "platform/EventPump.h"
#include "platform/fake/FakeSerialDevice.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/fake/VirtualClock.h"

#include <gtest/gtest.h>

namespace rq::test {

// A port receiver that keeps what it got.
struct RecordingReceiver : PortReceiver {
    std::string got;
    void receive(std::string_view block) override { got.append(block); }
};

// The main window's side: the four buttons and the two receivers really attached to the port.
class FakeBootWindow : public BootWindow {
public:
    explicit FakeBootWindow(ComPort& port) : port_(port)
    {
        port_.attach(&terminal);
        port_.attach(&splitter);
    }
    void setBootButtonsEnabled(bool enabled) override
    {
        buttonsEnabled = enabled;
        log += enabled ? "buttons+ " : "buttons- ";
    }
    void setTerminalAttached(bool attached) override
    {
        attached ? port_.attach(&terminal) : port_.detach(&terminal);
        log += attached ? "terminal+ " : "terminal- ";
    }
    void setSplitterAttached(bool attached) override
    {
        attached ? port_.attach(&splitter) : port_.detach(&splitter);
        log += attached ? "splitter+ " : "splitter- ";
    }
    bool terminalAttached() const { return port_.isAttached(const_cast<RecordingReceiver*>(&terminal)); }
    bool splitterAttached() const { return port_.isAttached(const_cast<RecordingReceiver*>(&splitter)); }

    RecordingReceiver terminal, splitter;
    bool buttonsEnabled = true;
    std::string log;

private:
    ComPort& port_;
};

// The monitor's side: its flags, its poll timer and its four display lines, each change with its time.
class FakeMonitor : public MonitorControl, public StatusLines {
public:
    explicit FakeMonitor(const EventPump* clock = nullptr) : clock_(clock) {}

    void setTransferActive(bool active) override
    {
        transfer = active;
        note(active ? "transfer+" : "transfer-");
    }
    bool transferActive() const override { return transfer; }
    bool isShown() const override { return shown; }
    bool pollRunning() const override { return polling; }
    void stopPoll() override
    {
        polling = false;
        note("poll-");
    }
    void startPoll() override
    {
        polling = true;
        note("poll+");
    }
    void setWindowEnabled(bool enabled) override
    {
        windowEnabled = enabled;
        note(enabled ? "window+" : "window-");
    }
    StatusLines& statusLines() override { return *this; }
    void setLine(int index, std::string_view text) override
    {
        lines.at(static_cast<std::size_t>(index)) = std::string(text);
        history.at(static_cast<std::size_t>(index)).emplace_back(text);
        if (onLine)
            onLine(index, text);
    }

    struct Event {
        std::string what;
        std::int64_t atMs;
    };
    // Time of the last event named what, -1 when none.
    std::int64_t lastTime(const std::string& what) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->what == what)
                return it->atMs;
        return -1;
    }

    bool transfer = false;
    bool shown = false;
    bool polling = false;
    bool windowEnabled = true;
    std::array<std::string, 4> lines;
    std::array<std::vector<std::string>, 4> history;
    std::vector<Event> events;
    std::function<void(int index, std::string_view text)> onLine;  // after each display line is set

private:
    void note(const char* what) { events.push_back({what, clock_ ? clock_->nowMs() : 0}); }
    const EventPump* clock_;
};

// The device goes away (a pulled adapter) as the program writes `bytes` for the nth time: before the
// board behind dev.onWrite sees them, inside the wait for their answer.
inline void PullDeviceAt(FakeSerialDevice& dev, VirtualClock& clock, const std::string& bytes, int nth = 1)
{
    dev.onWrite = [&dev, &clock, board = dev.onWrite, bytes, nth, seen = 0](std::string_view written) mutable {
        if (written == bytes && ++seen == nth)
            clock.schedule(0, [&dev] { dev.pull(); });
        if (board)
            board(written);
    };
}

// Exactly one box was shown, the write error ("ERROR" / "Write Error - Comport disabled !", error icon).
inline ::testing::AssertionResult PortDisabledBoxOnce(const ScriptedDialogs& dialogs)
{
    if (dialogs.boxes.size() != 1)
        return ::testing::AssertionFailure() << dialogs.boxes.size() << " boxes";
    const auto& b = dialogs.boxes[0];
    if (b.caption != "ERROR" || b.text != "Write Error - Comport disabled !" || b.icon != MsgIcon::Error)
        return ::testing::AssertionFailure() << b.caption << " / " << b.text;
    return ::testing::AssertionSuccess();
}

}  // namespace rq::test
