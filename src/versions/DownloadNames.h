// Names of fetched documents: the HTTP client's document name of a URL, the tool file name of an
// entry, and the rule that keeps every stored name inside the Downloads folder.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace rq {

inline constexpr std::size_t MaxDocumentNameLength = 255;

// The last "/"-separated part of the URL's path after dropping a query and one trailing "/",
// at most 255 characters; "document.htm" for an empty path or "/". A name ending in ".exe" whose
// response is "text/html" ends in ".htm" instead (the server sent a page, not the program).
std::string DocumentName(std::string_view url, std::string_view contentType = {});

// The tool file name of an entry's tool URL line: its last non-empty "/"-separated part
// (a line without "/" taken whole; an empty line gives an empty name).
std::string ToolFileName(std::string_view toolUrlLine);

// Names from the release list and from URLs are outside input. A stored name must be one plain
// file name inside the Downloads folder: not empty, not "." or "..", no "/", "\" or ":" (no folder,
// drive or absolute path), no control characters, no trailing dot or blank (Windows would drop
// them and so could turn the name into ".."), and no Windows device name (CON, NUL, COM1, ...).
bool IsSafeDownloadName(std::string_view name);

// The memo line that reports a refused name (control characters shown as '?').
std::string UnsafeNameText(std::string_view name);

}  // namespace rq
