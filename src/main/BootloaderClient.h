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

// Delays, waits and retry counts of the bootloader exchange (milliseconds unless named otherwise).
inline constexpr int ConnectSettleMs = 100;       // before and after purging, ahead of the reset frame
inline constexpr int ResetFrameSettleMs = 50;     // after the reset frame, before the terminal is detached
inline constexpr int WakeupCounterLimit = 100;    // wake-up passes, inner and outer loop together
inline constexpr int WakeupEscDelayMs = 20;       // after ESC
inline constexpr int WakeupAaDelayMs = 80;        // after 0xAA: the tag must have arrived by then
inline constexpr int WakeupDotEvery = 10;         // counter values
inline constexpr int WakeupOuterDelayMs = 10;     // after the inner loop, before the tag test
inline constexpr int TagSettleMs = 250;           // after the tag, before the first command
inline constexpr int CommandSettleMs = 50;        // between a purge and the next command
inline constexpr int BaudSwitchSettleMs = 150;    // after 'H', before the port changes its rate
inline constexpr int RxWaitPassMs = 200;          // one pass of WaitForRxCount
inline constexpr int RxWaitPasses = 10;           // passes of every WaitForRxCount caller
inline constexpr int AckPollMs = 5;               // one poll of WaitForAck and of the read-back wait
inline constexpr int AckPolls = 200;              // about 1 s
inline constexpr int AckPollsStr91x = 1000;       // about 5 s
inline constexpr int AckDotEvery = 100;           // polls
inline constexpr int ReadBackPolls = 150;         // about 0.75 s per block, whatever the controller
inline constexpr int RqxStartDelayMs = 250;       // after 'C', before its acknowledge is awaited
inline constexpr int RqxPurgeSettleMs = 50;       // after the purge, before the first record
inline constexpr int RqxMaxFailures = 2;          // a record is sent at most twice
inline constexpr int BlockDotEvery = 10;          // blocks
inline constexpr int ExitLeadMs = 100;            // before 'E'
inline constexpr int ExitSettleMs = 200;          // after 'E'
inline constexpr int MonitorResumeDelayMs = 500;  // before the shown monitor polls again

inline constexpr std::uint8_t BootAck = 0x0D;       // carriage return
inline constexpr std::uint8_t BootCrcError = 0x22;  // the bootloader's CRC-error answer
inline constexpr std::uint8_t WakeupEsc = 0x1B;
inline constexpr std::uint8_t WakeupAa = 0xAA;
inline constexpr const char* BootTag = "RQBL";
// The line before every EndBootloaderSession of the update and the EEPROM reset.
inline constexpr const char* ResetText = "\n\rReset...";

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
const ControllerInfo* FindController(ControllerType type);

class BootloaderClient {
public:
    BootloaderClient(ComPort& port, EventPump& pump, TerminalOut& terminal, Dialogs& dialogs, FrameWriter& writer,
                     BootConnectionState& boot, FirmwareImageState& firmware, BootWindow& window);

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

    // Waits until BootRxCount reaches minimum or the passes have run.
    void WaitForRxCount(std::uint32_t minimum, int passes);
    // Waits for the acknowledge of the last command; true when BootRxBuffer[0] is a carriage return.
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
};

}  // namespace rq
