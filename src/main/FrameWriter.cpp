/*
 * Builds a request in FrameTxBuffer and sends it: SendFrame lays down the header and payload
 * groups, then FinishAndSendFrame closes the frame behind them and hands it to the port.
 */
#include "main/FrameWriter.h"

#include "main/PortWrite.h"

namespace rq {

FrameWriter::FrameWriter(ComPort& port, EventPump& events, Dialogs& dialogs, BootConnectionState& boot)
    : port_(port), events_(events), dialogs_(dialogs), boot_(boot)
{
}

void FrameWriter::SendFrame(std::uint8_t command, std::uint8_t address, unsigned length, const std::uint8_t* data)
{
    // A payload beyond FrameTxBuffer (more than 6,147 bytes) is refused instead of overrunning it.
    const std::size_t n = BuildFrameBody(command, address, length, data, FrameTxBuffer);
    if (n != 0)
        FinishAndSendFrame(static_cast<unsigned>(n));
    events_.processMessages();
}

void FrameWriter::FinishAndSendFrame(unsigned count)
{
    const std::size_t size = AppendFrameChecksum(FrameTxBuffer, count);
    // With the port closed the finished frame stays in FrameTxBuffer, and the receive buffer is
    // left alone.
    if (size == 0 || !port_.isOpen())
        return;
    boot_.ClearRx();
    WriteToPort(port_, dialogs_, FrameTxBuffer.data(), size);
}

}  // namespace rq
