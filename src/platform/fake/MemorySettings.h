// Settings held in memory, for tests.
#pragma once
#include <map>
#include <string>

#include "platform/SettingsStore.h"

namespace rq {

class MemorySettings : public SettingsStore {
public:
    std::optional<std::string> value(const std::string& section, const std::string& key) const override;
    void setValue(const std::string& section, const std::string& key, const std::string& value) override;
    void remove(const std::string& section, const std::string& key) override;
    void sync() override { ++syncs; }

    // Section "A/B" with key "C" and section "A" with key "B/C" both give "A/B/C" and share one
    // entry.
    std::map<std::string, std::string> values;  // "Section/Key" -> value
    // Counts the sync calls, which change nothing in the map.
    int syncs = 0;
};

}  // namespace rq
