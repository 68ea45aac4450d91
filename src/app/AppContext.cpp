/*
 * Shows an error in a message box captioned by identity, or nothing without dialogs.
 */
#include "app/AppContext.h"

namespace rq {

void AppContext::showException(const std::string& what) const
{
    if (dialogs)
        dialogs->messageBox(identity == Identity::Plc ? "Voltrino Downloader" : "Rotorquadra-Tool", what,
                            MsgIcon::Error, MsgButtons::Ok);
}

}  // namespace rq
