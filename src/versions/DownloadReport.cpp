#include "versions/DownloadReport.h"

#include "versions/ReleaseList.h"

namespace rq {

std::vector<std::string> FailureReport(int status, std::string_view url)
{
    std::vector<std::string> lines{"Error " + std::to_string(status)};
    if (status == 401)
        lines.emplace_back("Permission denied !");
    else if (status == 404)
        lines.emplace_back("File not found !");
    lines.push_back("URL: " + std::string(url));
    return lines;
}

std::vector<std::string> UnsafeNameReport(std::string_view url)
{
    return {"The file was not stored: its name would leave the Downloads folder.", "URL: " + std::string(url)};
}

std::vector<std::string> WriteFailureReport(std::string_view reason, std::string_view path, std::string_view url)
{
    std::string first = "Error: the file could not be written";
    if (!reason.empty())
        first += " (" + std::string(reason) + ")";
    return {first + ".", "Path: " + std::string(path), "URL: " + std::string(url)};
}

std::vector<std::string> TooLargeListReport(std::uintmax_t maxBytes, std::string_view url)
{
    return {"Error: the version list is larger than " + std::to_string(maxBytes / (1024 * 1024)) +
                " MiB and was refused.",
            "URL: " + std::string(url)};
}

std::string FileLine(std::string_view name)
{
    return "File: " + std::string(name);
}

std::string LocationLine(std::string_view folder)
{
    // No separator is inserted, so the folder must bring its own.
    return "Location: " + std::string(folder) + "Downloads";
}

std::string SizeLine(std::uintmax_t bytes)
{
    // 2047 bytes show as 1kB, and anything below 1024 as 0kB.
    return "Size: " + std::to_string(bytes / 1024) + "kB";
}

RequiredToolStep CheckRequiredTool(std::string_view requiredLine, std::string_view mainCaption, bool toolFileExists)
{
    // Has to come first: an empty string is found in every caption and would count as already
    // running.
    if (TrimBlanks(requiredLine).empty())
        return RequiredToolStep::NothingRequired;
    if (mainCaption.find(requiredLine) != std::string_view::npos)
        return RequiredToolStep::AlreadyRunning;
    if (toolFileExists)
        return RequiredToolStep::AlreadyDownloaded;
    return RequiredToolStep::Ask;
}

std::string AlreadyRunningText()
{
    return "You are already running the required Rotorquadra-Tool-Version.  No need to download...";
}

std::string AlreadyExistsText(std::string_view toolFileName)
{
    return std::string(toolFileName) + " already exists. No need to download...";
}

}  // namespace rq
