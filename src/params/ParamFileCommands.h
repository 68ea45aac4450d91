// The parameter window's "Save..." and "Load..." sequences, on the controls' values and the record.
#pragma once
#include <optional>
#include <string>

#include "params/ParamControls.h"
#include "params/ParamSetRecord.h"
#include "platform/Dialogs.h"

namespace rq {

FileDialogRequest ParamSaveDialog();  // SD: "Parameter sichern"
FileDialogRequest ParamOpenDialog();  // OD: "Parameter laden"

// BParamSaveClick: the two questions, the record from the controls (its "Fehler in Wert" boxes shown),
// the save dialog, then the file. A failed write gives its error text ("Unable to write to <file>"),
// which the window hands to the application's standard exception display; the old file stays intact.
std::optional<std::string> RunParamSave(ParamControlValues& values, ParamSetRecord& record, Dialogs& dialogs);

// BParamLoadClick: the open dialog, the file into the record, then the record into the controls and
// both LED rows refreshed; after a cancelled dialog only the last step. A refused or unreadable file
// shows its box and leaves record and controls as they were.
void RunParamLoad(ParamControlValues& values, ParamSetRecord& record, Dialogs& dialogs);

}  // namespace rq
