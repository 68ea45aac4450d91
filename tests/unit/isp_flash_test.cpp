// Button1's ISP run on the scripted programmer: terminal lines and colours, the port closed around the
// run, the caption, stop, failures, and the automatic re-flash disarmed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "main/IspFlash.h"
#include "main/IspProgrammer.h"
#include "platform/fake/RecordingTerminal.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/fake/ScriptedProcessRunner.h"
#include "platform/fake/VirtualClock.h"

using namespace rq;
namespace fs = std::filesystem;

namespace {

using Err = ProcessChannel;

// The scripted clock, dialogs and runner stand in for the user, the waiting time and the
// programmer. A run therefore finishes inside Button1Click, and the tests read what was recorded
// right after the call.
struct IspRun : ::testing::Test {
    fs::path dir;
    RecordingTerminal term;
    ScriptedDialogs dialogs;
    VirtualClock clock;
    // Members are initialised in the order of declaration, so clock has to stay above runner,
    // which takes it here. Sharing it makes the programmer's output and the scheduled clicks
    // follow one time line.
    ScriptedProcessRunner runner{clock};
    std::string initialDir = "/old/dir";
    bool portOpen = true;
    bool failReopen = false;
    // Starts armed, so a zero after a click proves that the callback ran.
    std::uint8_t autoReflashArmed = 1;
    std::vector<std::string> events;  // port, caption and programmer start, in order
    // The HEX copy that the programmer was handed, and its folder's files and mode as the programmer started.
    fs::path copy;
    // Taken while the programmer starts, because the folder is already gone when the click
    // returns.
    std::map<std::string, std::string> copyFolderContent;
    // Starts as a value that no real folder yields, so a run that never reached the programmer
    // cannot pass for one with the right mode.
    fs::perms copyFolderPerms = fs::perms::unknown;
    // Declared last and so destroyed first, while the objects it was given still exist.
    std::unique_ptr<IspFlash> isp;

