// Where the program keeps its files beside itself (ISP settings, HEX copy, downloads).
#pragma once
#include <string>

namespace rq {

// The folder of the program file, UTF-8, without a trailing separator.
std::string ExecutableFolder();
// The executable's folder when it may be written; otherwise (an installed program) the per-user data
// folder, created when missing. UTF-8, without a trailing separator.
std::string ProgramFolder();

}  // namespace rq
