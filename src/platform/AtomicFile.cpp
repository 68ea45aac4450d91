#include "platform/AtomicFile.h"

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace rq {

namespace fs = std::filesystem;

namespace {

bool flushToDisk(std::FILE* f)
{
    // fflush only hands the C library's buffer to the system, so it must come before the call that
    // pushes the system's copy to the disk.
    if (std::fflush(f) != 0)
        return false;
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

// Puts the new file in the old one's place in one step; 0 or the error.
int replaceFile(const fs::path& from, const fs::path& to)
{
#ifdef _WIN32
    // Not every toolchain's std::filesystem::rename replaces an existing file on Windows.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ? 0 : EIO;
#else
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec ? ec.value() : 0;
#endif
}

// The temporary file's name: the target's name, shortened where needed, + "." + 8 hex digits + suffix,
// within the file systems' limit of 255 units per name, so that any name that can be stored can be
// replaced in one step too.
fs::path temporaryName(const fs::path& target, unsigned random, std::string_view suffix)
{
    constexpr std::size_t MaxNameUnits = 255;
    using Units = fs::path::string_type;
    char hex[16];
    std::snprintf(hex, sizeof hex, ".%08x", random);
    Units tail;
    for (const char* c = hex; *c; ++c)
        tail += static_cast<Units::value_type>(*c);
    for (char c : suffix)
        tail += static_cast<Units::value_type>(c);
    Units name = target.filename().native();
    if (name.size() + tail.size() > MaxNameUnits) {
        std::size_t keep = tail.size() < MaxNameUnits ? MaxNameUnits - tail.size() : 0;
        // Never cut a character in two: back off over UTF-8 continuation bytes or a low surrogate.
        auto continues = [](Units::value_type u) {
            const auto v = static_cast<unsigned long>(u);
            return sizeof(u) == 1 ? (v & 0xC0) == 0x80 : (v >= 0xDC00 && v <= 0xDFFF);
        };
        while (keep > 0 && continues(name[keep]))
            --keep;
        name.resize(keep);
    }
    return target.parent_path() / fs::path(name + tail);
}

}  // namespace

std::FILE* OpenFile(const fs::path& p, const char* mode)
{
#ifdef _WIN32
    std::wstring wmode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(p.c_str(), wmode.c_str());
#else
    return std::fopen(p.c_str(), mode);
#endif
}

std::optional<std::string> ReadWholeFile(const fs::path& p, std::uintmax_t maxBytes, ReadFailure* failure)
{
    ReadFailure ignored;
    ReadFailure& why = failure ? *failure : ignored;
    why = ReadFailure::None;
    std::FILE* f = OpenFile(p, "rb");
    if (!f) {
        why = ReadFailure::CannotOpen;
        return std::nullopt;
    }
    std::string data;
    // The size the file system reports decides before reading; the loop still stops at the limit for a
    // file that grows meanwhile or reports no size (a pipe, a device).
    std::error_code ec;
    const std::uintmax_t size = fs::is_regular_file(p, ec) ? fs::file_size(p, ec) : 0;
    if (!ec && size > maxBytes) {
        std::fclose(f);
        why = ReadFailure::TooLarge;
        return std::nullopt;
    }
    if (!ec && size > 0)
        data.reserve(static_cast<std::size_t>(size));
    char buf[65536];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f);
        data.append(buf, n);
        if (data.size() > maxBytes) {
            why = ReadFailure::TooLarge;
            break;
        }
        if (n < sizeof buf) {
            if (std::ferror(f))
                why = ReadFailure::ReadError;
            break;
        }
    }
    std::fclose(f);
    if (why != ReadFailure::None)
        return std::nullopt;
    return data;
}

AtomicFile::~AtomicFile()
{
    abandon();
}

void AtomicFile::fail(int error)
{
    // Keeps the first error, since later ones may only follow from it.
    if (!failed_)
        error_ = error;
    failed_ = true;
}

bool AtomicFile::open(const fs::path& target, std::string_view suffix)
{
    abandon();
    error_ = 0;
    target_ = target;
    // A fresh name beside the target; "x" refuses a file that is already there.
    std::random_device rd;
    for (int attempt = 0; attempt < 8 && !file_; ++attempt) {
        const fs::path temp = temporaryName(target, static_cast<unsigned>(rd()), suffix);
        errno = 0;
        file_ = OpenFile(temp, "wbx");
        if (file_)
            temp_ = temp;
        else
            error_ = errno;
    }
    if (file_)
        error_ = 0;
    return file_ != nullptr;
}

bool AtomicFile::write(std::string_view data)
{
    if (!file_ || failed_)
        return false;
    errno = 0;
    if (std::fwrite(data.data(), 1, data.size(), file_) != data.size())
        fail(errno);
    return !failed_;
}

bool AtomicFile::close(bool syncToDisk)
{
    if (!file_)
        return false;
    errno = 0;
    if (syncToDisk && !flushToDisk(file_))
        fail(errno);
    errno = 0;
    if (std::fclose(file_) != 0)
        fail(errno);
    file_ = nullptr;
    synced_ = syncToDisk && !failed_;
    return !failed_;
}

void AtomicFile::syncClosedFile()
{
    errno = 0;
    std::FILE* f = OpenFile(temp_, "rb+");
    if (!f) {
        fail(errno);
        return;
    }
    errno = 0;
    if (!flushToDisk(f))
        fail(errno);
    std::fclose(f);
    synced_ = !failed_;
}

bool AtomicFile::commit(std::optional<fs::perms> perms)
{
    if (temp_.empty())
        return false;
    // The bytes reach the disk before the name does: after a power cut the target holds either
    // the old file or the whole new one, never an empty or partial file.
    if (file_)
        close(true);
    else if (!synced_ && !failed_)
        syncClosedFile();
    if (!failed_) {
        std::error_code ec;
        if (perms)
            fs::permissions(temp_, *perms, ec);  // best effort
        if (const int error = replaceFile(temp_, target_))
            fail(error);
    }
    if (failed_) {
        const int error = error_;
        abandon();
        error_ = error;
        return false;
    }
    temp_.clear();
    return true;
}

void AtomicFile::abandon()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        std::error_code ec;
        fs::remove(temp_, ec);
        temp_.clear();
    }
    failed_ = false;
    synced_ = false;
}

bool WriteFileAtomically(const fs::path& target, std::string_view bytes)
{
    std::error_code ec;
    const fs::file_status st = fs::status(target, ec);
    std::optional<fs::perms> perms;
    if (st.type() != fs::file_type::not_found && !ec)
        perms = st.permissions();  // keep the old file's permissions
    AtomicFile file;
    if (!file.open(target))
        return false;
    // The result can be ignored: a failed write stays in failed_ and makes close() return false,
    // after which the destructor removes the temporary file.
    file.write(bytes);
    return file.close(true) && file.commit(perms);
}

}  // namespace rq