    void SetUp() override
    {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("rq_isp_run_" + std::to_string(rd()));
        fs::create_directories(dir / "prog");
        fs::create_directories(dir / "files");
        write("prog/" + std::string(IspProgramFileName), "#!/bin/sh\n");
        // The lookup accepts a file that may be executed, so the bit is needed although the run's
        // outcome comes from the runner's script and not from this file.
        fs::permissions(dir / "prog" / IspProgramFileName, fs::perms::owner_all);
        // Called by the runner once the request is recorded, which is why the newest request can
        // be read here. It notes an open port under a different name, so that a wrong order shows
        // up in the comparison of events.
        runner.onStart = [this] {
            events.push_back(portOpen ? "start with port open" : "start");
            copy = flashedFile(runner.requests.back().arguments);
            copyFolderPerms = fs::status(copy.parent_path()).permissions() & fs::perms::all;
            for (const auto& e : fs::directory_iterator(copy.parent_path()))
                copyFolderContent[e.path().filename().string()] = read(e.path().string());
        };
        // initialDir is passed so that a run can change it, and the tests read it back from the
        // fixture. The empty search path keeps a programmer installed on the machine from being
        // found when the one in "prog" is removed.
        isp = std::make_unique<IspFlash>(IspHost{
            .terminal = term,
            .dialogs = dialogs,
            .pump = clock,
            .runner = runner,
            .programFolder = prog(),
            .programmerFolders = {prog()},
            .searchPath = std::string(),
            .initialDir = initialDir,
            .portSelectorText = [] { return std::string("COM7"); },
            .connectTerminal =
                [this] {
                    // Recorded before the possible throw, so an attempt that fails appears in
                    // events too, while portOpen stays false.
                    events.push_back("open");
                    if (failReopen)
                        throw std::runtime_error("Unable to open com port (win error code: 5)");
                    portOpen = true;
                },
            .disconnectTerminal =
                [this] {
                    events.push_back("close");
                    portOpen = false;
                },
            .setButtonCaption = [this](const std::string& c) { events.push_back("caption " + c); },
            .disarmAutoReflash = [this] { autoReflashArmed = 0; },
            .runningChanged = {},
        });
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string prog() const { return (dir / "prog").string(); }
    // Does not create folders: "prog" and "files" come from SetUp, and a test that needs another
    // one creates it first.
    std::string write(const std::string& name, const std::string& data)
    {
        std::ofstream(dir / name, std::ios::binary) << data;
        return (dir / name).string();
    }
    // name: below the test's folder, or an absolute path.
    std::string read(const std::string& name) const
    {
        // Appending an absolute path with "/" replaces the left side, so both kinds of name work
        // with the same expression.
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The file of the "flash:w:<file>:a" argument.
    static fs::path flashedFile(const std::vector<std::string>& arguments)
    {
        // Ten is the length of "flash:w:" plus that of ":a". For "flash:w:/t/a.hex:a" with 18
        // characters the cut takes 8 from position 8, which is "/t/a.hex". An argument with
        // nothing between the two parts is passed over.
        for (const std::string& a : arguments)
            if (a.rfind("flash:w:", 0) == 0 && a.size() > 10 && a.compare(a.size() - 2, 2, ":a") == 0)
                return a.substr(8, a.size() - 10);
        // The fatal assertions of GoogleTest return without a value and cannot be used in a
        // function that returns a path; this one marks the failure and goes on.
        ADD_FAILURE() << "no flash operation";
        return {};
    }
    // Chooses the file in the dialog and clicks Button1.
    void clickWith(const std::string& file)
    {
        // Queues the answer before the click, because the dialog is asked during it. With nothing
        // queued the dialog counts as cancelled.
        dialogs.files.push_back(file);
        isp->Button1Click();
    }
    using Events = std::vector<std::string>;
};

const std::string kIdle = "caption FLASH Bootloader (ISP)...";
const std::string kStop = "caption ! STOP !";

}  // namespace

TEST_F(IspRun, BootloaderRunShowsItsLinesAndTheProgrammerOutput)
{
    term.put("old text", PlainColour);
    const std::string hex = write("files/Boot_MEGA644P.hex", ":00000001FF\n");
    // One line of output is cut in two between the last entries to show that pieces are joined as
    // they come. The entry on standard output must not reach the terminal.
    runner.script = {{100, Err::StandardError, "avrdude: AVR device initialized\n"},
                     {100, Err::StandardOutput, "not shown\n"},
                     {100, Err::StandardError, "Writing | ###"},
                     {50, Err::StandardError, "###\n\navrdude done.  Thank you.\n"}};
    clickWith(hex);

    EXPECT_EQ(term.clears, 1);
    // Can be built only after the run, since the folder of the copy gets a new name each time and
    // copy is filled when the programmer starts. The selector's COM7 is used because there is no
    // settings file.
    const std::string args = "-c ponyser -P COM7  -p m644p -U flash:w:" + copy.string() +
                             ":a -u -U lfuse:w:0xff:m -U hfuse:w:0xdc:m -U efuse:w:0xfd:m";
    // Neighbouring texts of the same colour are recorded as one piece, so the command line and the
    // whole output together make up the third.
    ASSERT_EQ(term.pieces.size(), 3u);
    EXPECT_EQ(term.pieces[0].text, "Datei: BOOTLOADER f\xFCr ");
    EXPECT_EQ(term.pieces[0].colour, AlertColour);
    EXPECT_EQ(term.pieces[1].text, "Gyro-Brain\n\r");
    EXPECT_EQ(term.pieces[1].colour, PlainColour);
    // The command line ends in "\n\r", while bare line feeds of the programmer become "\r\n": its
    // "###\n\n" arrives as "###\r\n\r\n".
    EXPECT_EQ(term.pieces[2].text,
              "avrdude.exe " + args + "\n\r" +
                  "avrdude: AVR device initialized\r\nWriting | ######\r\n\r\navrdude done.  Thank you.\r\n");
    EXPECT_EQ(term.pieces[2].colour, InfoColour);
    EXPECT_EQ(term.colour(), PlainColour);

    ASSERT_EQ(runner.requests.size(), 1u);
    EXPECT_EQ(runner.requests[0].program, (dir / "prog" / IspProgramFileName).string());
    // Splitting the shown text gives the same list as long as the temporary folder's path contains
    // no blank.
    EXPECT_EQ(runner.requests[0].arguments, SplitArguments(args));
    // The programmer ran in the program folder and read a copy, by its full path, in a folder of its own
    // that held just the copy and is gone.
    EXPECT_EQ(runner.requests[0].workingFolder, prog());
    EXPECT_TRUE(copy.is_absolute());
    EXPECT_EQ(copy.filename(), "Boot_MEGA644P.hex");
    EXPECT_NE(copy.parent_path(), dir / "prog");
    // Comparing the whole map also proves that nothing else lay in the folder.
    EXPECT_EQ(copyFolderContent, (std::map<std::string, std::string>{{"Boot_MEGA644P.hex", ":00000001FF\n"}}));
#ifndef _WIN32
    EXPECT_EQ(copyFolderPerms, fs::perms::owner_all);
#endif
    EXPECT_FALSE(fs::exists(copy.parent_path()));
    EXPECT_FALSE(fs::exists(dir / "prog" / "Boot_MEGA644P.hex"));

    // The port is closed before the programmer starts, as both need it. The caption is back before
    // the port is opened again, so an error while opening cannot leave the stop caption behind.
    EXPECT_EQ(events, (Events{"close", kStop, "start", kIdle, "open"}));
    EXPECT_TRUE(portOpen);
    EXPECT_FALSE(isp->Running());
    EXPECT_EQ(autoReflashArmed, 0);
    // The next dialog starts in the folder of the chosen file, while the request checked below
    // still had the old one.
    EXPECT_EQ(initialDir, (dir / "files").string());
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].filter, "HEX-Dateien (*.hex)");
    EXPECT_EQ(dialogs.fileRequests[0].initialDir, "/old/dir");
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(isp->LastRun().started);
    EXPECT_EQ(isp->LastRun().exitCode, 0);
}

