#include "versions/DownloadStore.h"

#include <cerrno>
#include <system_error>

#include "platform/Cp1252.h"
#include "versions/DownloadNames.h"

namespace rq {

namespace fs = std::filesystem;

namespace {

fs::path pathFromUtf8(std::string_view utf8)
{
    // A char8_t string makes the path read the bytes as UTF-8; plain char would mean the system
    // code page on Windows.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

DownloadStore::DownloadStore(std::string folder) : folder_(std::move(folder)) {}

DownloadStore::~DownloadStore()
{
    // A download that was not committed is abandoned with the store.
    discard();
}

bool DownloadStore::createFolder() const
{
    std::error_code ec;
    const fs::path p = pathFromUtf8(folder_);
    // Tested first because create_directories also returns false when the folder already exists.
    if (fs::is_directory(p, ec))
        return true;
    return fs::create_directories(p, ec) && !ec;
}

fs::path DownloadStore::pathOf(std::string_view name) const
{
    const std::string utf8 = Utf8FromCp1252(name);
    return pathFromUtf8(folder_) / pathFromUtf8(utf8);
}

std::string DownloadStore::pathText(std::string_view name) const
{
    const std::u8string s = pathOf(name).u8string();
    return std::string(s.begin(), s.end());
}

bool DownloadStore::exists(std::string_view name) const
{
    if (!IsSafeDownloadName(name))
        return false;
    std::error_code ec;
    return fs::is_regular_file(pathOf(name), ec);
}

std::uintmax_t DownloadStore::sizeOf(std::string_view name) const
{
    if (!exists(name))
        return 0;
    std::error_code ec;
    const std::uintmax_t n = fs::file_size(pathOf(name), ec);
    return ec ? 0 : n;
}

std::optional<std::string> DownloadStore::read(std::string_view name, std::uintmax_t maxBytes) const
{
    // sizeOf gives 0 for a missing file, which therefore passes this test and is left to
    // ReadWholeFile. The limit is handed on as well, as the file may grow in between.
    if (!IsSafeDownloadName(name) || sizeOf(name) > maxBytes)
        return std::nullopt;
    return ReadWholeFile(pathOf(name), maxBytes);
}

bool DownloadStore::begin(std::string_view name)
{
    discard();
    error_ = 0;
    if (!IsSafeDownloadName(name))
        return false;
    if (!file_.open(pathOf(name), ".part")) {
        error_ = file_.error();
        return false;
    }
    return true;
}

bool DownloadStore::write(std::string_view data)
{
    if (file_.write(data))
        return true;
    error_ = file_.error();
    return false;
}

bool DownloadStore::end()
{
    return file_.close();
}

bool DownloadStore::commit()
{
    if (!file_.active())
        return false;
    std::error_code ec;
    // A folder of the target's name cannot be replaced by a file.
    if (fs::is_directory(file_.target(), ec)) {
        discard();
        error_ = EISDIR;
        return false;
    }
    if (file_.commit())
        return true;
    error_ = file_.error();
    return false;
}

void DownloadStore::discard()
{
    file_.abandon();
}

}  // namespace rq
