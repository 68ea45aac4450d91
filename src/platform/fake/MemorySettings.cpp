/*
 * Reads, writes and erases settings in one flat map keyed by section and key joined with a slash,
 * so the three methods must build that key alike.
 */
#include "platform/fake/MemorySettings.h"

namespace rq {

std::optional<std::string> MemorySettings::value(const std::string& section, const std::string& key) const
{
    auto it = values.find(section + "/" + key);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

void MemorySettings::setValue(const std::string& section, const std::string& key, const std::string& value)
{
    values[section + "/" + key] = value;
}

void MemorySettings::remove(const std::string& section, const std::string& key)
{
    values.erase(section + "/" + key);
}

}  // namespace rq
