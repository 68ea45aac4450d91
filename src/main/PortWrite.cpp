/*
 * Sends bytes through an open port; a failed write closes it before the error box appears, so
 * later writes return false without another box.
 */
#include "main/PortWrite.h"

namespace rq {

void ReportWriteFailure(ComPort& port, Dialogs& dialogs)
{
    port.close();
    dialogs.messageBox(WriteErrorCaption, WriteErrorText, MsgIcon::Error, MsgButtons::Ok);
}

bool WriteToPort(ComPort& port, Dialogs& dialogs, const std::uint8_t* data, std::size_t size)
{
    if (!port.isOpen())
        return false;
    if (port.write(data, size))
        return true;
    ReportWriteFailure(port, dialogs);
    return false;
}

}  // namespace rq
