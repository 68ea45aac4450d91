// The PLC identity's program load, transfer and erase over the serial bootloader client.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "main/BootloaderClient.h"
#include "main/FormatBuffer.h"
#include "main/FrameWriter.h"
#include "main/PlcProgramFile.h"

namespace rq {

class PlcTransfer {
    std::uint8_t ownArmed_ = 0;  // the flag when no other owner shares it

public:
    PlcTransfer(BootloaderClient& client, FrameWriter& writer);
    // The automatic re-flash flag lives elsewhere (the main window's, which its re-flash timer reads).
    PlcTransfer(BootloaderClient& client, FrameWriter& writer, std::uint8_t& sharedAutoReflashArmed);

    // The Voltrino's program memory (held within 10..8,192) and the address sent with 'A'.
    std::uint32_t PlcMemorySize = PlcImageSize;
    std::uint16_t PlcStartAddress = 0;

    // The data lines of the loaded file (the main window's Memo2) and, when known, their file lines
    // (from 1), which a program too large for the image area is reported with.
    std::vector<std::string> Memo2;
    std::vector<std::size_t> Memo2Lines;
    // Set by a successful transfer, cleared by every load.
    std::uint8_t& AutoReflashArmed;

    // The firmware file's last-write time of day in the long time format; empty when there is none.
    std::function<std::string()> firmwareFileTimeText;
    // Runs after a successful transfer, before the usage line.
    std::function<void()> AfterTransferHook;

    // Header checks, then TransferPlcProgram. False when a header limit stopped the load (no connection);
    // true when the transfer ran, whatever its outcome: the window then starts Timer1 if CBAutoReload is checked.
    bool LoadPlcProgram();
    // Builds the image in FrameTxBuffer from Memo2 and returns its length n; 0 when terminating.
    std::uint32_t BuildPlcImage();
    // Connects, rebuilds the image, checks its size, stores the checksum, erases and writes; always ends
    // the bootloader session it opened. A program that passes the image area is reported with its line
    // and sends nothing: no connection, no session to end.
    void TransferPlcProgram();
    // 'm' and its acknowledge.
    bool SendPlcErase();
    // 'A' with the start address, then the image in blocks of TransferBlockSize bytes.
    bool SendPlcImage(std::uint32_t n);
    // The erase button after the panels were switched: clears the terminal, connects, erases, leaves.
    void ErasePlcProgram();

    // The image area: the first PlcImageSize bytes of FrameTxBuffer.
    std::span<std::uint8_t> image() { return std::span<std::uint8_t>(writer_.FrameTxBuffer).first(PlcImageSize); }

private:
    bool SendPlcBlock(std::uint32_t offset, std::uint32_t size);
    void putWhileOpen(std::string_view text, Rgb colour);

    BootloaderClient& client_;
    FrameWriter& writer_;
    FormatBuffer format_;
    std::optional<std::size_t> overflowLine_;  // of the last build
};

} // namespace rq
