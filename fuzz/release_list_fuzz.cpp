// Arbitrary bytes as a release list: reading, the tabs, every tab's rows, every entry's memo text
// and the names taken from its URLs must not crash and must keep their rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "versions/DocumentReceipt.h"
#include "versions/DownloadNames.h"
#include "versions/ReleaseList.h"
#include "versions/VersionLineList.h"

using namespace rq;

namespace {

// Loads the input as a list of lines and follows it down through tabs, entry rows, memo lines and
// file names, for both values of the user flag. Each stage feeds the next, and a broken rule
// aborts through check, so that the fuzzer reports the input.
void check(bool ok)
{
    if (!ok)
        std::abort();
}

// A name that IsSafeDownloadName refuses is no failure. One that it accepts must be a bare file
// name: not empty, not a dot directory, without separators, colon or NUL.
void checkStoredName(const std::string& name)
{
    if (!IsSafeDownloadName(name))
        return;
    check(!name.empty() && name != "." && name != "..");
    check(name.find('/') == std::string::npos && name.find('\\') == std::string::npos);
    check(name.find(':') == std::string::npos && name.find('\0') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    VersionLineList lines;
    lines.load(text);
    // The length 3 brings the NUL into the searched set; without it the string would end after
    // "\r\n".
    for (const std::string& l : lines.lines())
        check(l.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);

    for (const bool user : {false, true}) {
        const std::vector<std::string> tabs = BuildTabNames(lines, user);
        // Compares each pair once, so two tabs differing only in case abort.
        for (std::size_t i = 0; i < tabs.size(); ++i)
            for (std::size_t j = i + 1; j < tabs.size(); ++j)
                check(!SameTextIgnoringCase(tabs[i], tabs[j]));
        if (!tabs.empty() && std::any_of(tabs.begin(), tabs.end(),
                                         [](const std::string& t) { return SameTextIgnoringCase(t, "Gyrobrain"); }))
            check(SameTextIgnoringCase(tabs[0], "Gyrobrain"));

        for (const std::string& tab : tabs) {
            const std::vector<EntryRow> rows = EntryRowsOfTab(lines, tab, user);
            check(rows.size() <= MaxEntryRows);
            for (const EntryRow& row : rows) {
                // Name lines count from 1, so the last line's number equals size().
                check(row.nameLine >= 1 && row.nameLine <= lines.size());
                check(row.text.size() >= EntryNameWidth);
                // The marker may appear only in a line that begins with RequiresPrefix; rfind from
                // position 0 tests just the start.
                for (const std::string& m : EntryMemoLines(lines, row.nameLine))
                    check(m.find(EntryMarker) == std::string::npos || m.rfind(RequiresPrefix, 0) == 0);

                const std::string& url = lines.at(row.nameLine + EntryLines::FileUrl);
                // The empty type stands for a reply that names no content type; a usable document
                // name has to result all the same.
                for (const char* type : {"", "application/pdf", "text/html"}) {
                    const std::string doc = DocumentName(url, type);
                    check(!doc.empty() && doc.size() <= MaxDocumentNameLength);
                    DocumentReceipt receipt;
                    const DocumentBegin b = receipt.begin(doc, type);
                    check(b.refused || IsSafeDownloadName(b.storeName));
                    checkStoredName(b.storeName);
                }
                checkStoredName(ToolFileName(lines.at(row.nameLine + EntryLines::ToolUrl)));
            }
        }
    }
    return 0;
}
