// Program start: the application object, the six windows in their order, the event loop.
#pragma once
#include "context/AppContext.h"
#include "context/Identity.h"

namespace rq {

class QtEventPump;

int RunApplication(int argc, char** argv, Identity identity);

// Creates the six windows on ctx (its pump becomes pump), shows the main window and runs the event
// loop until the program ends with the main window's close. Needs the QApplication object.
int RunProgram(AppContext& ctx, QtEventPump& pump);

}  // namespace rq
