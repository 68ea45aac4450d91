// The Downloads folder: stored documents by name, and the one document being received, which
// goes to a temporary file and replaces the stored file of its name only when it is complete.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"

namespace rq {

inline constexpr const char* DownloadsFolderName = "Downloads";

class DownloadStore {
public:
    // folder: the Downloads folder itself, a UTF-8 path.
    explicit DownloadStore(std::string folder);
    ~DownloadStore();
    DownloadStore(const DownloadStore&) = delete;
    DownloadStore& operator=(const DownloadStore&) = delete;

    const std::string& folder() const { return folder_; }
    // Creates the folder when it is missing; false when that fails.
    bool createFolder() const;

    // Names are Windows-1252 and must pass IsSafeDownloadName; other names are never touched.
    bool exists(std::string_view name) const;            // a regular file of that name
    std::uintmax_t sizeOf(std::string_view name) const;  // in bytes; 0 when missing
    // The file's bytes; nothing when it cannot be read or is larger than maxBytes.
    std::optional<std::string> read(std::string_view name, std::uintmax_t maxBytes) const;
    std::string pathText(std::string_view name) const;  // UTF-8, for messages

    // Receiving: begin opens a fresh temporary file beside the target, write appends, end closes
    // it; commit then puts it in the target's place in one step, discard removes it.
    bool begin(std::string_view name);
    bool write(std::string_view data);
    bool end();
    bool commit();
    void discard();
    bool receiving() const { return file_.active(); }
    // errno of the last failure of begin, write or commit; 0 when not known.
    int error() const { return error_; }

private:
    std::filesystem::path pathOf(std::string_view name) const;

    std::string folder_;
    AtomicFile file_;
    int error_ = 0;
};

}  // namespace rq
