// The ISP run through the real QProcess runner: a stand-in avrdude script in the program folder, and
// the installed avrdude where there is one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "main/IspFlash.h"
#include "main/IspProgrammer.h"
#include "platform/fake/RecordingTerminal.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/qt/ProgramFolder.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/QtProcessRunner.h"
#include "support/PtyPair.h"

using namespace rq;
namespace fs = std::filesystem;

namespace {

// Prints its arguments, its working folder, whether it finds the HEX file of "-U flash:w:<file>:a" and
// the file after "-C", writes a HEX file for "-U eeprom:r:<file>:i" (names as avrdude takes them, relative
// to the working folder), a progress bar on standard error and a line on standard output, then exits
// with the code given.
std::string standInScript(int exitCode)
{
    return "#!/bin/sh\n"
           "printf 'avrdude: args' >&2\n"
           "for a in \"$@\"; do printf ' [%s]' \"$a\" >&2; done\n"
           "printf '\\n' >&2\n"
           "printf 'avrdude: working folder [%s]\\n' \"$(pwd)\" >&2\n"
           "prev=\n"
           "for a in \"$@\"; do\n"
           "  if [ \"$prev\" = -C ] && [ -f \"$a\" ]; then printf 'avrdude: configuration file [%s]\\n' \"$a\" >&2; fi\n"
           "  case \"$a\" in\n"
           "  flash:w:*:a) f=\"${a#flash:w:}\"; f=\"${f%:a}\"\n"
           "    if [ -f \"$f\" ]; then printf 'avrdude: reading input file \"%s\"\\n' \"$f\" >&2; fi;;\n"
           "  eeprom:r:*:i) f=\"${a#eeprom:r:}\"; f=\"${f%:i}\"; printf ':00000001FF\\n' > \"$f\";;\n"
           "  esac\n"
           "  prev=\"$a\"\n"
           "done\n"
           "printf 'Writing | ' >&2\n"
           "i=0; while [ $i -lt 5 ]; do printf '#' >&2; sleep 0.02; i=$((i+1)); done\n"
           "printf '\\n' >&2\n"
           "echo 'on standard output'\n"
           "printf 'avrdude done.  Thank you.\\n' >&2\n"
           "exit " +
           std::to_string(exitCode) + "\n";
}

struct IspProcess : ::testing::Test {
    fs::path dir;
    RecordingTerminal term;
    ScriptedDialogs dialogs;
    QtEventPump pump;
    QtProcessRunner runner{pump};
    std::string initialDir;
    std::string port = "COM1";
    bool portOpen = true;
    int reopened = 0;
    std::unique_ptr<IspFlash> isp;

