// Arbitrary stored settings (INI text, so that sections, keys and values all vary) loaded into the
// "Setup", "Debug" and "Update" settings: every loaded value lies in its range, and what is saved
// loads back to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "main/SetupSettings.h"
#include "monitor/DebugSettings.h"
#include "platform/IniFile.h"
#include "platform/fake/MemorySettings.h"
#include "versions/UpdateSettings.h"

using namespace rq;

namespace {

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

// The settings store read from INI text, as the platform's store reads its file.
class IniSettings : public SettingsStore {
public:
    explicit IniSettings(std::string_view text) : ini_(text) {}
    std::optional<std::string> value(const std::string& section, const std::string& key) const override
    {
        return ini_.value(section, key);
    }
    void setValue(const std::string&, const std::string&, const std::string&) override { std::abort(); }
    void remove(const std::string&, const std::string&) override { std::abort(); }
    void sync() override {}

private:
    IniFile ini_;
};

bool In(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

// Saves, loads the saved values into fresh settings and saves those: both saves must agree.
template <typename Settings>
void RequireRoundTrip(const Settings& loaded)
{
    MemorySettings first;
    loaded.save(first);
    Settings again;
    again.load(first);
    MemorySettings second;
    again.save(second);
    Require(first.values == second.values);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const IniSettings store(std::string_view(reinterpret_cast<const char*>(data), size));

    SetupSettings setup;
    setup.load(store);
    Require(In(setup.ComPort1_BaudRate, 0, 15));
    Require(In(setup.SEAdresse_Value, 0, 26));
    Require(In(setup.SECheckDaysForUpdate_Value, 1, 14));
    Require(setup.RecentFiles.size() <= static_cast<std::size_t>(MaxRecentFiles));
    RequireRoundTrip(setup);
    LoadHcxKeys(store);

    DebugSettings debug;
    debug.load(store);
    Require(In(debug.SEAnzahlPunkte_Value, PointsMin, PointsMax));
    Require(In(debug.REDebugIntervall_Value, IntervalMinMs, IntervalMaxMs));
    Require(In(debug.RERemoteDisplayIntervall_Value, IntervalMinMs, IntervalMaxMs));
    Require(In(debug.SEAdresse_Value, 0, BusAddressMax));
    Require(In(debug.SEAnzahlSPS_Value, BusDevicesMin, BusDevicesMax));
    for (const int v : {debug.An4_Value, debug.An5_Value, debug.An6_Value, debug.An7_Value})
        Require(In(v, 0, ControlValueMax));
    RequireRoundTrip(debug);
    WebLinkTarget(debug.WebAddress);

    UpdateSettings update;
    update.load(store);
    Require(In(update.WindowState, 0, 2));
    RequireRoundTrip(update);
    ReleaseListUrl(update.ReleaseListHost);
    return 0;
}
