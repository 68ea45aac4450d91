// Reads a firmware file (Intel HEX, encrypted .hcx, .rqx record values) into the firmware image.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "firmware-crypto/HcxKeys.h"
#include "main/FirmwareImage.h"
#include "platform/TerminalOut.h"

namespace rq {

// The largest file text any image can come from, per byte of the image:
// - Intel HEX: at most 15 characters, a record of one data byte (":01AAAA00DDCC", 13 characters) with
//   CR LF; the segment records (17 characters per 64 KiB) and the end record add less than one more;
// - .rqx: at most 4 characters ("FF" and CR LF);
// - .hcx: Intel HEX text under two Base64 layers, each 4 characters per 3 bytes, with CR LF after lines
//   of 16 characters or more at most 3/2 per layer: 16 x 3/2 x 3/2 = 36.
// So no valid file of any kind exceeds 36 characters per image byte; a larger file is refused unread.
inline constexpr std::uintmax_t MaxFileTextPerImageByte = 36;
inline constexpr std::uintmax_t MaxFirmwareFileBytes = FirmwareImageState::FirmwareImageSize * MaxFileTextPerImageByte;

// The whole read: file name and last-write time to the terminal, then ReadFirmwareText on the file's bytes.
// path is the full path in UTF-8. True when the file was read completely, false after a reported error
// (also for a file larger than MaxFirmwareFileBytes, which is refused before it is read).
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
