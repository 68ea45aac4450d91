// A message box that a rule of the parameter window asks for; the window (or a command) shows it.
#pragma once
#include <string>

#include "platform/Dialogs.h"

namespace rq {

struct ParamMessage {
    std::string caption;  // Windows-1252
    std::string text;     // Windows-1252
    MsgIcon icon = MsgIcon::None;
    bool operator==(const ParamMessage&) const = default;
};

inline MsgAnswer Show(Dialogs& dialogs, const ParamMessage& m)
{
    return dialogs.messageBox(m.caption, m.text, m.icon, MsgButtons::Ok);
}

}  // namespace rq
