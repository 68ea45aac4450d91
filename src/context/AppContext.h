// What every window reaches: the identity, the platform services and the six windows.
// One object per program run (tests build their own), never a free global.
#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/Identity.h"
#include "platform/CredentialStore.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/HostLookup.h"
#include "platform/HttpClient.h"
#include "platform/SerialDevice.h"
#include "platform/SettingsStore.h"

namespace rq {

class TFMain;
class TFDebug;
class TFTime;
class TFLink;
class TFRQ_Config;
class TFUpdate;

inline constexpr const char* ToolVersion = "V1.52";

struct AppContext {
    Identity identity = Identity::Multicopter;
    SettingsStore* settings = nullptr;
    Dialogs* dialogs = nullptr;
    EventPump* pump = nullptr;
    std::function<std::unique_ptr<SerialDevice>()> makeSerialDevice;
    // Each window that talks HTTP owns its own client and name lookup.
    std::function<std::unique_ptr<HttpClient>()> makeHttpClient;
    std::function<std::unique_ptr<HostLookup>()> makeHostLookup;
    CredentialStore* credentials = nullptr;
    // The program folder (UTF-8), where Downloads lives; see platform/qt/ProgramFolder.h.
    std::string programFolder;
    std::vector<std::string> arguments;  // command-line arguments after the program name
    std::string applicationTitle;        // set by the monitor; the caption of the exception display

    // The windows, set as they are created; valid until the program ends.
    TFMain* FMain = nullptr;
    TFDebug* FDebug = nullptr;
    TFTime* FTime = nullptr;
    TFLink* FLink = nullptr;
    TFRQ_Config* FRQ_Config = nullptr;
    TFUpdate* FUpdate = nullptr;

    // The application's exception display: a message box with the error's text.
    void showException(const std::string& what) const;
    // Runs a handler; an exception that escapes it is shown and the program goes on.
    template <class F>
    void guarded(F&& handler) const
    {
        try {
            handler();
        } catch (const std::exception& e) {
            showException(e.what());
        } catch (...) {
            showException("Unknown error");
        }
    }
};

}  // namespace rq
