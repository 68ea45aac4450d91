#include "main/BootloaderClient.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "main/Crc16.h"
#include "main/PortOpenError.h"
#include "main/PortWrite.h"

namespace rq {

namespace {

// Delays, waits and retry counts of the bootloader exchange (milliseconds unless named otherwise).
constexpr int ConnectSettleMs = 100;       // before and after purging, ahead of the reset frame
constexpr int ResetFrameSettleMs = 50;     // after the reset frame, before the terminal is detached
constexpr int WakeupCounterLimit = 100;    // wake-up passes, inner and outer loop together
constexpr int WakeupEscDelayMs = 20;       // after ESC
constexpr int WakeupAaDelayMs = 80;        // after 0xAA: the tag must have arrived by then
constexpr int WakeupDotEvery = 10;         // counter values
constexpr int WakeupOuterDelayMs = 10;     // after the inner loop, before the tag test
constexpr int TagSettleMs = 250;           // after the tag, before the first command
constexpr int CommandSettleMs = 50;        // between a purge and the next command
constexpr int BaudSwitchSettleMs = 150;    // after 'H', before the port changes its rate
constexpr int RxWaitPassMs = 200;          // one pass of WaitForRxCount
constexpr int RxWaitPasses = 10;           // passes of every WaitForRxCount caller
constexpr int PollMs = 5;                  // longest poll of the ack and read-back waits
constexpr int AckLimitMs = 1000;           // 200 polls
constexpr int AckLimitStr91xMs = 5000;     // 1,000 polls
constexpr int AckDotEveryMs = 500;         // every 100 polls
constexpr int ReadBackLimitMs = 750;       // 150 polls per block, whatever the controller
constexpr int RqxStartDelayMs = 250;       // after 'C', before its acknowledge is awaited
constexpr int RqxPurgeSettleMs = 50;       // after the purge, before the first record
constexpr int RqxMaxFailures = 2;          // a record is sent at most twice
constexpr int BlockDotEvery = 10;          // blocks
constexpr int ExitLeadMs = 100;            // before 'E'
constexpr int ExitSettleMs = 200;          // after 'E'
constexpr int MonitorResumeDelayMs = 500;  // before the shown monitor polls again

constexpr std::uint8_t BootAck = 0x0D;       // carriage return
constexpr std::uint8_t BootCrcError = 0x22;  // the bootloader's CRC-error answer
constexpr std::uint8_t WakeupEsc = 0x1B;
constexpr std::uint8_t WakeupAa = 0xAA;
constexpr const char* BootTag = "RQBL";

constexpr int LineConnecting = 2;  // LCD_Zeile3: status word
constexpr int LineProgress = 3;    // LCD_Zeile4: progress

// The controllers and what each accepts. ctMega32's row gives no size of its own; 30,719 (0x77FF, 30 KB - 1)
// follows MEGA644's 62 KB - 1: the MEGA32's 32 KB of flash less 2 KB for the bootloader, less one byte.
constexpr ControllerInfo ControllerTable[] = {
    {ctMega32, 0x72, "\n\rController: MEGA32", 0x77FF, nullptr},
    {ctMega644, 0x74, "\n\rController: MEGA644", 0xF7FF, "MEGA644"},
    {ctStr91x, 0xE0, "\n\rController: STR91x", 0x3FFFF, "STR9"},
    {ctMega168, 0x78, "\n\rController: MEGA168", 0x3F7FF, "MEGA168"},
    {ctMega8, 0x76, "\n\rController: MEGA8", 0x1F7FF, "MEGA8"},
};

constexpr const char* ConnectingStatus = "Connecting...";
constexpr const char* ConnectingText = "\r\nConnecting (ggf. Resetten).";
constexpr const char* DotText = ".";
constexpr const char* TimeoutText = "\n\rTIMEOUT!";
constexpr const char* OkText = "OK";
constexpr const char* ErrorText = "ERROR";
constexpr const char* UnknownControllerText = "\n\rController: %02X unknown - ABORT";
constexpr const char* ProgramSizeText = "\n\rERROR: Programsize > %d Bytes !!!";
constexpr const char* MismatchText = "\n\rERROR: Controllertype mismatch !";
constexpr const char* BootloaderVersionText = "\n\rBootloader V";
constexpr const char* SwitchingBaudText = "\n\rSwitching to higher baudrate...";
constexpr const char* BufferText = "\n\rBuffer: ";
constexpr const char* BytesText = " Bytes";
constexpr const char* NoBufferText = "\n\rTransmit-Buffer: nicht unterst\xFCtzt - ABBRUCH";
constexpr const char* CrcErrorAnswerText = ".CRC-ERROR.";
constexpr const char* ProgressLineText = "\r                              \rTransmitting data... %d%%";
constexpr const char* ProgressStatusText = "Progress: %3d%%";
constexpr const char* ProgressDoneText = "Progress: 100%%";
constexpr const char* RecordFailedText = "\n\rCRC error. File damaged.\n";
constexpr const char* VerifyingText = "\n\rVerifying data";
constexpr const char* ReadBackTimeoutText = "TIMEOUT";
constexpr const char* ReadBackMismatchText = " Pos %d: %02X != %02X ";
constexpr const char* EepromCaption = "EEPROM initalisieren...";
constexpr const char* EepromQuestion =
    "Wollen Sie wirklich das EEPROM neu initalisieren ?\n\nAlle Parameter werden auf Defaultwerte zur\xFC"
    "ckgesetzt !";
constexpr const char* EepromHeading = "EEPROM neu initalisieren:";
constexpr const char* EepromPrepareText = "\n\rEEPROM init. vorbereiten...";

constexpr std::uint8_t EepromResetSize = 4;
constexpr std::uint8_t EepromResetValue = 0xFF;

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

int Percent(std::uint64_t part, std::uint64_t whole)
{
    return whole == 0 ? 0 : static_cast<int>(part * 100 / whole);
}

}  // namespace

const ControllerInfo* FindController(std::uint8_t deviceCode)
{
    for (const ControllerInfo& c : ControllerTable)
        if (c.deviceCode == deviceCode)
            return &c;
    return nullptr;
}

BootloaderClient::BootloaderClient(ComPort& port, EventPump& pump, TerminalOut& terminal, Dialogs& dialogs,
                                   FrameWriter& writer, BootConnectionState& boot, FirmwareImageState& firmware,
                                   BootWindow& window)
    : port_(port), pump_(pump), terminal_(terminal), dialogs_(dialogs), writer_(writer), boot_(boot),
      firmware_(firmware), window_(window)
{
}

BootloaderClient::~BootloaderClient()
{
    if (sessionOpen_)
        port_.onLost = nullptr;
}

void BootloaderClient::PortLost()
{
    if (portLost_)
        return;
    portLost_ = true;
    ShowPortDisabled(dialogs_);
}

void BootloaderClient::setStatusLine(int index, std::string_view text)
{
    if (monitor_)
        monitor_->statusLines().setLine(index, text);
}

void BootloaderClient::setTransferActive(bool active)
{
    if (monitor_)
        monitor_->setTransferActive(active);
}

bool BootloaderClient::transferActive() const
{
    return monitor_ && monitor_->transferActive();
}

void BootloaderClient::putWhileOpen(std::string_view text, Rgb colour)
{
    if (showsPortLines())
        terminal_.put(text, colour);
}

// ---- sending and receiving ----

void BootloaderClient::SendBootCommand(std::span<const std::uint8_t> bytes)
{
    boot_.ClearRx();
    WriteToPort(port_, dialogs_, bytes.data(), bytes.size());
}

void BootloaderClient::SendBootCommand(std::initializer_list<std::uint8_t> bytes)
{
    SendBootCommand(std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
}

void BootloaderClient::SendBootByte(std::uint8_t command)
{
    boot_.BootTxByte = command;
    SendBootCommand(std::span<const std::uint8_t>(&boot_.BootTxByte, 1));
}

void BootloaderClient::SendBootData(std::span<const std::uint8_t> bytes)
{
    WriteToPort(port_, dialogs_, bytes.data(), bytes.size());
}

void BootloaderClient::ComPort1RxChar(std::size_t count)
{
    std::array<std::uint8_t, 512> chunk{};
    while (count > 0) {
        const std::size_t got = port_.read(chunk.data(), std::min(chunk.size(), count));
        if (got == 0)
            break;
        boot_.AppendRx(chunk.data(), got);  // beyond 2,000 bytes the rest is dropped
        count -= got;
    }
}

// The waits end as soon as what they wait for is in BootRxBuffer (the pump tests it whenever events were
// handled, received bytes among them); their limits, and the times of the dots, are elapsed time.

void BootloaderClient::WaitForRxCount(std::uint32_t minimum, int passes)
{
    // Ends at once when the application quits, as the passes did when its event loops no longer waited.
    const auto done = [this, minimum] { return boot_.BootRxCount >= minimum || pump_.terminating(); };
    const std::int64_t limit = std::int64_t(passes) * RxWaitPassMs;
    const std::int64_t start = pump_.nowMs();
    for (std::int64_t elapsed = 0; !done() && elapsed < limit; elapsed = pump_.nowMs() - start)
        pump_.waitUntil(static_cast<int>(limit - elapsed), done);
}

bool BootloaderClient::WaitForAck()
{
    const std::int64_t limit = boot_.DetectedController == ctStr91x ? AckLimitStr91xMs : AckLimitMs;
    const auto answered = [this] { return boot_.BootRxBuffer[0] == BootAck || boot_.BootRxBuffer[0] == BootCrcError; };
    pump_.processMessages();
    const std::int64_t start = pump_.nowMs();
    std::int64_t nextDot = AckDotEveryMs;
    for (std::int64_t elapsed = 0; boot_.BootRxBuffer[0] != BootAck && elapsed < limit;) {
        // One poll: it ends early on the answer and lasts at most a poll period, so that the application's
        // end is seen as soon as before.
        pump_.waitUntil(static_cast<int>(std::min({limit, nextDot, elapsed + PollMs}) - elapsed), answered);
        elapsed = pump_.nowMs() - start;
        if (pump_.terminating())
            break;
        if (boot_.BootRxBuffer[0] == BootCrcError) {
            terminal_.put(CrcErrorAnswerText, InfoColour);
            break;
        }
        for (; elapsed >= nextDot && nextDot <= limit; nextDot += AckDotEveryMs)
            terminal_.put(DotText, InfoColour);
    }
    return boot_.BootRxBuffer[0] == BootAck;
}

bool BootloaderClient::ReopenPort(int baudCode)
{
    port_.close();
    port_.setBaudCode(baudCode);
    if (port_.open())
        return true;
    // The port component's error is reported here instead of leaving the window disabled.
    terminal_.put(PortOpenErrorText, AlertColour);
    terminal_.put(port_.lastError(), InfoColour);
    return false;
}

// ---- connection ----

bool BootloaderClient::ConnectBootloader(bool checkFileName)
{
    sessionOpen_ = true;
    portLost_ = false;
    // While the session owns the port, losing it is reported like a failed write, not closed silently.
    port_.onLost = [this] { PortLost(); };
    std::uint32_t sizeLimit = 0;
    window_.setBootButtonsEnabled(false);

    // Opening the port can fail; the caller's EndBootloaderSession then restores the window.
    if (!port_.open()) {
        terminal_.put(PortOpenErrorText, AlertColour);
        terminal_.put(port_.lastError(), InfoColour);
        return false;
    }
    window_.setSplitterAttached(false);

    pump_.delay(ConnectSettleMs);
    port_.purge(true, true);
    pump_.delay(ConnectSettleMs);

    const std::array<std::uint8_t, 3> noPayload{};
    writer_.SendFrame('R', 0, 0, noPayload.data());

    pump_.delay(ResetFrameSettleMs);
    window_.setTerminalAttached(false);  // from now on every received byte lands in BootRxBuffer

    setStatusLine(LineConnecting, ConnectingStatus);
    terminal_.put(ConnectingText, InfoColour);

    if (!WakeBootloader()) {
        terminal_.put(TimeoutText, InfoColour);
        return false;
    }
    putWhileOpen(OkText, OkColour);
    port_.purge(true, false);
    pump_.delay(TagSettleMs);
    pump_.processMessages();
    boot_.BootRxCount = 0;

    // Controller query.
    SendBootByte('t');
    WaitForRxCount(2, RxWaitPasses);
    const std::uint8_t deviceCode = boot_.BootRxBuffer[0];
    const ControllerInfo* controller = boot_.BootRxBuffer[1] == 0 ? FindController(deviceCode) : nullptr;
    if (!controller) {
        terminal_.put(format_.format(UnknownControllerText, deviceCode), InfoColour);
        boot_.DetectedController = ctNone;
        return false;
    }
    boot_.DetectedController = controller->type;
    sizeLimit = controller->sizeLimit;
    terminal_.put(controller->terminalLine, InfoColour);

    // Size check, whatever checkFileName says.
    if (firmware_.ProgramSize > sizeLimit) {
        putWhileOpen(format_.format(ProgramSizeText, static_cast<int>(sizeLimit + 1)), AlertColour);
        boot_.DetectedController = ctNone;
    }
    // Name test: the path (folders included) must name the controller.
    if (checkFileName && boot_.DetectedController != ctNone && controller->nameText &&
        !Contains(FirmwareFileName, controller->nameText)) {
        boot_.DetectedController = ctNone;
        putWhileOpen(MismatchText, AlertColour);
    }
    if (boot_.DetectedController == ctNone)
        return false;

    // Select the device; no acknowledge is awaited.
    port_.purge(true, false);
    pump_.delay(CommandSettleMs);
    SendBootByte('T');
    SendBootByte(deviceCode);

    // Version: the two bytes are shown as they are, also when fewer arrived.
    port_.purge(true, false);
    pump_.delay(CommandSettleMs);
    SendBootByte('V');
    WaitForRxCount(2, RxWaitPasses);
    std::string version = BootloaderVersionText;
    version += static_cast<char>(boot_.BootRxBuffer[0]);
    version += '.';
    version += static_cast<char>(boot_.BootRxBuffer[1]);
    terminal_.put(version, InfoColour);

    if (STRxspeedup1_Checked && boot_.DetectedController == ctStr91x && boot_.BootRxBuffer[1] > '1')
        SwitchBaudRate(deviceCode);

    // Buffer size.
    port_.purge(true, false);
    pump_.delay(CommandSettleMs);
    SendBootByte('b');
    WaitForRxCount(3, RxWaitPasses);
    const std::uint32_t blockSize = boot_.BootRxBuffer[1] * 256u + boot_.BootRxBuffer[2];
    if (boot_.BootRxBuffer[0] == 'Y' && blockSize != 0) {
        boot_.TransferBlockSize = blockSize;
        terminal_.put(std::string(BufferText) + std::to_string(blockSize) + BytesText, InfoColour);
        return true;
    }
    boot_.TransferBlockSize = 0;
    terminal_.put(NoBufferText, InfoColour);
    return false;
}

bool BootloaderClient::WakeBootloader()
{
    // One counter serves both loops.
    int counter = 0;
    for (;;) {
        port_.purge(true, false);
        for (;;) {
            SendBootByte(WakeupEsc);
            pump_.processMessages();
            pump_.delay(WakeupEscDelayMs);
            SendBootByte(WakeupAa);
            pump_.processMessages();
            pump_.delay(WakeupAaDelayMs);
            if (pump_.terminating())
                break;
            if (counter % WakeupDotEvery == 0)
                terminal_.put(DotText, InfoColour);
            if (boot_.BootRxBuffer[0] == static_cast<std::uint8_t>(BootTag[0]))
                break;
            if (counter++ >= WakeupCounterLimit)
                break;
        }
        pump_.delay(WakeupOuterDelayMs);
        terminal_.put(DotText, InfoColour);
        if (std::strstr(reinterpret_cast<const char*>(boot_.BootRxBuffer.data()), BootTag))
            return true;
        if (counter++ >= WakeupCounterLimit)
            return false;
    }
}

void BootloaderClient::SwitchBaudRate(std::uint8_t deviceCode)
{
    terminal_.put(SwitchingBaudText, InfoColour);
    port_.purge(true, false);
    pump_.delay(CommandSettleMs);
    SendBootByte('H');
    pump_.delay(BaudSwitchSettleMs);

    ReopenPort(BaudCode115200);
    port_.purge(true, true);
    pump_.delay(CommandSettleMs);
    SendBootByte('T');
    SendBootByte(deviceCode);
    if (WaitForAck()) {
        putWhileOpen(OkText, OkColour);
        return;
    }
    // Not acknowledged: back to the saved rate; the connection goes on there.
    ReopenPort(boot_.SavedBaudRate);
    pump_.delay(CommandSettleMs);
    port_.purge(true, true);
    pump_.delay(CommandSettleMs);
    putWhileOpen(ErrorText, AlertColour);
}

// ---- erase, program, verify ----

std::span<const std::uint8_t> BootloaderClient::ImageSlice(std::size_t offset, std::size_t size)
{
    constexpr std::size_t imageSize = FirmwareImageState::FirmwareImageSize;
    if (offset <= imageSize && size <= imageSize - offset)
        return {firmware_.FirmwareImage.data() + offset, size};
    // Past the image's end the block is padded with zeros.
    padded_.assign(size, 0);
    if (offset < imageSize)
        std::copy(firmware_.FirmwareImage.begin() + static_cast<std::ptrdiff_t>(offset), firmware_.FirmwareImage.end(),
                  padded_.begin());
    return {padded_.data(), size};
}

bool BootloaderClient::EraseFlash()
{
    if (boot_.DetectedController == ctStr91x) {
        const std::uint32_t size = firmware_.ProgramSize;
        SendBootCommand({'X', static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 8),
                         static_cast<std::uint8_t>(size)});
        if (!WaitForAck())
            return false;
    }
    SendBootByte('e');
    return WaitForAck();
}

bool BootloaderClient::SendFlashBlock(std::uint32_t index)
{
    const std::uint32_t blockSize = boot_.TransferBlockSize;
    SendBootCommand({'B', static_cast<std::uint8_t>(blockSize >> 8), static_cast<std::uint8_t>(blockSize), 'F'});
    const auto data = ImageSlice(std::size_t(index) * blockSize, blockSize);
    SendBootData(data);
    if (boot_.DetectedController == ctStr91x) {
        const std::uint16_t crc = Crc16(data.data(), data.size());
        SendBootCommand({static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)});
    }
    if (!WaitForAck())
        return false;
    if (index % BlockDotEvery == 0)
        terminal_.put(DotText, InfoColour);
    return true;
}

