// The ISP programmer's command: its settings file, the chip and fuse tables, the argument list,
// where the programmer program is found, and the private folder with the HEX copy it reads.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rq {

class IniFile;

inline constexpr const char* IspSettingsFileName = "avrdude_programmer.txt";
inline constexpr const char* IspSettingsSection = "avrdude-config";
inline constexpr const char* DefaultIspProgrammer = "ponyser";

// The programmer's program file as it is looked for on this platform.
#ifdef _WIN32
inline constexpr const char* IspProgramFileName = "avrdude.exe";
#else
inline constexpr const char* IspProgramFileName = "avrdude";
#endif

// Settings of the programmer run; Windows-1252 text as the settings file holds it.
struct IspSettings {
    std::string Programmer = DefaultIspProgrammer;  // after "-c"
    std::string Port;                               // after "-P"
    std::string Parameter;                          // further arguments
};

// The three keys of section "avrdude-config", each with its default when missing. A value enclosed in
// one pair of double or single quotes loses them, as the platform's profile reader does.
IspSettings ReadIspSettings(const IniFile& file, const std::string& portSelectorText);
// As above from avrdude_programmer.txt in the folder; the defaults alone when it is missing or unreadable.
IspSettings ReadIspSettingsFile(const std::string& programFolder, const std::string& portSelectorText);

// Chip option: the first marker found in the file's full path (case-sensitive) names it.
struct IspPartRow {
    const char* marker;  // nullptr: the row for every other path
    const char* option;  // ends with "flash:w:", to which the full path of the HEX copy is joined
};
inline constexpr std::array<IspPartRow, 4> IspPartTable{{
    {"MEGA8", " -p m8 -U flash:w:"},
    {"MEGA644P", " -p m644p -U flash:w:"},
    {"MEGA168", " -p m168 -U flash:w:"},
    {nullptr, " -p m644 -U flash:w:"},
}};

// Fuse option: a path with "Boot" (case-sensitive) is a bootloader and takes the first row whose
// chip marker it holds; every other path takes the last row.
inline constexpr const char* IspBootMarker = "Boot";
struct IspFuseRow {
    bool bootloader;
    const char* marker;     // chip marker besides "Boot"; nullptr: any
    const char* option;
    const char* boardName;  // written to the terminal for a bootloader
};
inline constexpr std::array<IspFuseRow, 4> IspFuseTable{{
    {true, "MEGA8", " -u -U lfuse:w:0x84:m -U hfuse:w:0xda:m ", "Torquix\n\r"},
    {true, "MEGA168", " -u -U lfuse:w:0xe2:m -U hfuse:w:0xdd:m -U efuse:w:0x00:m", "Nordix\n\r"},
    {true, nullptr, " -u -U lfuse:w:0xff:m -U hfuse:w:0xdc:m -U efuse:w:0xfd:m", "Gyro-Brain\n\r"},
    {false, nullptr, " -u -U lfuse:w:0xff:m -U hfuse:w:0xdf:m -U efuse:w:0xfd:m", ""},
}};

// Joined after the HEX copy's path: avrdude takes the text after the last colon of a -U operation as
// the file format, so a path holding a colon ("C:\..." on Windows) needs one behind it. "a" is the
// format avrdude assumes for a write when none is given (it tells Intel HEX and the others apart).
inline constexpr const char* IspFlashFormat = ":a";

struct IspCommand {
    // The arguments as one text, as the terminal shows them (Windows-1252).
    std::string shownArguments;
    // What the programmer receives (UTF-8), one entry per argument: the same arguments that text means,
    // except that the programmer, the port and the file name each stay one argument whatever they hold.
    std::vector<std::string> arguments;
    bool bootloader = false;
    std::string boardName;  // Windows-1252 with its line end; empty for a file that is no bootloader
};

// The programmer's arguments for the chosen HEX file (full path, UTF-8), whose path picks the chip and
// the fuses. The programmer reads flashFile (full path, UTF-8): the copy of that file in a private
// folder, while it runs in the program folder, where relative names of the Parameter (a "-C" file
// beside the program, an "-U eeprom:r:" backup) mean what the user meant.
IspCommand IspCommandLine(const IspSettings& settings, const std::string& chosenFile, const std::string& flashFile);

// Splits text into arguments at blanks and tabs; double quotes group blanks into one argument and are
// dropped ("" gives an empty argument, an unclosed quote runs to the end). Backslashes are plain text.
std::vector<std::string> SplitArguments(std::string_view text);

// The programmer program: IspProgramFileName in the first of the folders that holds it as an executable
// file, else in the first absolute folder of the search path (';'-separated on Windows, ':' elsewhere).
std::optional<std::string> FindIspProgrammer(const std::vector<std::string>& folders, std::string_view searchPath);

// Creates a new folder under the system's temporary folder that only this user may enter; its path
// (UTF-8), or nothing when none could be created.
std::optional<std::string> CreatePrivateFolder();
// Removes the folder and everything in it, as far as it can.
void RemovePrivateFolder(const std::string& folder);
// Copies the file into the folder under its bare name and returns the copy's path (UTF-8); nothing when
// that fails or a file of that name is there already (nothing is replaced).
std::optional<std::string> CopyIntoFolder(const std::string& file, const std::string& folder);

// The file's bare name and its folder (UTF-8).
std::string BareFileName(const std::string& path);
std::string FolderOf(const std::string& path);

// The programmer's output for the terminal: a line feed without a carriage return before it gets one,
// so that output written with bare line feeds starts each line at the left. afterCr carries the state
// from one chunk to the next (false before the first).
std::string WithCarriageReturns(std::string_view chunk, bool& afterCr);

}  // namespace rq
