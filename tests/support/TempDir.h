// A fresh folder under the system temporary folder for each test, removed afterwards; whole-file reads and writes.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace rq::test {

inline std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeAll(const std::filesystem::path& p, const std::string& data)
{
    std::ofstream out(p, std::ios::binary);
    out << data;
}

// The fixture: dir is prefix + a random number; permissions a test took away are given back before removal.
class TempDirTest : public ::testing::Test {
public:
    std::filesystem::path dir;

protected:
    explicit TempDirTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override
    {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(rd()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& e : fs::recursive_directory_iterator(dir, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

public:
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // The names in the folder, sorted.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string prefix_;
};

}  // namespace rq::test
