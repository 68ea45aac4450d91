// The receive steps of every document the version window fetches: the name it is stored under,
// the memo line and caption that announce it, and the progress marks in the caption.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace rq {

// The one document name that is received without a memo line or caption change.
inline constexpr const char* QuietDocumentName = "RQ-Version.txt";

struct DocumentBegin {
    bool refused = false;   // the name would leave the Downloads folder: the request fails
    bool announce = false;  // add the memo line and set the caption
    std::string storeName;  // the file in Downloads that receives the document (Windows-1252)
};

class DocumentReceipt {
public:
    static constexpr std::int32_t BlocksPerMark = 50;

    // Kept from one document to the next.
    std::string DownloadFileName;
    std::int32_t DocBlockCount = 0;

    // Begin of a document of the given name and content type.
    DocumentBegin begin(std::string_view documentName, std::string_view contentType);
    // One data block received; true when the caption gets another "#".
    bool data();

    static std::string DownloadingLine(std::string_view name);     // "Downloading <name>..."
    static std::string DownloadingCaption(std::string_view name);  // "Downloading <name> "
};

}  // namespace rq
