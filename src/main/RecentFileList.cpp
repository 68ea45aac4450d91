#include "main/RecentFileList.h"

#include <algorithm>

namespace rq {

void RecentFileList::assign(const std::vector<std::string>& names)
{
    names_.clear();
    for (const std::string& n : names) {
        if (names_.size() == Capacity)
            break;
        if (!n.empty() && std::find(names_.begin(), names_.end(), n) == names_.end())
            names_.push_back(n);
    }
}

void RecentFileList::add(const std::string& name)
{
    // Paths are compared exactly: on this platform names that differ in case are different files.
    names_.erase(std::remove(names_.begin(), names_.end(), name), names_.end());
    names_.insert(names_.begin(), name);
    if (names_.size() > Capacity)
        names_.resize(Capacity);
}

}  // namespace rq
