#include "main/PortWrite.h"

namespace rq {

void ShowPortDisabled(Dialogs& dialogs)
{
    dialogs.messageBox(WriteErrorCaption, WriteErrorText, MsgIcon::Error, MsgButtons::Ok);
}

void ReportWriteFailure(ComPort& port, Dialogs& dialogs)
{
    port.close();
    ShowPortDisabled(dialogs);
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