    void SetUp() override
    {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("rq_isp_e2e_" + std::to_string(rd()));
        fs::create_directories(dir / "prog");
        fs::create_directories(dir / "files");
        makeIsp(std::string());
    }
    // The programmer is looked for in the program folder, then in searchPath.
    void makeIsp(const std::string& searchPath)
    {
        isp = std::make_unique<IspFlash>(IspHost{
            .terminal = term,
            .dialogs = dialogs,
            .pump = pump,
            .runner = runner,
            .programFolder = prog(),
            .programmerFolders = {prog()},
            .searchPath = searchPath,
            .initialDir = initialDir,
            .portSelectorText = [this] { return port; },
            .connectTerminal =
                [this] {
                    portOpen = true;
                    ++reopened;
                },
            .disconnectTerminal = [this] { portOpen = false; },
            .setButtonCaption = [](const std::string&) {},
            .disarmAutoReflash = [] {},
            .runningChanged = {},
        });
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string prog() const { return (dir / "prog").string(); }
    std::string write(const std::string& name, const std::string& data, bool executable = false)
    {
        std::ofstream(dir / name, std::ios::binary) << data;
        if (executable)
            fs::permissions(dir / name, fs::perms::owner_all);
        return (dir / name).string();
    }
    void installStandIn(const std::string& script) { write("prog/avrdude", script, true); }
    void clickWith(const std::string& file)
    {
        dialogs.files.push_back(file);
        isp->Button1Click();
    }
};

}  // namespace

TEST_F(IspProcess, StandInProgrammerOutputReachesTheTerminalLive)
{
    installStandIn(standInScript(0));
    // Blanks and shell characters in the file name must reach the programmer as part of one argument.
    const std::string name = "Boot MEGA644P; touch pwned $(touch pwned2) `touch pwned3`.hex";
    clickWith(write("files/" + name, ":00000001FF\n"));

    ASSERT_TRUE(isp->LastRun().started);
    EXPECT_EQ(isp->LastRun().exitCode, 0);
    EXPECT_FALSE(isp->LastRun().stopped);
    const std::string shown = term.textIn(InfoColour);
    // It read the copy by its full path, in a folder of its own, which is gone; the program folder got
    // no copy.
    const std::string readTag = "avrdude: reading input file \"";
    const std::size_t at = shown.find(readTag);
    ASSERT_NE(at, std::string::npos) << shown;
    const std::size_t from = at + readTag.size();
    const fs::path copy = shown.substr(from, shown.find("\"\r\n", from) - from);
    EXPECT_TRUE(copy.is_absolute());
    EXPECT_EQ(copy.filename(), name);
    EXPECT_NE(fs::weakly_canonical(copy.parent_path()), fs::weakly_canonical(dir / "prog"));
    EXPECT_FALSE(fs::exists(copy.parent_path()));
    EXPECT_FALSE(fs::exists(dir / "prog" / name));
    // The command line as shown is the one that ran.
    EXPECT_NE(shown.find("avrdude.exe -c ponyser -P COM1  -p m644p -U flash:w:" + copy.string() +
                         ":a -u -U lfuse:w:0xff:m -U hfuse:w:0xdc:m -U efuse:w:0xfd:m\n\r"),
              std::string::npos);
    EXPECT_NE(shown.find("avrdude: args [-c] [ponyser] [-P] [COM1] [-p] [m644p] [-U] [flash:w:" + copy.string() +
                         ":a] [-u] [-U] [lfuse:w:0xff:m] [-U] [hfuse:w:0xdc:m] [-U] [efuse:w:0xfd:m]\r\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("avrdude: working folder [" + prog() + "]\r\n"), std::string::npos);
    EXPECT_NE(shown.find("Writing | #####\r\n"), std::string::npos);
    EXPECT_NE(shown.find("avrdude done.  Thank you.\r\n"), std::string::npos);
    EXPECT_EQ(term.text().find("on standard output"), std::string::npos);
    EXPECT_EQ(term.colour(), PlainColour);
    for (const char* f : {"pwned", "pwned2", "pwned3"}) {
        EXPECT_FALSE(fs::exists(dir / "prog" / f)) << f;
        EXPECT_FALSE(fs::exists(dir / "files" / f)) << f;
    }
    EXPECT_TRUE(portOpen);
    EXPECT_EQ(reopened, 1);
    EXPECT_FALSE(isp->Running());
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Relative names in the Parameter mean files in the program folder: a configuration file beside the
// program is found, and a backup read from the chip stays there after the run.
TEST_F(IspProcess, ParameterNamesFilesInTheProgramFolder)
{
    installStandIn(standInScript(0));
    write("prog/myavrdude.conf", "# avrdude configuration\n");
    write("prog/avrdude_programmer.txt",
          "[avrdude-config]\nParameter=-C myavrdude.conf -U eeprom:r:backup.hex:i\n");
    clickWith(write("files/fw.hex", ":00000001FF\n"));

    ASSERT_TRUE(isp->LastRun().started);
    const std::string shown = term.textIn(InfoColour);
    EXPECT_NE(shown.find("avrdude: configuration file [myavrdude.conf]\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("avrdude: reading input file"), std::string::npos);
    std::ifstream backup(dir / "prog" / "backup.hex", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(backup), {}), ":00000001FF\n");
}

TEST_F(IspProcess, FailingStandInEndsTheRunWithItsExitCode)
{
    installStandIn(standInScript(1));
    clickWith(write("files/fw.hex", ":00000001FF\n"));
    ASSERT_TRUE(isp->LastRun().started);
    // A programmer that ran and failed is told by its exit code and its own output; no message box
    // appears, unlike for one that could not be started.
    EXPECT_EQ(isp->LastRun().exitCode, 1);
    EXPECT_NE(term.text().find("avrdude done."), std::string::npos);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(portOpen);
}

TEST_F(IspProcess, StopKillsASilentProgrammer)
{
    // With exec, sleep takes the place of the shell, so the kill hits the sleeping process itself
    // and no child is left holding the output pipe open.
    installStandIn("#!/bin/sh\nprintf 'avrdude: waiting for the chip\\n' >&2\nexec sleep 60\n");
    // Clicks "! STOP !" once the programmer has written its line (it then stays silent).
    QTimer poll;
    poll.setInterval(10);
    // Runs inside clickWith(), while the run handles events: a second click on the same button
    // during a run means stop. The timer stops itself first, so that click is made only once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (term.text().find("waiting for the chip") != std::string::npos) {
            poll.stop();
            isp->Button1Click();
        }
    });
    poll.start();
    clickWith(write("files/fw.hex", ":00000001FF\n"));

    ASSERT_TRUE(isp->LastRun().started);
    EXPECT_TRUE(isp->LastRun().stopped);
    // A stopped run has no exit code of its own and reports -1.
    EXPECT_EQ(isp->LastRun().exitCode, -1);
    EXPECT_NE(term.text().find("waiting for the chip\r\n\n\rABBRUCH.\n\r"), std::string::npos);
    EXPECT_FALSE(runner.running());
    EXPECT_FALSE(isp->Running());
    EXPECT_EQ(reopened, 2);  // by the stop, and at the end of the run
}

TEST_F(IspProcess, ClosingApplicationEndsTheProgrammer)
{
    installStandIn("#!/bin/sh\nprintf 'avrdude: waiting\\n' >&2\nexec sleep 60\n");
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (term.text().find("waiting") != std::string::npos) {
            poll.stop();
            // Ends the run through the event pump, as when the program closes, instead of through
            // the button.
            pump.setTerminating();
        }
    });
    poll.start();
    clickWith(write("files/fw.hex", ":00000001FF\n"));
    ASSERT_TRUE(isp->LastRun().started);
    EXPECT_TRUE(isp->LastRun().stopped);
    EXPECT_FALSE(runner.running());
    // Unlike after a stop by the button, the port stays closed when the application is ending.
    EXPECT_FALSE(portOpen);
}