bool BootloaderClient::WriteFlashImage(std::uint32_t size)
{
    const std::uint32_t blockSize = boot_.TransferBlockSize;
    if (blockSize == 0)
        return false;  // no connection: nothing to divide by
    const std::uint32_t blocks = size / blockSize;
    if (Contains(FirmwareFileName, ".rqx") || Contains(FirmwareFileName, ".RQX"))
        return StreamRqxRecords(size);

    SendBootCommand({'A', 0x00, 0x00});
    if (!WaitForAck())
        return false;
    terminal_.put("\n", InfoColour);
    for (std::uint32_t i = 0; i < blocks; ++i) {
        const int percent = Percent(i, blocks);
        terminal_.put(format_.format(ProgressLineText, percent), InfoColour);
        if (!SendFlashBlock(i))
            return false;
        setStatusLine(LineProgress, format_.format(ProgressStatusText, percent));
    }
    // The last, partial block goes out full size, without progress lines.
    if (std::uint64_t(blocks) * blockSize < size && !SendFlashBlock(blocks))
        return false;
    return true;
}

bool BootloaderClient::StreamRqxRecords(std::uint32_t size)
{
    SendBootByte('C');
    pump_.delay(RqxStartDelayMs);
    if (!WaitForAck())
        return false;
    port_.purge(true, false);
    pump_.delay(RqxPurgeSettleMs);

    std::uint64_t position = 0;
    std::uint64_t acknowledged = 0;
    int failures = 0;
    while (position < size) {
        const auto head = ImageSlice(position, 2);
        const std::size_t length = head[0] * 256u + head[1] + 2u;
        terminal_.put(format_.format(ProgressLineText, Percent(acknowledged, size)), InfoColour);
        // A record reaching past the file's bytes is still sent whole, with what the image holds there.
        SendBootCommand(ImageSlice(position, length));
        if (WaitForAck()) {
            acknowledged += length;
            failures = 0;
            position += length;
        } else if (++failures >= RqxMaxFailures) {
            terminal_.put(RecordFailedText, InfoColour);
            return false;
        }
    }
    return true;
}

