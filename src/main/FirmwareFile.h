// Reads a firmware file (Intel HEX, encrypted .hcx, .rqx record values) into the firmware image.
#pragma once
#include <ctime>
#include <string>
#include <string_view>

#include "firmware-crypto/HcxKeys.h"
#include "main/FirmwareImage.h"
#include "platform/TerminalOut.h"

namespace rq {

// The whole read: file name and last-write time to the terminal, then ReadFirmwareText on the file's bytes.
// path is the full path in UTF-8. True when the file was read completely, false after a reported error.
// Throws FirmwareFileError when the file does not exist or cannot be read.
bool ReadFirmwareFile(const std::string& path, FirmwareImageState& state, TerminalOut& terminal, bool portOpen,
                      const HcxKeys& keys);

// The read after the file was loaded: the kind comes from the path (".rqx"/".RQX" first, then ".hcx"/".HCX",
// anywhere in the path, exact case; anything else is Intel HEX). "OK" ends a good HEX/.hcx read while the
// port is open.
bool ReadFirmwareText(std::string_view path, std::string_view fileText, FirmwareImageState& state,
                      TerminalOut& terminal, bool portOpen, const HcxKeys& keys);

// Intel HEX records line by line into the image; raises ProgramSize, never lowers it. False after a message.
bool ReadIntelHexRecords(std::string_view text, FirmwareImageState& state, TerminalOut& terminal);

// Hexadecimal values of one or two digits from image index 0; ProgramSize := number of values.
bool ReadRqxValues(std::string_view text, FirmwareImageState& state, TerminalOut& terminal);

// Short date, a blank, long time: "dd.mm.yyyy hh:mm:ss".
std::string FormatFileTime(const std::tm& local);

}  // namespace rq
