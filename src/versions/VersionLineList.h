// The lines of a release list (`VersionListFile`, RQ-Versions.txt) as the window holds them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rq {

class VersionLineList {
public:
    // A list file larger than this is not read (a wrong file must not exhaust memory).
    static constexpr std::uintmax_t MaxFileBytes = 16u * 1024u * 1024u;

    // Splits text the way the platform's string list reads it: a line ends at CR, LF or CR LF,
    // a NUL byte ends the text, and a line break at the very end adds no empty line.
    static std::vector<std::string> SplitLines(std::string_view text);

    void load(std::string_view text) { lines_ = SplitLines(text); }
    void clear() { lines_.clear(); }
    void append(std::string line) { lines_.push_back(std::move(line)); }

    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    // Line i; an index beyond the last line reads as empty text.
    const std::string& at(std::size_t i) const;
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

}  // namespace rq
