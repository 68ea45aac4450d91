// SettingsStore on QSettings: an INI file under the user's config folder on Linux
// (<program>.conf, one group per section), the registry key Software\<program> on Windows.
#pragma once
#include <QSettings>
#include <functional>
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
    // Writes the values; when that fails (a full disk, a read-only file) the user is told once.
    void sync() override;

    // Tells the user that the settings could not be saved to where (UTF-8: the file or the registry
    // key). The default is a message box.
    using FailureReport = std::function<void(const std::string& where)>;
    void setFailureReport(FailureReport report) { report_ = std::move(report); }

private:
    explicit QtSettings(std::unique_ptr<QSettings> s) : settings_(std::move(s)) {}
    std::unique_ptr<QSettings> settings_;
    FailureReport report_;
    bool reported_ = false;
};

}  // namespace rq
