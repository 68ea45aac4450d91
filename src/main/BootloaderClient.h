// The client side of the board's serial bootloader: connect, erase, program, verify, leave, EEPROM reset.
// Every wait is a message-pumping delay, so received bytes, ticks and clicks run inside it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "main/BootConnection.h"
#include "main/BootWindow.h"
#include "main/FirmwareImage.h"
#include "main/FormatBuffer.h"
#include "main/FrameWriter.h"
#include "main/MonitorControl.h"
#include "platform/ComPort.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/TerminalOut.h"

namespace rq {

// The line before every EndBootloaderSession of the update and the EEPROM reset.
inline constexpr const char* BootResetText = "\n\rReset...";

// One row of the controller table: what the 't' answer's device code means.
struct ControllerInfo {
    ControllerType type;
    std::uint8_t deviceCode;
    const char* terminalLine;
    std::uint32_t sizeLimit;  // the largest ProgramSize accepted
    const char* nameText;     // must occur in the firmware file's path; nullptr: no name test
};

// The recognised controllers; nullptr for any other device code.
const ControllerInfo* FindController(std::uint8_t deviceCode);

class BootloaderClient {
public:
    BootloaderClient(ComPort& port, EventPump& pump, TerminalOut& terminal, Dialogs& dialogs, FrameWriter& writer,
                     BootConnectionState& boot, FirmwareImageState& firmware, BootWindow& window);
    ~BootloaderClient();
    BootloaderClient(const BootloaderClient&) = delete;
    BootloaderClient& operator=(const BootloaderClient&) = delete;

    // The monitor whose TransferActive, poll timer and display lines a session uses; nullptr: none.
    void setMonitor(MonitorControl* monitor) { monitor_ = monitor; }
    MonitorControl* monitor() const { return monitor_; }

    // Read by every connection: the firmware file's full path (name test, .rqx switch) and "STRx 2x speed".
    std::string FirmwareFileName;
    bool STRxspeedup1_Checked = false;

    // Opens a connection; EndBootloaderSession must follow whatever it returns.
    bool ConnectBootloader(bool checkFileName);
    // Leaves the bootloader and gives the port back to the terminal and the frame reader.
    void EndBootloaderSession();
    // True from ConnectBootloader until EndBootloaderSession.
    bool sessionOpen() const { return sessionOpen_; }
    // Whether the pieces shown "while the port is open" are written: also after the port was lost
    // during this session, so that the operation's outcome ("ERROR") still shows.
    bool showsPortLines() const { return port_.isOpen() || (sessionOpen_ && portLost_); }

    // Waits until BootRxCount reaches minimum or the passes' time (200 ms each) has passed.
    void WaitForRxCount(std::uint32_t minimum, int passes);
    // Waits for the acknowledge of the last command, ending as soon as it arrived; true when BootRxBuffer[0]
    // is a carriage return.
    bool WaitForAck();

    // Empties BootRxBuffer, then writes the bytes in one write while the port is open.
    void SendBootCommand(std::span<const std::uint8_t> bytes);
    void SendBootCommand(std::initializer_list<std::uint8_t> bytes);
    // A single-byte command through BootTxByte.
    void SendBootByte(std::uint8_t command);
    // Data after a command (block bytes), without emptying BootRxBuffer.
    void SendBootData(std::span<const std::uint8_t> bytes);
    // The port's raw receive event: appends the waiting bytes to BootRxBuffer.
    void ComPort1RxChar(std::size_t count);

    bool EraseFlash();
    bool WriteFlashImage(std::uint32_t size);
    bool StreamRqxRecords(std::uint32_t size);
    bool VerifyFlashImage(std::uint32_t size);
    // Waits for count bytes, then compares the first `significant` of them (count when larger).
    bool CompareReadBlock(const std::uint8_t* expected, const std::uint8_t* received, std::uint32_t count,
                          std::uint32_t significant);

    // The EEPROM reset: asks, connects, writes four 0xFF bytes into the EEPROM, leaves.
    void ReinitEeprom();
    void WriteEepromReset();

    // One of the monitor's display lines (0..3 = LCD_Zeile1..4); nothing without a monitor.
    void setStatusLine(int index, std::string_view text);
    // The monitor's TransferActive; nothing (false) without a monitor.
    void setTransferActive(bool active);
    bool transferActive() const;

    // Closes the port, sets the rate, opens it; a failed open is reported in the terminal (false).
    bool ReopenPort(int baudCode);

    ComPort& port() { return port_; }
    EventPump& pump() { return pump_; }
    TerminalOut& terminal() { return terminal_; }
    BootConnectionState& boot() { return boot_; }
    FirmwareImageState& firmware() { return firmware_; }

private:
    // The device went away while the session owned the port: reported once, as a failed write is.
    void PortLost();
    bool WakeBootloader();
    void SwitchBaudRate(std::uint8_t deviceCode);
    bool SendFlashBlock(std::uint32_t index);
    bool ReadAndCompareBlock(std::uint32_t index, std::uint32_t significant);
    // The bytes of [offset, offset + size) of the image; zeros past its end, never read outside it.
    std::span<const std::uint8_t> ImageSlice(std::size_t offset, std::size_t size);
    void putWhileOpen(std::string_view text, Rgb colour);

    ComPort& port_;
    EventPump& pump_;
    TerminalOut& terminal_;
    Dialogs& dialogs_;
    FrameWriter& writer_;
    BootConnectionState& boot_;
    FirmwareImageState& firmware_;
    BootWindow& window_;
    MonitorControl* monitor_ = nullptr;
    FormatBuffer format_;
    std::vector<std::uint8_t> padded_;  // an image slice that reaches past the image's end
    bool sessionOpen_ = false;
    bool portLost_ = false;  // the port was lost during this session
};

}  // namespace rq