TEST_F(IspRun, FirmwareFileHasNoBoardLineAndSettingsFileIsUsed)
{
    // Port in the file takes precedence over the selector's COM7.
    write("prog/avrdude_programmer.txt",
          "[avrdude-config]\r\nProgrammer=stk500v2\r\nPort=/dev/ttyACM0\r\nParameter=-B 4 -C \"my conf\"\r\n");
    clickWith(write("files/Gyro_MEGA168.hex", "x"));
    ASSERT_FALSE(term.pieces.empty());
    // The command line is the first piece, which shows that no board line precedes it for a file
    // without "Boot".
    EXPECT_EQ(term.pieces[0].colour, InfoColour);
    EXPECT_EQ(term.pieces[0].text, "avrdude.exe -c stk500v2 -P /dev/ttyACM0 -B 4 -C \"my conf\" -p m168 -U "
                                   "flash:w:" + copy.string() + ":a -u -U lfuse:w:0xff:m -U hfuse:w:0xdf:m -U "
                                   "efuse:w:0xfd:m\n\r");
    ASSERT_EQ(runner.requests.size(), 1u);
    // Eight elements: four for programmer and port and four from the Parameter, where "my conf"
    // has lost its quotes but stays whole.
    EXPECT_EQ(std::vector<std::string>(runner.requests[0].arguments.begin(), runner.requests[0].arguments.begin() + 8),
              (std::vector<std::string>{"-c", "stk500v2", "-P", "/dev/ttyACM0", "-B", "4", "-C", "my conf"}));
}

TEST_F(IspRun, CancelledDialogLeavesTheTerminalClearedThePortOpenAndReflashDisarmed)
{
    term.put("old text", PlainColour);
    // No file is queued, so the dialog is cancelled. Clearing the terminal and disarming the
    // re-flash happen anyway; the port and the caption are touched only after a file was chosen.
    isp->Button1Click();
    EXPECT_EQ(term.clears, 1);
    EXPECT_TRUE(term.pieces.empty());
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(portOpen);
    EXPECT_EQ(autoReflashArmed, 0);
    EXPECT_EQ(initialDir, "/old/dir");
    EXPECT_TRUE(runner.requests.empty());
}

