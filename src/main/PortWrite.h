// One write to the serial port with the program's write-failure path (port closed, "ERROR" box).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/ComPort.h"
#include "platform/Dialogs.h"

namespace rq {

inline constexpr const char* WriteErrorCaption = "ERROR";
inline constexpr const char* WriteErrorText = "Write Error - Comport disabled !";

// The write-error box: caption "ERROR", the error icon.
void ShowPortDisabled(Dialogs& dialogs);
// Closes the port and shows the write-error box.
void ReportWriteFailure(ComPort& port, Dialogs& dialogs);

// While the port is open: writes the bytes in one write; when that fails, ReportWriteFailure.
// While it is closed: nothing, no message. True when the bytes were written.
bool WriteToPort(ComPort& port, Dialogs& dialogs, const std::uint8_t* data, std::size_t size);

}  // namespace rq
