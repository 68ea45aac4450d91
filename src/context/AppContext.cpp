/*
 * Shows an error text in a message box; a non-empty applicationTitle takes precedence over the
 * identity's caption, and without dialogs the text is dropped.
 */
#include "context/AppContext.h"

namespace rq {

void AppContext::showException(const std::string& what) const
{
    if (!dialogs)
        return;
    const std::string caption = !applicationTitle.empty()   ? applicationTitle
                                : identity == Identity::Plc ? "Voltrino Downloader"
                                                            : "Rotorquadra-Tool";
    dialogs->messageBox(caption, what, MsgIcon::Error, MsgButtons::Ok);
}

}  // namespace rq
