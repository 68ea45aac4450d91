// Program start: the application object, the six windows in their order, the event loop.
#pragma once
#include "context/Identity.h"

namespace rq {

int RunApplication(int argc, char** argv, Identity identity);

}  // namespace rq
