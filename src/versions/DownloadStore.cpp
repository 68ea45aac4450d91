#include "versions/DownloadStore.h"

#include <random>
#include <system_error>

#include "platform/Cp1252.h"
#include "versions/DownloadNames.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace rq {

namespace fs = std::filesystem;

namespace {

fs::path pathFromUtf8(std::string_view utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::FILE* openFile(const fs::path& p, const char* mode)
{
#ifdef _WIN32
    std::wstring m(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(p.c_str(), m.c_str());
#else
    return std::fopen(p.c_str(), mode);
#endif
}

bool replaceFile(const fs::path& from, const fs::path& to)
{
#ifdef _WIN32
    // Not every toolchain's std::filesystem::rename replaces an existing file on Windows.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
#endif
}

}  // namespace

DownloadStore::DownloadStore(std::string folder) : folder_(std::move(folder)) {}

DownloadStore::~DownloadStore()
{
    discard();
}

bool DownloadStore::createFolder() const
{
    std::error_code ec;
    const fs::path p = pathFromUtf8(folder_);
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
    if (!IsSafeDownloadName(name) || sizeOf(name) > maxBytes)
        return std::nullopt;
    std::FILE* f = openFile(pathOf(name), "rb");
    if (!f)
        return std::nullopt;
    std::string data;
    char buf[65536];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f);
        data.append(buf, n);
        if (data.size() > maxBytes) {
            ok = false;
            break;
        }
        if (n < sizeof buf) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    if (!ok)
        return std::nullopt;
    return data;
}

bool DownloadStore::begin(std::string_view name)
{
    discard();
    if (!IsSafeDownloadName(name))
        return false;
    target_ = pathOf(name);
    // A fresh name beside the target; "x" refuses a file that is already there.
    std::random_device rd;
    for (int attempt = 0; attempt < 8 && !file_; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.part", static_cast<unsigned>(rd()));
        fs::path temp = target_;
        temp += suffix;
        file_ = openFile(temp, "wbx");
        if (file_)
            temp_ = temp;
    }
    writeFailed_ = false;
    return file_ != nullptr;
}

bool DownloadStore::write(std::string_view data)
{
    if (!file_ || writeFailed_)
        return false;
    if (std::fwrite(data.data(), 1, data.size(), file_) != data.size())
        writeFailed_ = true;
    return !writeFailed_;
}

bool DownloadStore::end()
{
    if (!file_)
        return false;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed)
        writeFailed_ = true;
    return !writeFailed_;
}

bool DownloadStore::commit()
{
    if (temp_.empty())
        return false;
    if (file_)
        end();
    bool ok = !writeFailed_;
    if (ok) {
        std::error_code ec;
        // A folder of the target's name cannot be replaced by a file.
        ok = !fs::is_directory(target_, ec) && replaceFile(temp_, target_);
    }
    if (!ok) {
        discard();
        return false;
    }
    temp_.clear();
    return true;
}

void DownloadStore::discard()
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
    writeFailed_ = false;
}

}  // namespace rq
