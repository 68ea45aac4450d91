// The recent firmware files (MRUManager1): at most ten names, newest first.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace rq {

class RecentFileList {
public:
    static constexpr std::size_t Capacity = 10;

    // A stored list; entries beyond the capacity, empty names and repeats are left out.
    void assign(const std::vector<std::string>& names);
    // The name goes to the top; one already listed moves there, the oldest drops out.
    void add(const std::string& name);
    const std::vector<std::string>& names() const { return names_; }
    bool empty() const { return names_.empty(); }

private:
    std::vector<std::string> names_;
};

}  // namespace rq
