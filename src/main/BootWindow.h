// What a bootloader session does to the main window: its buttons and the port's receivers.
#pragma once

namespace rq {

class BootWindow {
public:
    virtual ~BootWindow() = default;
    // Button1, Button2, BDebug and BReset together.
    virtual void setBootButtonsEnabled(bool enabled) = 0;
    // ComTerminal1 attached to the port (it receives every byte) or detached.
    virtual void setTerminalAttached(bool attached) = 0;
    // ComDataPacket1 attached to the port or detached.
    virtual void setSplitterAttached(bool attached) = 0;
};

}  // namespace rq
