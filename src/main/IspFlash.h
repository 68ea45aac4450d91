// Button1's ISP run: picks a HEX file, runs the programmer on it with its output live in the terminal,
// and stops it on a second click.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/ProcessRunner.h"
#include "platform/TerminalOut.h"

namespace rq {

// Button1's captions: idle, and while the programmer runs.
inline constexpr const char* IspIdleCaption = "FLASH Bootloader (ISP)...";
inline constexpr const char* IspStopCaption = "! STOP !";

// What the run needs from the main window; every member must be set.
struct IspHost {
    TerminalOut& terminal;
    Dialogs& dialogs;
    EventPump& pump;
    ProcessRunner& runner;  // runs the programmer; also what the stop click ends
    std::string programFolder;                   // UTF-8: the settings file, the programmer's working folder
    std::vector<std::string> programmerFolders;  // UTF-8: looked in for the programmer, in order
    // Searched after those folders; nothing: the PATH of the environment at the time of the run.
    std::optional<std::string> searchPath;
    std::string& initialDir;                        // OpenDialog1.InitialDir (stored setting), UTF-8
    std::function<std::string()> portSelectorText;  // text of ComComboBox1, Windows-1252
    std::function<void()> connectTerminal;          // opens the port when closed; throws when that fails
    std::function<void()> disconnectTerminal;       // closes the port
    std::function<void(const std::string&)> setButtonCaption;  // Button1, Windows-1252
    std::function<void()> disarmAutoReflash;                   // AutoReflashArmed := 0
    // Told true when the programmer is about to start and false when its run has ended; may be empty.
    std::function<void(bool)> runningChanged;
};

// How the last programmer run went (the exit code is not shown: the programmer's own text says it).
struct IspRunResult {
    bool started = false;
    bool stopped = false;
    int exitCode = -1;
};

class IspFlash {
public:
    // Wait after a stop before the port is opened again, so that the programmer has let go of it.
    static constexpr int StopSettleMs = 500;

    explicit IspFlash(IspHost host);

    // Click of Button1: starts a run, or while one runs stops it.
    void Button1Click();
    // Builds the command for the chosen HEX file (full path, UTF-8) and runs the programmer on it; the
    // port is expected closed and is opened again at the end, unless the application is closing.
    void RunIspFlash(const std::string& chosenFile);

    // True while the programmer runs (Button1 shows "! STOP !").
    bool Running() const { return running_; }
    const IspRunResult& LastRun() const { return lastRun_; }

private:
    // Runs the programmer (found in the programmer folders, else on the search path) in workFolder
    // and shows its error output until it ends.
    IspRunResult RunCapturedProcess(const std::string& workFolder, const std::vector<std::string>& arguments);
    void StopRun();

    IspHost host_;
    bool running_ = false;
    IspRunResult lastRun_;
};

}  // namespace rq
