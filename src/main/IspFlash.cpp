#include "main/IspFlash.h"

#include <cstdlib>

#include "main/IspProgrammer.h"
#include "platform/Colours.h"
#include "platform/Cp1252.h"

namespace rq {

namespace {
constexpr const char* kHexFilter = "HEX-Dateien (*.hex)";
constexpr const char* kBootloaderFor = "Datei: BOOTLOADER f\xFCr ";
// The program's own name for the programmer in its texts, the same on every platform.
constexpr const char* kShownProgram = "avrdude.exe ";
constexpr const char* kAborted = "\n\rABBRUCH.\n\r";
constexpr const char* kErrorCaption = "FEHLER";
constexpr const char* kProgrammerMissing = "Datei 'avrdude.exe' nicht gefunden!";

std::string copyFailedText(const std::string& bareName)
{
    return "Datei '" + Cp1252FromUtf8(bareName) + "' konnte nicht in einen tempor\xE4ren Ordner kopiert werden!";
}
}  // namespace

IspFlash::IspFlash(IspHost host) : host_(std::move(host)) {}

void IspFlash::Button1Click()
{
    if (running_) {
        StopRun();
        return;
    }
    host_.terminal.clear();
    FileDialogRequest request;
    request.filter = kHexFilter;
    request.initialDir = host_.initialDir;
    host_.disarmAutoReflash();
    const std::optional<std::string> chosen = host_.dialogs.openFile(request);
    if (!chosen)
        return;
    host_.initialDir = FolderOf(*chosen);
    host_.disconnectTerminal();
    RunIspFlash(*chosen);
}

void IspFlash::StopRun()
{
    host_.runner.stop();
    host_.terminal.put(kAborted, AlertColour);
    host_.pump.delay(StopSettleMs);
    host_.connectTerminal();
}

void IspFlash::RunIspFlash(const std::string& chosenFile)
{
    lastRun_ = {};
    // The programmer reads a copy in a new folder of our own, so that the copy replaces nothing (not
    // the settings file, not the program, nothing beside them). The folder goes with everything in it
    // when the run ends, also by an exception. A folder or a copy that fails is reported and the
    // programmer is not run.
    const std::optional<std::string> copyFolder = CreatePrivateFolder();
    struct FolderRemoval {
        const std::optional<std::string>& folder;
        ~FolderRemoval()
        {
            if (folder)
                RemovePrivateFolder(*folder);
        }
    } removal{copyFolder};
    const std::optional<std::string> copy = copyFolder ? CopyIntoFolder(chosenFile, *copyFolder) : std::nullopt;
    if (!copy) {
        host_.dialogs.messageBox(kErrorCaption, copyFailedText(BareFileName(chosenFile)), MsgIcon::Error,
                                 MsgButtons::Ok);
    } else {
        const IspSettings settings = ReadIspSettingsFile(host_.programFolder, host_.portSelectorText());
        const IspCommand cmd = IspCommandLine(settings, chosenFile, *copy);
        if (cmd.bootloader) {
            host_.terminal.put(kBootloaderFor, AlertColour);
            host_.terminal.put(cmd.boardName, PlainColour);
        }
        host_.terminal.put(kShownProgram + cmd.shownArguments + "\n\r", InfoColour);
        // The caption and the run state come back also when the run ends by an exception.
        struct RunState {
            IspFlash& self;
            explicit RunState(IspFlash& s) : self(s)
            {
                self.running_ = true;
                self.host_.setButtonCaption(IspStopCaption);
                if (self.host_.runningChanged)
                    self.host_.runningChanged(true);
            }
            ~RunState()
            {
                self.running_ = false;
                self.host_.setButtonCaption(IspIdleCaption);
                if (self.host_.runningChanged)
                    self.host_.runningChanged(false);
            }
        } state(*this);
        // The program folder is the working folder: relative names in the Parameter mean files there.
        lastRun_ = RunCapturedProcess(host_.programFolder, cmd.arguments);
    }
    // A run cut short by the program's end leaves the port closed, as closing the window did.
    if (!host_.pump.terminating())
        host_.connectTerminal();
}

IspRunResult IspFlash::RunCapturedProcess(const std::string& workFolder, const std::vector<std::string>& arguments)
{
    std::string searchPath;
    if (host_.searchPath) {
        searchPath = *host_.searchPath;
    } else if (const char* env = std::getenv("PATH")) {
        searchPath = env;
    }
    const std::optional<std::string> program = FindIspProgrammer(host_.programmerFolders, searchPath);
    IspRunResult result;
    ProcessOutcome outcome;
    if (program) {
        bool afterCr = false;
        // Only the error output is shown; the programmer writes everything there.
        outcome = host_.runner.run({*program, arguments, workFolder},
                                   [&](ProcessChannel channel, std::string_view bytes) {
                                       if (channel == ProcessChannel::StandardError)
                                           host_.terminal.put(WithCarriageReturns(bytes, afterCr), InfoColour);
                                   });
    }
    if (!outcome.started) {
        host_.dialogs.messageBox(kErrorCaption, kProgrammerMissing, MsgIcon::None, MsgButtons::Ok);
        return result;
    }
    result.started = true;
    result.stopped = outcome.stopped;
    result.exitCode = outcome.exitCode;
    return result;
}

}  // namespace rq