bool BootloaderClient::CompareReadBlock(const std::uint8_t* expected, const std::uint8_t* received, std::uint32_t count,
                                        std::uint32_t significant)
{
    const auto arrived = [this, count] { return boot_.BootRxCount >= count; };
    constexpr std::int64_t limit = ReadBackLimitMs;
    const std::int64_t start = pump_.nowMs();
    for (std::int64_t elapsed = 0; !arrived() && elapsed < limit; elapsed = pump_.nowMs() - start) {
        pump_.waitUntil(static_cast<int>(std::min(limit, elapsed + PollMs) - elapsed), arrived);
        if (pump_.terminating())
            break;
    }
    if (boot_.BootRxCount < count) {
        terminal_.put(ReadBackTimeoutText, InfoColour);
        return false;
    }
    const std::uint32_t n = std::min(count, significant);
    for (std::uint32_t p = 0; p < n; ++p) {
        if (expected[p] != received[p]) {
            terminal_.put(format_.format(ReadBackMismatchText, static_cast<int>(p), expected[p], received[p]),
                          InfoColour);
            return false;
        }
    }
    return true;
}

bool BootloaderClient::ReadAndCompareBlock(std::uint32_t index, std::uint32_t significant)
{
    const std::uint32_t blockSize = boot_.TransferBlockSize;
    SendBootCommand({'g', static_cast<std::uint8_t>(blockSize >> 8), static_cast<std::uint8_t>(blockSize), 'F'});
    if (index % BlockDotEvery == 0)
        terminal_.put(DotText, InfoColour);
    const auto expected = ImageSlice(std::size_t(index) * blockSize, blockSize);
    return CompareReadBlock(expected.data(), boot_.BootRxBuffer.data(), blockSize, significant);
}

