// What the bootloader client and the firmware update need of the monitor window.
#pragma once

#include "platform/StatusLines.h"

namespace rq {

class MonitorControl {
public:
    virtual ~MonitorControl() = default;
    // Sets or clears TransferActive; while it is set the monitor's poll tick does nothing.
    virtual void setTransferActive(bool active) = 0;
    // Reads TransferActive.
    virtual bool transferActive() const = 0;
    // True while the monitor window is visible.
    virtual bool isShown() const = 0;
    // True while the monitor's poll timer (its Timer1) runs.
    virtual bool pollRunning() const = 0;
    // Stops the poll timer.
    virtual void stopPoll() = 0;
    // Starts the poll timer.
    virtual void startPoll() = 0;
    // Enables or disables the monitor window (disabled while a re-flash runs).
    virtual void setWindowEnabled(bool enabled) = 0;
    // The four display lines LCD_Zeile1..LCD_Zeile4.
    virtual StatusLines& statusLines() = 0;
};

}  // namespace rq
