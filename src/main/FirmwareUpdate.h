// One firmware update from the terminal's heading to leaving the bootloader, and the file time the
// automatic re-flash watches.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "firmware-crypto/HcxKeys.h"
#include "main/BootloaderClient.h"

namespace rq {

// Clears the terminal, writes the heading, reads the file (path in UTF-8), connects with the name test,
// erases, programs, verifies when asked (never on STR91x), then always the closing steps. onSucceeded
// runs where the update has succeeded, before the closing steps. A file that is missing or cannot be
// read: the closing steps run, then its error is thrown on. True when the update succeeded.
bool RunFirmwareUpdate(BootloaderClient& client, const std::string& path, bool verify, const HcxKeys& keys,
                       const std::function<void()>& onSucceeded);

// The file's last-write time in the file system's own resolution; -1 when it is missing.
std::int64_t FirmwareFileTime(const std::string& path);

}  // namespace rq
