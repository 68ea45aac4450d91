#include "main/PlcTransfer.h"

#include <algorithm>

namespace rq {

namespace {

constexpr const char* FileTimeText = "Datei: ";
constexpr const char* LineEndText = "\n\r";
constexpr const char* BufferLineText = "Buffer:  %3lli Bytes (%3lli%%)\n\r"; // "%3i" widened to 64 bits
constexpr const char* BufferErrorText = "FEHLER: max. 256 Bytes!\n\r";
constexpr const char* SignalLineText = "Signale: %3lli Bytes (%3lli%%)\n\r";
constexpr const char* SignalErrorText = "FEHLER: max. 128 Bytes!\n\r";
constexpr const char* TooLargeText = "\n\rFEHLER: Programm zu gro\xDF f\xFCr Speicher\n\r";
constexpr const char* OverflowText = "\n\rFEHLER: Programm zu gro\xDF - ab Zeile %u passt es nicht in %u Bytes\n\r";
constexpr const char* ChecksumText = "\n\rDatei-ChkSum16: 0x%04X";
constexpr const char* UsageText = "\n\r%i Bytes (%3i%%) benutzt.\n\rResete SPS...";
constexpr const char* TransmittingText = "\n\rTransmitting data...";
constexpr const char* OkText = "OK";
constexpr const char* ErrorText = "ERROR";
constexpr const char* EraseHeadingText = "Voltrino im Flash l\xF6schen:";
constexpr const char* ErasingText = "\n\rL\xF6sche SPS-Programm...";
constexpr const char* ResetPlcText = "\n\rReset SPS...";

constexpr std::uint8_t CmdErase = 'm';
constexpr std::uint8_t CmdAddress = 'A';
constexpr std::uint8_t CmdBlock = 'B';
constexpr std::uint8_t BlockTrailer = 'F';
constexpr std::uint32_t MaxBlockSize = 0xFFFF; // the 'B' command carries the size in 16 bits

// Rounds down, and whole must not be 0. 6 of 128 bytes gives 600 / 128 = 4.
long long Percent(std::uint64_t value, std::uint64_t whole)
{
    return static_cast<long long>(value * 100u / whole);
}

} // namespace

PlcTransfer::PlcTransfer(BootloaderClient& client, FrameWriter& writer)
    : AutoReflashArmed(ownArmed_), client_(client), writer_(writer)
{
}

PlcTransfer::PlcTransfer(BootloaderClient& client, FrameWriter& writer, std::uint8_t& sharedAutoReflashArmed)
    : AutoReflashArmed(sharedAutoReflashArmed), client_(client), writer_(writer)
{
}

void PlcTransfer::putWhileOpen(std::string_view text, Rgb colour)
{
    TerminalOut& t = client_.terminal();
    t.setColour(colour);
    if (client_.showsPortLines())
        t.write(text);
    t.setColour(PlainColour);
}

bool PlcTransfer::LoadPlcProgram()
{
    TerminalOut& t = client_.terminal();
    // Cleared before the header checks, so a load that they stop leaves the automatic re-flash
    // disarmed.
    AutoReflashArmed = 0;
    t.setColour(OkColour);
    t.write(FileTimeText);
    if (firmwareFileTimeText)
        t.write(firmwareFileTimeText());
    t.put(LineEndText, InfoColour);

    // An empty Memo2 gives an all-zero header, which passes both limits with 0 buffer bytes and 1
    // signal byte.
    const PlcHeader header = ReadPlcHeader(Memo2);
    t.put(format_.format(BufferLineText, static_cast<long long>(header.bufferSize),
                         Percent(header.bufferSize, PlcBufferLimit)),
          InfoColour);
    if (header.bufferSize > PlcBufferLimit) {
        t.put(BufferErrorText, InfoColour);
        return false;
    }
    const std::uint64_t signalBytes = header.signalBytes();
    t.put(format_.format(SignalLineText, static_cast<long long>(signalBytes), Percent(signalBytes, PlcSignalByteLimit)),
          InfoColour);
    // Exactly 128 bytes still pass. The figures are printed before the test, so the user sees by
    // how much a program exceeds the limit.
    if (signalBytes > PlcSignalByteLimit) {
        t.put(SignalErrorText, InfoColour);
        return false;
    }
    TransferPlcProgram();
    return true;
}

std::uint32_t PlcTransfer::BuildPlcImage()
{
    EventPump& pump = client_.pump();
    return rq::BuildPlcImage(
        Memo2, image(),
        [&pump] {
            pump.processMessages();
            return pump.terminating();
        },
        overflowLine_);
}

void PlcTransfer::TransferPlcProgram()
{
    TerminalOut& t = client_.terminal();
    const std::uint32_t n = BuildPlcImage();
    if (n != 0 && overflowLine_) {
        const std::size_t index = *overflowLine_;
        const std::size_t line = index < Memo2Lines.size() ? Memo2Lines[index] : index + 1;
        t.put(format_.format(OverflowText, static_cast<unsigned>(line), static_cast<unsigned>(PlcImageSize)),
              InfoColour);
        return;
    }
    if (n != 0 && client_.ConnectBootloader(true)) {
        BuildPlcImage(); // the reset frame of the connection overwrote the image's start
        const std::uint32_t memorySize = ClampPlcMemorySize(PlcMemorySize);
        const std::uint32_t usable = memorySize - 10u;
        if (usable < n) {
            t.put(TooLargeText, InfoColour);
        } else {
            const std::uint16_t sum = PlcChecksum(image(), memorySize);
            t.put(format_.format(ChecksumText, static_cast<unsigned>(sum)), InfoColour);
            image()[1] = static_cast<std::uint8_t>(sum & 0xFFu);
            image()[2] = static_cast<std::uint8_t>(sum >> 8);
            if (SendPlcErase()) {
                if (SendPlcImage(n)) {
                    putWhileOpen(OkText, OkColour);
                    if (AfterTransferHook)
                        AfterTransferHook();
                    // usable >= n >= 6 here, so the division is safe.
                    t.put(format_.format(UsageText, static_cast<int>(n), static_cast<int>(Percent(n, usable))),
                          InfoColour);
                    AutoReflashArmed = 1;
                } else {
                    putWhileOpen(ErrorText, AlertColour);
                }
            }
        }
    }
    client_.EndBootloaderSession();
}

bool PlcTransfer::SendPlcErase()
{
    client_.SendBootByte(CmdErase);
    return client_.WaitForAck();
}

bool PlcTransfer::SendPlcBlock(std::uint32_t offset, std::uint32_t size)
{
    // The size goes out high byte first: 256 is sent as 'B', 0x01, 0x00, 'F'. The data follows as
    // a separate send, and one acknowledge is awaited for both.
    client_.SendBootCommand(
        {CmdBlock, static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size & 0xFFu), BlockTrailer});
    // Bytes beyond the image area go out as 0xFF, never read from outside it.
    std::vector<std::uint8_t> block(size, 0xFF);
    const auto area = image();
    // Without this test an offset past the area would make the unsigned subtraction below wrap to
    // a huge count.
    if (offset < area.size()) {
        const std::size_t count = std::min<std::size_t>(size, area.size() - offset);
        std::copy_n(area.begin() + offset, count, block.begin());
    }
    client_.SendBootData(block);
    return client_.WaitForAck();
}

