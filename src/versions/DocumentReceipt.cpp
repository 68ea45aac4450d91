#include "versions/DocumentReceipt.h"

#include "versions/DownloadNames.h"

namespace rq {

DocumentBegin DocumentReceipt::begin(std::string_view documentName, std::string_view contentType)
{
    DocumentBegin b;
    if (documentName == QuietDocumentName) {
        // Stored under its own name rather than the previous document's: taking over the earlier
        // name would replace that download's file, and before the first document there is none.
        b.storeName = QuietDocumentName;
        return b;
    }
    std::string name(documentName);
    if (contentType == "application/pdf" && name.find('.') == std::string::npos)
        name += ".pdf";
    if (!IsSafeDownloadName(name)) {
        b.refused = true;
        b.storeName = std::move(name);
        return b;
    }
    DownloadFileName = name;
    b.announce = true;
    b.storeName = std::move(name);
    return b;
}

bool DocumentReceipt::data()
{
    // A signed 32-bit count that wraps instead of overflowing.
    DocBlockCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(DocBlockCount) + 1u);
    return DocBlockCount % BlocksPerMark == 0;
}

std::string DocumentReceipt::DownloadingLine(std::string_view name)
{
    return "Downloading " + std::string(name) + "...";
}

std::string DocumentReceipt::DownloadingCaption(std::string_view name)
{
    return "Downloading " + std::string(name) + " ";
}

}  // namespace rq