TEST_F(IspRun, StopEndsTheProgrammerAndReopensThePort)
{
    runner.script = {{100, Err::StandardError, "first\n"},
                     {100, Err::StandardError, "second\n"},
                     {1000, Err::StandardError, "never shown\n"}};
    // Keeps the programmer running silently for a minute after its last line, so that a quick end
    // can come only from the stop.
    runner.silentAtEndMs = 60000;
    // The second click arrives while the first is still waiting inside Button1Click. During a run
    // the same button means stop, so no dialog opens. At 250 ms the first two lines are out and
    // the third is still to come.
    clock.schedule(250, [this] {
        EXPECT_TRUE(isp->Running());
        isp->Button1Click();
    });
    const std::int64_t start = clock.nowMs();
    clickWith(write("files/fw.hex", "x"));

    EXPECT_EQ(runner.stopCalls, 1);
    EXPECT_TRUE(isp->LastRun().stopped);
    EXPECT_EQ(isp->LastRun().exitCode, -1);
    const std::string text = term.text();
    EXPECT_NE(text.find("first\r\nsecond\r\n\n\rABBRUCH.\n\r"), std::string::npos);
    EXPECT_EQ(text.find("never shown"), std::string::npos);
    EXPECT_EQ(term.textIn(AlertColour), "\n\rABBRUCH.\n\r");
    EXPECT_EQ(term.colour(), PlainColour);
    // The stop opens the port after its wait; the end of the run finds it open.
    EXPECT_EQ(events, (Events{"close", kStop, "start", "open", kIdle, "open"}));
    EXPECT_TRUE(portOpen);
    EXPECT_FALSE(isp->Running());
    // Ended by the stop and its wait, not by the programmer's own end a minute later.
    EXPECT_LT(clock.nowMs() - start, 2000);
}

TEST_F(IspRun, FailingProgrammerShowsItsTextAndNothingElse)
{
    runner.script = {{10, Err::StandardError, "avrdude: ser_open(): can't open device \"COM7\"\n"}};
    // A non-zero exit code is kept in LastRun but raises no message box: the programmer's own text
    // is the report.
    runner.exitCode = 1;
    clickWith(write("files/fw.hex", "x"));
    EXPECT_NE(term.textIn(InfoColour).find("can't open device \"COM7\"\r\n"), std::string::npos);
    EXPECT_TRUE(term.textIn(AlertColour).empty());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(isp->LastRun().exitCode, 1);
    EXPECT_FALSE(isp->LastRun().stopped);
    EXPECT_EQ(events, (Events{"close", kStop, "start", kIdle, "open"}));
}

