// Small firmware files for tests: Intel HEX and .rqx text made from bytes, written into a folder.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace rq::test {

// Bytes that differ from block to block and are never all 0xFF.
inline std::vector<std::uint8_t> PatternBytes(std::size_t size, unsigned seed = 1)
{
    std::vector<std::uint8_t> v(size);
    std::uint32_t x = 2463534242u ^ seed;
    for (auto& b : v) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return v;
}

// Data records of 16 bytes from address 0 (extended segment records above 64 KB), then the end record.
inline std::string MakeHex(const std::vector<std::uint8_t>& data)
{
    std::string out;
    char line[64];
    auto record = [&](std::uint8_t type, std::uint16_t address, const std::uint8_t* bytes, std::size_t n) {
        unsigned sum = static_cast<unsigned>(n) + (address >> 8) + (address & 0xFF) + type;
        std::snprintf(line, sizeof line, ":%02X%04X%02X", static_cast<unsigned>(n), address, type);
        out += line;
        for (std::size_t i = 0; i < n; ++i) {
            std::snprintf(line, sizeof line, "%02X", bytes[i]);
            out += line;
            sum += bytes[i];
        }
        std::snprintf(line, sizeof line, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
        out += line;
    };
    std::uint32_t segment = 0;
    for (std::size_t pos = 0; pos < data.size(); pos += 16) {
        if ((pos >> 16) != segment) {
            segment = static_cast<std::uint32_t>(pos >> 16);
            const std::uint8_t base[2] = {static_cast<std::uint8_t>(segment << 12 >> 8), 0};
            record(0x02, 0, base, 2);
        }
        record(0x00, static_cast<std::uint16_t>(pos & 0xFFFF), data.data() + pos,
               std::min<std::size_t>(16, data.size() - pos));
    }
    record(0x01, 0, nullptr, 0);
    return out;
}

// Records of the given payload sizes (payload from PatternBytes), then an empty end record; returns the
// file's bytes as the reader stores them and fills text with the file's hexadecimal values.
inline std::vector<std::uint8_t> MakeRqx(const std::vector<std::size_t>& payloadSizes, std::string& text,
                                         unsigned seed = 7)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i <= payloadSizes.size(); ++i) {
        const std::size_t n = i < payloadSizes.size() ? payloadSizes[i] : 0;
        bytes.push_back(static_cast<std::uint8_t>(n >> 8));
        bytes.push_back(static_cast<std::uint8_t>(n));
        const auto payload = PatternBytes(n, seed + static_cast<unsigned>(i));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
    }
    text.clear();
    char hex[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        text += hex;
        text += (i % 16 == 15) ? "\r\n" : " ";
    }
    return bytes;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A fresh folder under the system's temporary folder, removed at the end. Its name holds no controller
// name and no "Boot", so tests add the folders that a case needs.
class TempFolder {
public:
    TempFolder()
    {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("rq-fw-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace rq::test
