// "The program folder": where Downloads and the programmer's settings live.
#pragma once
#include <QString>

namespace rq {

// The folder of the executable when files can be created there; otherwise (an installed program)
// the per-user data folder (QStandardPaths::AppDataLocation), created when missing.
QString ProgramFolder();

}  // namespace rq
