// What a download writes into the memo: the failure report, the file lines, and the decision
// whether the tool version that an entry requires is to be offered.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rq {

inline constexpr const char* ConnectingText = "Connecting to host...";
inline constexpr const char* FinishedCaption = "Online Versions ";
inline constexpr const char* ToolQuestionCaption = "Online-Update";
inline constexpr const char* ToolQuestionText = "Do you want to download the required Rotorquadra-Tool ?";

// "Error <status>", then "Permission denied !" for 401 or "File not found !" for 404, then "URL: <url>".
std::vector<std::string> FailureReport(int status, std::string_view url);

// A document that came but was not stored, because its name would leave the Downloads folder (the
// memo already names it).
std::vector<std::string> UnsafeNameReport(std::string_view url);
// A document that came but could not be written: why (the system's text of the error, empty when not
// known) and the file's full path.
std::vector<std::string> WriteFailureReport(std::string_view reason, std::string_view path, std::string_view url);
// A release list larger than maxBytes (a whole number of MiB), refused while it arrived.
std::vector<std::string> TooLargeListReport(std::uintmax_t maxBytes, std::string_view url);

std::string FileLine(std::string_view name);
// folder: the program folder ending in a path separator.
std::string LocationLine(std::string_view folder);
// "Size: <bytes / 1024, rounded toward zero>kB".
std::string SizeLine(std::uintmax_t bytes);

enum class RequiredToolStep {
    NothingRequired,    // no tool version named: nothing more
    AlreadyRunning,     // the main window's caption holds the version
    AlreadyDownloaded,  // the tool's file is in Downloads
    Ask,                // offer the download
};

// requiredLine unchanged from the list; the caption test takes it untrimmed, with letter case.
RequiredToolStep CheckRequiredTool(std::string_view requiredLine, std::string_view mainCaption, bool toolFileExists);

std::string AlreadyRunningText();
std::string AlreadyExistsText(std::string_view toolFileName);

}  // namespace rq
