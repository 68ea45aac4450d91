/*
 * Plays the user's part: a call first records what was asked, then takes the next prepared answer
 * from the front of a queue. Open and save share one log and one queue, so their answers must be
 * queued in the order the dialogs come up.
 */
#include "platform/fake/ScriptedDialogs.h"

namespace rq {

MsgAnswer ScriptedDialogs::messageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                                      MsgButtons buttons)
{
    boxes.push_back({caption, text, icon, buttons});
    if (!answers.empty()) {
        // A queued answer is returned even when the box has no such button.
        MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    return (buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel) ? MsgAnswer::Ok : MsgAnswer::Yes;
}

std::optional<std::string> ScriptedDialogs::openFile(const FileDialogRequest& request)
{
    fileRequests.push_back(request);
    if (files.empty())
        return std::nullopt;
    // A queued nullopt cancels just this one dialog.
    auto f = files.front();
    files.pop_front();
    return f;
}

std::optional<std::string> ScriptedDialogs::saveFile(const FileDialogRequest& request)
{
    return openFile(request);
}

std::optional<std::string> ScriptedDialogs::inputBox(const std::string& caption, const std::string& prompt,
                                                     const std::string& value)
{
    inputRequests.push_back({caption, prompt, value});
    if (inputs.empty())
        return std::nullopt;
    auto v = inputs.front();
    inputs.pop_front();
    return v;
}

}  // namespace rq
