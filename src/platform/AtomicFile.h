// Replacing a file in one step: new bytes go to a fresh temporary file beside it, which takes its place when complete.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rq {

// std::fopen for a path that may hold any characters (the wide-character call on Windows).
std::FILE* OpenFile(const std::filesystem::path& p, const char* mode);

// Why ReadWholeFile gave nothing.
enum class ReadFailure { None, CannotOpen, TooLarge, ReadError };

// The whole content of a file; nothing when it cannot be read or holds more than maxBytes bytes. A file
// whose size is known to be larger is refused before any byte of it is read. failure, when given, says
// why nothing came back (None after a good read).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& p, std::uintmax_t maxBytes,
                                         ReadFailure* failure = nullptr);

// The temporary file of one replacement; a file neither committed nor abandoned is removed on destruction.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Abandons an earlier file, then creates target + "." + 8 hex digits + suffix, a name not yet taken
    // (the target's part shortened where the whole would pass 255 characters); false when none could
    // be created.
    bool open(const std::filesystem::path& target, std::string_view suffix = ".tmp");
    // Appends; false when no file is open or any write so far has failed.
    bool write(std::string_view data);
    // Closes the temporary file, with syncToDisk after flushing it to the disk; false when no file was
    // open or a write, the flush or the close failed.
    bool close(bool syncToDisk = false);
    // Flushes the file to the disk (also one closed without syncToDisk) and closes it, gives it perms
    // (best effort) and puts it in the target's place (replacing a file there, also on Windows). On
    // failure the temporary file is removed.
    bool commit(std::optional<std::filesystem::perms> perms = std::nullopt);
    // Closes and removes the temporary file; the target stays as it was.
    void abandon();

    // Opened and neither committed nor abandoned.
    bool active() const { return !temp_.empty(); }
    const std::filesystem::path& target() const { return target_; }
    // errno of the first failure; 0 when none or not known.
    int error() const { return error_; }

private:
    void fail(int error);
    void syncClosedFile();

    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool synced_ = false;  // closed after a flush to the disk
    int error_ = 0;
};

// Writes bytes to a temporary file beside target, flushes it to the disk, gives it the permissions of
// the file it replaces and puts it in target's place. False, with target as it was, on any failure.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace rq
