// Which program this is; fixed at build time by the program's own main source.
#pragma once

namespace rq {

enum class Identity {
    Multicopter,  // rotorquadra-tool
    Plc,          // voltrino-downloader (DeviceMode 0)
};

}  // namespace rq