bool BootloaderClient::VerifyFlashImage(std::uint32_t size)
{
    const std::uint32_t blockSize = boot_.TransferBlockSize;
    if (blockSize == 0)
        return false;
    const std::uint32_t blocks = size / blockSize;
    SendBootCommand({'A', 0x00, 0x00});
    if (!WaitForAck())
        return false;
    terminal_.put(VerifyingText, InfoColour);
    for (std::uint32_t i = 0; i < blocks; ++i) {
        if (!ReadAndCompareBlock(i, blockSize))
            return false;
        setStatusLine(LineProgress, format_.format(ProgressStatusText, Percent(i, blocks)));
    }
    // The last, partial block is read full size; only its bytes below size belong to the image (past them
    // lies whatever the image buffer or the flash held, which an .rqx stream never wrote).
    const std::uint64_t covered = std::uint64_t(blocks) * blockSize;
    if (covered < size && !ReadAndCompareBlock(blocks, static_cast<std::uint32_t>(size - covered)))
        return false;
    setStatusLine(LineProgress, format_.format(ProgressDoneText));
    return true;
}

// ---- leaving, EEPROM reset ----

void BootloaderClient::EndBootloaderSession()
{
    pump_.delay(ExitLeadMs);
    SendBootByte('E');
    pump_.delay(ExitSettleMs);
    // After a switch to 115200; otherwise the port is left as it is (also when a write failure closed it).
    // A failed reopen is reported and the window is restored all the same.
    if (port_.baudCode() != boot_.SavedBaudRate)
        ReopenPort(boot_.SavedBaudRate);
    window_.setTerminalAttached(true);
    window_.setSplitterAttached(true);
    window_.setBootButtonsEnabled(true);
    if (monitor_ && monitor_->isShown()) {
        pump_.delay(MonitorResumeDelayMs);
        monitor_->setWindowEnabled(true);
        monitor_->startPoll();
    }
    setTransferActive(false);
    port_.onLost = nullptr;
    sessionOpen_ = false;
}

void BootloaderClient::ReinitEeprom()
{
    if (dialogs_.messageBox(EepromCaption, EepromQuestion, MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    terminal_.clear();
    terminal_.setColour(AlertColour);  // left for the next message to change
    if (port_.isOpen())
        terminal_.write(EepromHeading);
    if (ConnectBootloader(false))
        WriteEepromReset();
    terminal_.put(BootResetText, InfoColour);
    EndBootloaderSession();
}

void BootloaderClient::WriteEepromReset()
{
    SendBootCommand({'B', 0x00, EepromResetSize, 'E'});
    terminal_.put(EepromPrepareText, InfoColour);
    const std::array<std::uint8_t, EepromResetSize> data{EepromResetValue, EepromResetValue, EepromResetValue,
                                                         EepromResetValue};
    SendBootData(data);
}

}  // namespace rq