bool PlcTransfer::SendPlcImage(std::uint32_t n)
{
    const std::uint32_t blockSize = client_.boot().TransferBlockSize;
    // A block size of 0 would never send the image; one above 16 bits cannot be announced by 'B'.
    if (blockSize == 0 || blockSize > MaxBlockSize)
        return false;
    const std::uint32_t blocks = n / blockSize;
    // The start address is sent once and the blocks carry none of their own, so they must go out
    // in ascending order without gaps.
    client_.SendBootCommand({CmdAddress, static_cast<std::uint8_t>(PlcStartAddress >> 8),
                             static_cast<std::uint8_t>(PlcStartAddress & 0xFFu)});
    if (!client_.WaitForAck())
        return false;
    client_.terminal().put(TransmittingText, InfoColour);
    for (std::uint32_t i = 0; i < blocks; ++i)
        if (!SendPlcBlock(i * blockSize, blockSize))
            return false;
    // The remainder goes out as one more full block. For n = 1000 and a block size of 256, three
    // blocks cover 768 bytes and a fourth starts at 768; its last 24 bytes are the 0xFF fill
    // behind the program.
    if (static_cast<std::uint64_t>(blocks) * blockSize < n)
        return SendPlcBlock(blocks * blockSize, blockSize);
    return true;
}

void PlcTransfer::ErasePlcProgram()
{
    TerminalOut& t = client_.terminal();
    t.clear();
    // The heading appears only if the port is already open at this point, before the connection is
    // attempted.
    putWhileOpen(EraseHeadingText, AlertColour);
    if (client_.ConnectBootloader(false)) {
        t.put(ErasingText, InfoColour);
        if (SendPlcErase())
            putWhileOpen(OkText, OkColour);
        else
            putWhileOpen(ErrorText, AlertColour);
    }
    t.put(ResetPlcText, InfoColour);
    client_.EndBootloaderSession();
}

} // namespace rq
