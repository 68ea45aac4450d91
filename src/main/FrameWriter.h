// Frame writer: builds a SerialFrame in FrameTxBuffer and writes it to the port in one write.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "main/BootConnection.h"
#include "main/FrameCodec.h"
#include "platform/ComPort.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"

namespace rq {

class FrameWriter {
public:
    FrameWriter(ComPort& port, EventPump& events, Dialogs& dialogs, BootConnectionState& boot);

    // Sends command to address with the first length bytes of data; data holds at least length
    // rounded up to a multiple of 3 bytes, and the bytes after length go out in the last group.
    // Pending events are processed before it returns, whether or not anything was written.
    void SendFrame(std::uint8_t command, std::uint8_t address, unsigned length, const std::uint8_t* data);

    // Appends checksum and CR to FrameTxBuffer[0 .. count - 1] and writes the frame while the port
    // is open (the bootloader's raw receive buffer is emptied first). Does not process events.
    void FinishAndSendFrame(unsigned count);

    // Holds the last frame written; in the PLC identity its first 8,192 bytes hold the program image.
    std::array<std::uint8_t, FrameTxBufferSize> FrameTxBuffer{};

private:
    ComPort& port_;
    EventPump& events_;
    Dialogs& dialogs_;
    BootConnectionState& boot_;
};

}  // namespace rq
