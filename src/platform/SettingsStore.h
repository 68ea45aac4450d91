// Persistent settings: sections ("Setup", "Debug", "Update") of named values.
// Values are UTF-8 text; the typed helpers convert and fall back to the default.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace rq {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<std::string> value(const std::string& section, const std::string& key) const = 0;
    virtual void setValue(const std::string& section, const std::string& key, const std::string& value) = 0;
    virtual void remove(const std::string& section, const std::string& key) = 0;
    // Writes pending values to the backing store.
    virtual void sync() = 0;

    std::string text(const std::string& section, const std::string& key, const std::string& def) const;
    long long integer(const std::string& section, const std::string& key, long long def) const;
    // The integer when it lies in lo..hi; the default when it is missing, no integer or outside.
    int integerIn(const std::string& section, const std::string& key, int lo, int hi, int def) const;
    bool boolean(const std::string& section, const std::string& key, bool def) const;
    double real(const std::string& section, const std::string& key, double def) const;
    void setInteger(const std::string& section, const std::string& key, long long v);
    void setBoolean(const std::string& section, const std::string& key, bool v);
    void setReal(const std::string& section, const std::string& key, double v);
    // A list stored as key.Count, key.0, key.1, ...
    std::vector<std::string> list(const std::string& section, const std::string& key) const;
    void setList(const std::string& section, const std::string& key, const std::vector<std::string>& items);
};

}  // namespace rq