TEST_F(IspProcess, ProgrammerThatIsNoProgramIsReported)
{
    // The literal is split because a hex escape takes every hex digit that follows: "\x7FE" would
    // be read as one number too large for a char. The file is executable and begins like an ELF
    // program, but the system cannot load it.
    write("prog/avrdude", "\x7F" "ELF garbage", true);
    clickWith(write("files/fw.hex", ":00000001FF\n"));
    EXPECT_FALSE(isp->LastRun().started);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    // A programmer that is present but cannot be started gets the "not found" message.
    EXPECT_EQ(dialogs.boxes[0].text, "Datei 'avrdude.exe' nicht gefunden!");
    EXPECT_TRUE(portOpen);
}

TEST_F(IspProcess, InstalledAvrdudeOnAPseudoTerminal)
{
    if (!fs::exists("/usr/bin/avrdude"))
        GTEST_SKIP() << "avrdude is not installed";
    test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    port = pty.slavePath();
    makeIsp("/usr/bin");
    clickWith(write("files/Boot_MEGA644P.hex", ":00000001FF\n"));

    ASSERT_TRUE(isp->LastRun().started) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);
    // Nothing answers on the pseudo-terminal: avrdude reports and gives up.
    EXPECT_NE(isp->LastRun().exitCode, 0);
    const std::string shown = term.textIn(InfoColour);
    EXPECT_NE(shown.find("avrdude.exe -c ponyser -P " + port + "  -p m644p"), std::string::npos);
    EXPECT_NE(shown.find("avrdude done.  Thank you."), std::string::npos);
    EXPECT_TRUE(portOpen);
}

// The installed avrdude finds a configuration file named relative to the program folder, and takes the
// copy's path whole although the temporary folder's name holds a colon.
TEST_F(IspProcess, InstalledAvrdudeReadsAConfigurationBesideTheProgram)
{
    const fs::path systemConf = "/etc/avrdude.conf";
    if (!fs::exists("/usr/bin/avrdude") || !fs::exists(systemConf))
        GTEST_SKIP() << "avrdude is not installed";
    fs::copy_file(systemConf, dir / "prog" / "myavrdude.conf");
    // No such port: the programmer ends as soon as it has read its command line and configuration.
    write("prog/avrdude_programmer.txt", "[avrdude-config]\nPort=" + (dir / "no-port").string() +
                                             "\nParameter=-v -C myavrdude.conf\n");
    const fs::path tmp = dir / "tmp:with colon";
    fs::create_directories(tmp);
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    makeIsp("/usr/bin");
    clickWith(write("files/fw.hex", ":00000001FF\n"));
    if (oldTmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");

    ASSERT_TRUE(isp->LastRun().started) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);
    const std::string shown = term.textIn(InfoColour);
    EXPECT_NE(shown.find("-U flash:w:" + tmp.string() + "/"), std::string::npos) << shown;
    EXPECT_NE(shown.find("configuration file is " + (dir / "prog" / "myavrdude.conf").string()), std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("unable to parse update operation"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("invalid file format"), std::string::npos) << shown;
    EXPECT_TRUE(fs::is_empty(tmp));  // the copy's folder is gone
}

TEST(ProgramFolderTest, TheTestsOwnFolderWhenWritable)
{
    const std::string exe = ExecutableFolder();
    EXPECT_EQ(exe, QDir::cleanPath(QCoreApplication::applicationDirPath()).toStdString());
    EXPECT_EQ(ProgramFolder(), exe);  // the build folder may be written
}