TEST_F(IspRun, MissingProgrammerIsReportedAndThePortReopened)
{
    // The search comes after the port was closed and the caption changed, so both have to be
    // undone, as the events below show.
    fs::remove(dir / "prog" / IspProgramFileName);
    clickWith(write("files/fw.hex", "x"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "FEHLER");
    EXPECT_EQ(dialogs.boxes[0].text, "Datei 'avrdude.exe' nicht gefunden!");
    EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::None);
    EXPECT_EQ(dialogs.boxes[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(runner.requests.empty());
    EXPECT_EQ(events, (Events{"close", kStop, kIdle, "open"}));
    EXPECT_FALSE(isp->LastRun().started);
}

TEST_F(IspRun, ProgrammerThatCannotStartIsReportedAlike)
{
    // The file is found this time and the start itself fails. The user gets the same message, and
    // no "start" is recorded.
    runner.failToStart = true;
    clickWith(write("files/fw.hex", "x"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Datei 'avrdude.exe' nicht gefunden!");
    EXPECT_EQ(events, (Events{"close", kStop, kIdle, "open"}));
    EXPECT_FALSE(isp->LastRun().started);
}

TEST_F(IspRun, FailedCopyIsReportedAndNothingIsFlashed)
{
    // The file is never written, so the copy has no source.
    const std::string gone = (dir / "files" / "fw.hex").string();  // chosen, then gone before the copy
    clickWith(gone);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "FEHLER");
    EXPECT_EQ(dialogs.boxes[0].text, "Datei 'fw.hex' konnte nicht in einen tempor\xE4ren Ordner kopiert werden!");
    EXPECT_EQ(dialogs.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(runner.requests.empty());
    // The copy is made after the port is closed but before the caption changes, so a failure here
    // leaves no caption events.
    EXPECT_EQ(events, (Events{"close", "open"}));
}

TEST_F(IspRun, AFileNamedLikeOneBesideTheProgramReplacesNothing)
{
    const std::string settings = "[avrdude-config]\nProgrammer=stk500v2\n";
    // The three chosen names match the settings file, the programmer and a plain file in the
    // program folder. Copying the choice there would overwrite one of them in each round.
    write("prog/" + std::string(IspSettingsFileName), settings);
    write("prog/fw.hex", "the program folder's own fw.hex");
    for (const std::string& name : {std::string(IspSettingsFileName), std::string(IspProgramFileName),
                                   std::string("fw.hex")}) {
        const std::string chosen = write("files/" + name, ":00000001FF\n");
        // The start callback adds entries and removes none, so those of the round before must go
        // first.
        copyFolderContent.clear();
        clickWith(chosen);
        // Checked before the lookup with brackets, which would insert an empty entry for a missing
        // name.
        ASSERT_EQ(copyFolderContent.count(name), 1u) << name;
        EXPECT_EQ(copyFolderContent[name], ":00000001FF\n") << name;
    }
    ASSERT_EQ(runner.requests.size(), 3u);
    EXPECT_EQ(read("prog/" + std::string(IspSettingsFileName)), settings);
    EXPECT_EQ(read("prog/" + std::string(IspProgramFileName)), "#!/bin/sh\n");
    EXPECT_EQ(read("prog/fw.hex"), "the program folder's own fw.hex");
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(IspRun, FileInTheProgramFolderIsFlashedAndStaysAsItIs)
{
    const std::string hex = write("prog/Boot_MEGA8.hex", ":00000001FF\n");
    clickWith(hex);
    EXPECT_TRUE(dialogs.boxes.empty());
    ASSERT_EQ(runner.requests.size(), 1u);
    EXPECT_EQ(copyFolderContent["Boot_MEGA8.hex"], ":00000001FF\n");
    // Even a file that already lies in the program folder is flashed from a copy elsewhere, and
    // the original must survive the removal of that copy.
    EXPECT_NE(copy, dir / "prog" / "Boot_MEGA8.hex");
    EXPECT_EQ(read("prog/Boot_MEGA8.hex"), ":00000001FF\n");
    EXPECT_NE(term.text().find("Torquix\n\r"), std::string::npos);
}

TEST_F(IspRun, PortThatCannotBeReopenedReachesTheCallerWithTheCaptionBack)
{
    failReopen = true;
    // The exception from connectTerminal passes out through Button1Click. By then the caption is
    // restored, and Running must be false or the next click would count as a stop.
    EXPECT_THROW(clickWith(write("files/fw.hex", "x")), std::runtime_error);
    EXPECT_EQ(events, (Events{"close", kStop, "start", kIdle, "open"}));
    EXPECT_FALSE(isp->Running());
}

TEST_F(IspRun, ClosingTheProgramDuringARunLeavesThePortClosed)
{
    runner.script = {{100, Err::StandardError, "x\n"}};
    // Falls before the programmer's line at 100 ms, so the program is closing while the run is
    // still going on. The caption is set back, but no "open" follows.
    clock.schedule(50, [this] { clock.setTerminating(true); });
    clickWith(write("files/fw.hex", "x"));
    EXPECT_EQ(events, (Events{"close", kStop, "start", kIdle}));
    EXPECT_FALSE(portOpen);
}

TEST_F(IspRun, ProgrammerFoundOnTheSearchPathWhenNotInTheProgramFolder)
{
    fs::remove(dir / "prog" / IspProgramFileName);
    fs::create_directories(dir / "bin");
    write("bin/" + std::string(IspProgramFileName), "#!/bin/sh\n");
    fs::permissions(dir / "bin" / IspProgramFileName, fs::perms::owner_all);
    // A second object is needed because the search path is handed over at construction. It shares
    // the fixture's runner, so the request is recorded in the same list.
    IspFlash other(IspHost{.terminal = term,
                           .dialogs = dialogs,
                           .pump = clock,
                           .runner = runner,
                           .programFolder = prog(),
                           .programmerFolders = {prog()},
                           .searchPath = (dir / "bin").string(),
                           .initialDir = initialDir,
                           .portSelectorText = [] { return std::string("COM1"); },
                           .connectTerminal = [] {},
                           .disconnectTerminal = [] {},
                           .setButtonCaption = [](const std::string&) {},
                           .disarmAutoReflash = [] {},
                           .runningChanged = {}});
    dialogs.files.push_back(write("files/fw.hex", "x"));
    other.Button1Click();
    ASSERT_EQ(runner.requests.size(), 1u);
    EXPECT_EQ(runner.requests[0].program, (dir / "bin" / IspProgramFileName).string());
}
