/*
 * Runs the save and load sequences of the parameter window on plain values, with dialogs as the
 * one way to the user. A save goes from the controls through the record to the file, a load the
 * opposite way. The caller must copy the values back into its widgets afterwards.
 */
#include "params/ParamFileCommands.h"

#include "params/ParamFile.h"

namespace rq {

namespace {
FileDialogRequest paramDialog(const char* title)
{
    FileDialogRequest r{title, "Parameterdatei (*.rqp)", "", "rqp"};
    // Neither dialog asks before a file is replaced, nor insists that the chosen file exists (a file
    // that does not exist loads every default).
    r.confirmOverwrite = false;
    r.mustExist = false;
    return r;
}
}  // namespace

FileDialogRequest ParamSaveDialog()
{
    return paramDialog("Parameter sichern");
}

FileDialogRequest ParamOpenDialog()
{
    return paramDialog("Parameter laden");
}

std::optional<std::string> RunParamSave(ParamControlValues& values, ParamSetRecord& record, Dialogs& dialogs)
{
    // Comes first because it can alter values, which the next step copies into the record.
    CheckDependentFlags(values, dialogs);
    for (const ParamMessage& m : ControlsToRecord(values, record))
        Show(dialogs, m);
    const auto path = dialogs.saveFile(ParamSaveDialog());
    // A cancel skips the file alone; the record has already taken the controls' values.
    if (!path)
        return std::nullopt;
    if (ParamFileResult r = ParamFile::Save(*path, record); !r)
        return r.message.text;
    return std::nullopt;
}

void RunParamLoad(ParamControlValues& values, ParamSetRecord& record, Dialogs& dialogs)
{
    if (const auto path = dialogs.openFile(ParamOpenDialog())) {
        if (ParamFileResult r = ParamFile::Load(*path, record); !r) {
            Show(dialogs, r.message);
            return;
        }
    }
    // Reached after a cancel too, so the controls then show what the record holds.
    RecordToControls(record, values);
    BitmaskChange(values, BitmaskRow::J16);
    BitmaskChange(values, BitmaskRow::J17);
}

}  // namespace rq
