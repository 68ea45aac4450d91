// Dialogs as Qt message boxes, file dialogs and input boxes.
#pragma once
#include "platform/Dialogs.h"

namespace rq {

class QtDialogs : public Dialogs {
public:
    MsgAnswer messageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                         MsgButtons buttons) override;
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;
    std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& value) override;
};

}  // namespace rq
