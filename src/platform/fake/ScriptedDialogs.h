// Dialogs for tests: records every box and answers from queues (default: Ok / Yes / cancel).
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace rq {

class ScriptedDialogs : public Dialogs {
public:
    struct Box {
        std::string caption;
        std::string text;
        MsgIcon icon;
        MsgButtons buttons;
    };
    struct Input {
        std::string caption;
        std::string prompt;
        std::string value;
    };
    MsgAnswer messageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                         MsgButtons buttons) override;
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;
    std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& value) override;

    std::vector<Box> boxes;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<Input> inputRequests;                   // every input box asked for
    std::deque<MsgAnswer> answers;                      // for questions; empty: Yes (or Ok)
    std::deque<std::optional<std::string>> files;       // for open/save; empty: cancelled
    std::deque<std::optional<std::string>> inputs;      // for input boxes; empty: cancelled
};

}  // namespace rq
