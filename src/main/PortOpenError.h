// The terminal line for a serial port that would not open.
#pragma once

namespace rq {

inline constexpr const char* PortOpenErrorText = "\n\rFEHLER: Konnte COM-Port nicht \xF6" "ffnen !\n\r";

}  // namespace rq
