// SettingsStore on QSettings: an INI file under the user's config folder on Linux
// (<program>.conf, one group per section), the registry key Software\<program> on Windows.
#pragma once
#include <QSettings>
#include <memory>

#include "platform/SettingsStore.h"

namespace rq {

class QtSettings : public SettingsStore {
public:
    // The store for the named program (the program file's name without extension).
    static std::unique_ptr<QtSettings> forProgram(const std::string& programName);
    // A store in the given INI file (tests, portable use).
    explicit QtSettings(const std::string& iniPath);

    std::optional<std::string> value(const std::string& section, const std::string& key) const override;
    void setValue(const std::string& section, const std::string& key, const std::string& value) override;
    void remove(const std::string& section, const std::string& key) override;
    void sync() override;

private:
    explicit QtSettings(std::unique_ptr<QSettings> s) : settings_(std::move(s)) {}
    std::unique_ptr<QSettings> settings_;
};

}  // namespace rq
