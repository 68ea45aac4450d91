// rq-devsim: a simulated Gyrobrain flight controller (and its serial bootloader) on a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devsim/BootloaderSim.h"
#include "devsim/PacedLine.h"
#include "devsim/SimBoard.h"
#include "devsim/VoltrinoSim.h"

using namespace rq::devsim;

namespace {

// Printed on standard output for --help and on standard error after a bad option. The defaults
// named here are plain text: whoever changes a starting value in main or in the configuration
// structs must change them here as well.
constexpr const char* Usage =
    "Usage: rq-devsim [options]\n"
    "A simulated Rotorquadra Gyro-Brain flight controller on a pseudo-terminal. It prints the\n"
    "terminal's path on the first line of standard output and serves it until Ctrl+C (SIGINT) or\n"
    "SIGTERM. The tool's port selector does not list pseudo-terminals: before the tool starts, set\n"
    "the terminal (or its --link) as the port in the tool's settings file; standard error says how:\n"
    "    rq-devsim --link /tmp/ttyRQ &\n"
    "    ~/.config/rotorquadra-tool.conf (voltrino-downloader.conf for the PLC), section [Setup]:\n"
    "        ComPort1.Port=/tmp/ttyRQ\n"
    "    rotorquadra-tool\n"
    "\n"
    "Options:\n"
    "  -v, --verbose             log every request and reply on standard error\n"
    "  --version-bytes A,B,C,D   the 'V' reply: major, minor, revision, board flag (default 1,74,8,1)\n"
    "  --address N               bus address the board answers to (default 0)\n"
    "  --delay MS                delay of every reply in milliseconds (default 0)\n"
    "  --free-text MS            text between frames every MS milliseconds; 0: none (default 4000)\n"
    "  --silent                  answer nothing and print nothing (a board that does not talk)\n"
    "  --link PATH               also make PATH a symbolic link to the terminal (removed at the end)\n"
    "  --baud N                  pace the line both ways at N / 10 bytes per second (8N1), as a real\n"
    "                            line does; the bootloader's 'H' raises it to 115200 (default: unpaced)\n"
    "  -h, --help                this text\n"
    "\n"
    "Bootloader (entered on the reset frame 'R'; 'E' returns to the flight controller):\n"
    "  --bootloader              install the bootloader (without it 'R' is ignored)\n"
    "  --boot-device CODE        device code answered to 't' (default 0x74 MEGA644; 0x72 MEGA32,\n"
    "                            0x76 MEGA8, 0x78 MEGA168, 0xE0 STR91x, whose blocks carry a CRC-16)\n"
    "  --boot-version XY         the two characters answered to 'V' (default 12)\n"
    "  --boot-buffer N           block size answered to 'b' (default 256; 0 answers a size of 0)\n"
    "  --boot-no-buffer          'b' is an unknown command\n"
    "  --boot-flash N            flash size in bytes (default 262144)\n"
    "  --boot-wakeups N          wake-ups (ESC, 0xAA) left unanswered first; -1: never answers (default 0)\n"
    "  --boot-no-high-baud       'H' is an unknown command\n"
    "  --boot-drop-ack K         block or record K (from 0) is neither stored nor acknowledged (repeatable)\n"
    "  --boot-crc-error K        block or record K is answered with 0x22 (repeatable)\n"
    "  --boot-flip-readback A    the flash byte at address A reads back inverted\n"
    "  --boot-silent-after K     after K blocks or records it answers nothing\n"
    "  --boot-report-device CODE 't' answers CODE instead of the device code\n"
    "  --flash-dump PATH         write the flash image to PATH at every exit 'E' and at the end\n"
    "  --eeprom-dump PATH        the same for the EEPROM image\n"
    "\n"
    "Voltrino (the PLC's bootloader; start it so for voltrino-downloader):\n"
    "    rq-devsim --bootloader --boot-device 0x72 --boot-plc --plc-dump program.bin\n"
    "  --boot-plc                a PLC program memory: 'm' erases it (0xFF) and selects it for the 'A'\n"
    "                            address and the 'F' blocks after it, until 'e' or the next reset\n"
    "  --boot-plc-size N         its size in bytes (default 8192)\n"
    "  --boot-plc-start ADDR     the 'A' address of its first byte (default 0; [Plc] StartAddress of\n"
    "                            the tool must match); blocks outside it are answered '?'\n"
    "  --plc-dump PATH           write the program memory to PATH at every exit 'E' and at the end\n"
    "\n"
    "Voltrino on the poll cycle (for voltrino-downloader's monitor; both together: a whole Voltrino):\n"
    "  --voltrino                answer as a Voltrino: every 'D' carries the program status (byte 0), the\n"
    "                            digital inputs (byte 1 counts the program's steps) and four analog values\n"
    "                            (channels 0..3: a ramp, a temperature round 21.5 C, the clock's week\n"
    "                            minutes, a count down from 65535); 's' runs, stops or steps the program,\n"
    "                            'u' sets the clock; every 's', 'u' and 'R' is shown on standard error\n"
    "  --plc-status N            program status at start: 1 running, 2 stopped, 4 no program (the\n"
    "                            commands change nothing), 8 single step (default 1)\n"
    "  --plc-log PATH            also append every 's', 'u' and 'R' that arrived to PATH, a line each\n"
    "\n"
    "It answers 'g' with 'G', 'v' with 'V', 'a' with the 32 channel names 'A', 'c' with moving debug\n"
    "values 'D', 'h' with the four display lines '0'..'3' (and with the receiver channels '4' while\n"
    "the parameter window is open), 'q' with the parameter sets 'L'..'P' (255: the current set),\n"
    "and keeps the sets written with 'l'..'p'.\n";

// The cap matters when a signal lands between the loop's test of g_stop and the poll: nothing then
// interrupts the wait, and the loop notices the flag only when the wait runs out.
constexpr int PollCapMs = 500;                  // longest poll wait, so a signal is seen soon
constexpr std::size_t PendingOutputLimit = 65536;  // bytes kept while nobody reads the terminal
// Longer input is not lost: the rest stays in the terminal and the next pass of the loop reads it.
constexpr std::size_t ReadChunk = 4096;

volatile sig_atomic_t g_stop = 0;  // set by the signal handler only
// Only sets the flag, since little else may be done inside a signal handler. Dumps and the removal
// of the link happen in main after the loop has ended.
extern "C" void OnSignal(int) { g_stop = 1; }

// SimScheduler on the steady clock in microseconds, run by the poll loop.
class PollScheduler : public SimScheduler {
public:
    std::int64_t nowMs() const override { return nowUs() / 1000; }
    // Counts from the scheduler's construction on a clock that does not jump when the system time
    // is set, so due times stay valid.
    std::int64_t nowUs() const override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now() - start_).count();
    }
    // Both ways of queuing end in one queue keyed in microseconds, so millisecond and microsecond
    // tasks run in one common time order.
    void after(std::int64_t afterMs, std::function<void()> task) override { afterUs(afterMs * 1000, std::move(task)); }
    void afterUs(std::int64_t afterUs, std::function<void()> task) override
    {
        // The key is the absolute due time; a negative delay counts as 0. Entries with equal keys
        // keep their order of insertion, so tasks due at the same microsecond run in the order
        // they were queued.
        tasks_.emplace(nowUs() + (afterUs < 0 ? 0 : afterUs), std::move(task));
    }
    void runDue()
    {
        // Read once for the whole run. A task that queues another with delay 0 gives it a later
        // due time as soon as the clock has moved on, so a chain of such tasks cannot keep the
        // poll loop from its input.
        const std::int64_t now = nowUs();
        while (!tasks_.empty() && tasks_.begin()->first <= now) {
            // Taken out of the queue before it runs: the task may queue further tasks, and the
            // queue it then works on no longer holds the one being run.
            auto task = std::move(tasks_.begin()->second);
            tasks_.erase(tasks_.begin());
            task();
        }
    }
    // How long the poll may wait for input before the next task is due.
    timespec wait() const
    {
        // Without tasks the wait is the full cap of 500000 microseconds. An overdue task would
        // give a negative difference, which the clamp turns into 0, so the poll returns at once.
        std::int64_t us = PollCapMs * 1000;
        if (!tasks_.empty())
            us = std::clamp<std::int64_t>(tasks_.begin()->first - nowUs(), 0, us);
        // Split because the nanosecond part must stay below one second: 1500 microseconds become 0
        // s and 1500000 ns.
        return timespec{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::multimap<std::int64_t, std::function<void()>> tasks_;
};

// Accepts a decimal number that fills the text to its end and lies within lo to hi, both included.
// On failure out keeps its value, so a refused option changes nothing.
bool ParseInt(const char* text, long lo, long hi, long& out)
{
    char* end = nullptr;
    // strtol reports overflow only through errno and never clears it, so an old error would
    // otherwise look like a bad number.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // An end equal to text means no digits were found; a character left at end means trailing
    // text. \"12x\" fails, and so does \"0x10\", where base 10 stops at the x.
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// Takes exactly four comma-separated numbers from 0 to 255, e.g. \"1,74,8,1\". They are collected
// in v and copied to out at the end, so a fault in the last part does not leave a half-changed
// version.
bool ParseVersion(const char* text, std::array<std::uint8_t, 4>& out)
{
    std::string s(text);
    std::array<std::uint8_t, 4> v{};
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = s.find(',', start);
        // The first three parts must be followed by a comma and the fourth must not: \"1,74,8\"
        // fails at the third part, \"1,74,8,1,5\" at the fourth.
        if ((i < 3) != (comma != std::string::npos))
            return false;
        const std::string part = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        long n;
        if (!ParseInt(part.c_str(), 0, 255, n))
            return false;
        v[i] = static_cast<std::uint8_t>(n);
        // After the fourth part comma is npos and this wraps to 0, which is harmless because the
        // loop ends there.
        start = comma + 1;
    }
    out = v;
    return true;
}

// Makes a frame printable on one log line: CR and LF become \\r and \\n, other bytes outside
// printable ASCII become hexadecimal, e.g. \\xAA. The casts matter where char is signed, as 0xAA
// would compare as a negative number.
std::string Describe(std::string_view frame)
{
    std::string s;
    for (const char c : frame) {
        if (c == '\r')
            s += "\\r";
        else if (c == '\n')
            s += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            s += hex;
        } else
            s += c;
    }
    return s;
}

// Decimal, 0x hexadecimal or 0 octal.
bool ParseNumber(const char* text, long lo, long hi, long& out)
{
    // Base 0 lets the prefix choose the base: \"0x74\" and \"116\" give the same value, while
    // \"074\" is octal and gives 60.
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// Written whole under a temporary name, then renamed, so a reader never sees half a file.
void WriteDump(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // An empty path means that this dump was not asked for, so callers pass all their paths
    // without testing them.
    if (path.empty())
        return;
    // The temporary file lies beside the target, hence on the same file system, where rename can
    // replace the old dump in one step.
    const std::string temp = path + ".part";
    {
        // The inner block closes the stream before the rename; otherwise bytes still in its buffer
        // would be missing from the file under its final name.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return;
    }
    std::rename(temp.c_str(), path.c_str());
}

// The tool reads its port from <config folder>/<program>.conf; its selector does not list terminals.
void PrintPortPreset(const std::string& port, bool forPlc)
{
    // An empty variable counts as unset. The tilde is only text for the user to read; nothing here
    // opens that path.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string folder = xdg && *xdg ? xdg : "~/.config";
    const char* program = forPlc ? "voltrino-downloader" : "rotorquadra-tool";
    std::fprintf(stderr, "Set the port in %s/%s.conf:\n[Setup]\nComPort1.Port=%s\n", folder.c_str(), program,
                 port.c_str());
}

// Call it directly after the failed system call, because another call in between may change errno.
// It returns the exit code so that main can leave with it in one statement.
int Fail(const char* what)
{
    std::fprintf(stderr, "rq-devsim: %s: %s\n", what, std::strerror(errno));
    return 1;
}

}  // namespace

// Reads the options, opens the terminal, wires the board to it and serves it in one thread until a
// signal sets g_stop. Exit codes: 0 after a normal end or --help, 1 when a system call fails, 2
// for a bad option. The callbacks below hold references to locals of this function, so the order
// of the declarations matters.
int main(int argc, char** argv)
{
    FlightControllerConfig config;
    config.bannerAtStart = true;
    config.freeTextIntervalMs = 4000;
    bool verbose = false;
    bool silent = false;
    std::string link;
    bool withBootloader = false;
    BootloaderConfig boot;
    BootloaderFaults bootFaults;
    std::string flashDump, eepromDump;
    std::string plcDump;
    // 0 stands for an unpaced line; the option itself accepts no rate below 300.
    long baseBaud = 0;
    bool asVoltrino = false;
    VoltrinoSim voltrino;
    std::string plcLog;

    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Null after the last argument. The conditions test value before they parse it, so an
        // option with a missing or unusable value matches no branch and ends in the error at the
        // bottom.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long n;
        if (a == "-h" || a == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (a == "-v" || a == "--verbose") {
            verbose = true;
        } else if (a == "--silent") {
            silent = true;
        } else if (a == "--version-bytes" && value && ParseVersion(value, config.version)) {
            // Steps over the value just used, which would otherwise be read as the next option.
            ++i;
        } else if (a == "--address" && value && ParseInt(value, 0, 255, n)) {
            config.address = static_cast<std::uint8_t>(n);
            ++i;
        } else if (a == "--delay" && value && ParseInt(value, 0, 60000, n)) {
            config.replyDelayMs = n;
            ++i;
        } else if (a == "--free-text" && value && ParseInt(value, 0, 3600000, n)) {
            config.freeTextIntervalMs = n;
            ++i;
        } else if (a == "--link" && value) {
            link = value;
            ++i;
        } else if (a == "--baud" && value && ParseInt(value, 300, 4000000, n)) {
            // The rate serves twice: as the pace of the line and as the bootloader's configured
            // rate.
            baseBaud = n;
            boot.baud = static_cast<int>(n);
            ++i;
        } else if (a == "--bootloader") {
            withBootloader = true;
        } else if (a == "--boot-device" && value && ParseNumber(value, 0, 255, n)) {
            boot.deviceCode = static_cast<std::uint8_t>(n);
            ++i;
        } else if (a == "--boot-version" && value && std::strlen(value) == 2) {
            boot.version = {value[0], value[1]};
            ++i;
        } else if (a == "--boot-buffer" && value && ParseNumber(value, 0, 65535, n)) {
            boot.bufferSize = static_cast<std::uint16_t>(n);
            ++i;
        } else if (a == "--boot-no-buffer") {
            boot.answersBufferSize = false;
        } else if (a == "--boot-flash" && value && ParseNumber(value, 1, 16 * 1024 * 1024, n)) {
            boot.flashSize = static_cast<std::uint32_t>(n);
            ++i;
        } else if (a == "--boot-wakeups" && value && ParseInt(value, -1, 1000000, n)) {
            boot.wakeupsBeforeAnswer = static_cast<int>(n);
            ++i;
        } else if (a == "--boot-no-high-baud") {
            boot.supportsHighBaud = false;
        } else if (a == "--boot-drop-ack" && value && ParseInt(value, 0, 1000000, n)) {
            // Kept as a set, so repeating the option adds block numbers and naming one twice
            // changes nothing.
            bootFaults.dropAckBlocks.insert(static_cast<int>(n));
            ++i;
        } else if (a == "--boot-crc-error" && value && ParseInt(value, 0, 1000000, n)) {
            bootFaults.crcErrorBlocks.insert(static_cast<int>(n));
            ++i;
        } else if (a == "--boot-flip-readback" && value && ParseNumber(value, 0, 16 * 1024 * 1024, n)) {
            bootFaults.flipReadBackAt = static_cast<std::uint32_t>(n);
            ++i;
        } else if (a == "--boot-silent-after" && value && ParseInt(value, 0, 1000000, n)) {
            bootFaults.silentAfterBlocks = static_cast<int>(n);
            ++i;
        } else if (a == "--boot-report-device" && value && ParseNumber(value, 0, 255, n)) {
            bootFaults.deviceAnswer = std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(n), 0};
            ++i;
        } else if (a == "--voltrino") {
            asVoltrino = true;
        } else if (a == "--plc-status" && value && ParseInt(value, 0, 255, n) && VoltrinoSim::ValidStatus(n)) {
            // The parser's range only makes the cast exact; ValidStatus then lets through just 1,
            // 2, 4 and 8.
            voltrino.status = static_cast<std::uint8_t>(n);
            ++i;
        } else if (a == "--plc-log" && value) {
            plcLog = value;
            ++i;
        } else if (a == "--flash-dump" && value) {
            flashDump = value;
            ++i;
        } else if (a == "--eeprom-dump" && value) {
            eepromDump = value;
            ++i;
        } else if (a == "--boot-plc") {  // the Voltrino's program memory, up to --plc-dump
            boot.plcProgram = true;
        } else if (a == "--boot-plc-size" && value && ParseNumber(value, 1, 65536, n)) {
            boot.plcProgramSize = static_cast<std::uint32_t>(n);
            ++i;
        } else if (a == "--boot-plc-start" && value && ParseNumber(value, 0, 0xFFFF, n)) {
            boot.plcProgramStart = static_cast<std::uint16_t>(n);
            ++i;
        } else if (a == "--plc-dump" && value) {
            plcDump = value;
            ++i;
        } else {
            // i still points at the option here, even when its value was the reason for the
            // refusal.
            std::fprintf(stderr, "rq-devsim: bad option or value: %s\n\n%s", argv[i], Usage);
            return 2;
        }
    }

    int master = -1, slave = -1;
    char name[256] = {};
    // The program works on the master end; name receives the path of the slave end, which the tool
    // opens as its port.
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return Fail("openpty");
    // Raw line, no echo: every byte passes unchanged. The slave stays open here as well, so the
    // terminal survives the tool closing and reopening its port.
    termios tio{};
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
    }
    // Without O_NONBLOCK a write to a terminal that nobody reads could block the loop, and with it
    // the board's timers and the test of g_stop.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    if (!link.empty()) {
        // symlink fails when the name already exists, so a link left by an earlier run has to go
        // first.
        unlink(link.c_str());
        if (symlink(name, link.c_str()) != 0)
            return Fail("symlink");
    }

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Writing to a pipe whose reader has gone then fails with an error instead of ending the
    // program before its dumps and clean-up.
    signal(SIGPIPE, SIG_IGN);

    // Comes after the link and the signal handlers, so a script that waits for this line can use
    // the link or send a signal at once. The flush is needed because output to a pipe is buffered.
    std::printf("%s\n", name);
    std::fflush(stdout);
    PrintPortPreset(link.empty() ? name : link, asVoltrino || boot.plcProgram);

    PollScheduler scheduler;
    std::string pending;
    // Breaks a circle: the input line needs the board, and the board needs the output line. It is
    // set right after the board is built, before the loop sends the first bytes to toBoard.
    SimBoard* boardPtr = nullptr;
    // The line in both directions; unpaced unless --baud was given.
    PacedLine toBoard(scheduler, [&](std::string_view bytes) { boardPtr->Receive(bytes); });
    // Must exist before the board, whose firmware starts in the constructor and may already send.
    // Output that would exceed the limit is dropped as a whole piece: with 65530 bytes waiting, 10
    // more are dropped but 6 still fit.
    PacedLine toPc(scheduler, [&](std::string_view bytes) {
        if (pending.size() + bytes.size() <= PendingOutputLimit)
            pending.append(bytes);
    });
    // The log line is written when the board sends, ahead of the pacing, so at a low rate it
    // appears before the bytes reach the terminal.
    SimBoard board(scheduler, [&](std::string_view bytes) {
        if (verbose)
            std::fprintf(stderr, "<- %s\n", Describe(bytes).c_str());
        toPc.send(bytes);
    }, config);
    boardPtr = &board;
    BootloaderSim* bootloader = nullptr;
    if (withBootloader) {
        auto role = std::make_unique<BootloaderSim>(board, boot);
        // Taken before the move below. The board owns the bootloader from then on, and this plain
        // pointer stays usable for the dumps because the board lives until main returns.
        bootloader = role.get();
        bootloader->faults = bootFaults;
        // Runs at each exit from the bootloader, so the files show the memory as that session left
        // it; a later exit replaces them.
        bootloader->onExit = [&] {
            WriteDump(flashDump, bootloader->flash);
            WriteDump(eepromDump, bootloader->eeprom);
            WriteDump(plcDump, bootloader->program);
        };
        board.setBootloader(std::move(role));
    }
    auto applyLineRate = [&] {
        // Without --baud the pace stays 0 whatever the role reports. With --baud 38400, a role
        // reporting 0 runs at 38400 and one reporting 115200 at 115200.
        const int rate = baseBaud == 0 ? 0 : (board.lineBaud() != 0 ? board.lineBaud() : static_cast<int>(baseBaud));
        toBoard.setBaud(rate);
        toPc.setBaud(rate);
    };
    applyLineRate();
    FlightControllerSim& fc = board.flightController();
    fc.faults.silent = silent;
    if (asVoltrino) {
        // The firmware only borrows the object, which is declared before the board and so outlives
        // it.
        fc.voltrino = &voltrino;
        const char* names[] = {"Rampe", "Temperatur", "Uhrzeit", "Abwaerts"};
        // The names follow the order of AnalogValues: ramp, temperature, clock, count down. The
        // remaining channels keep their names.
        for (std::size_t k = 0; k < VoltrinoSim::AnalogCount; ++k)
            fc.channelNames[k] = names[k];
        voltrino.onCommand = [&plcLog](const VoltrinoSim::Command& c) {
            const std::string line = VoltrinoSim::Describe(c);
            std::fprintf(stderr, "voltrino: %s\n", line.c_str());
            if (!plcLog.empty()) {
                // Opened in append mode and closed again for each command, so the line can be read
                // from the file at once and lines from earlier runs are kept.
                std::ofstream log(plcLog, std::ios::app);
                log << line << '\n';
            }
        };
    }
    // The arrow -> marks requests to the board, <- in the output callback marks what it sends.
    if (verbose)
        fc.onRequest = [](const SimRequest& r) {
            std::string bytes;
            for (const auto b : r.payload) {
                // Exactly enough for a space, two hexadecimal digits and the terminating zero.
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02X", b);
                bytes += hex;
            }
            std::fprintf(stderr, "-> '%c' address %d:%s\n", r.letter, r.address(), bytes.c_str());
        };

    char chunk[ReadChunk];
    while (!g_stop) {
        // POLLOUT is asked for only while bytes are waiting. A terminal with room is always ready
        // for writing, so asking for it all the time would make the poll return at once and the
        // loop spin.
        pollfd pfd{master, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0};
        const timespec wait = scheduler.wait();
        // ppoll instead of poll because its timeout is finer than a millisecond, which the
        // microsecond tasks of a paced line need.
        const int ready = ppoll(&pfd, 1, &wait, nullptr);
        // An interrupted wait is no failure: the loop goes on, runs what is due, and then sees
        // g_stop if the signal was one to stop on.
        if (ready < 0 && errno != EINTR)
            return Fail("poll");
        if (ready > 0 && (pfd.revents & POLLIN)) {
            // A result of 0 or below is passed over, and the next poll decides again.
            const ssize_t got = read(master, chunk, sizeof chunk);
            if (got > 0)
                toBoard.send(std::string_view(chunk, static_cast<std::size_t>(got)));
        }
        // Runs after the read and before the write, so an answer that is due by now leaves in the
        // same pass.
        scheduler.runDue();
        // Repeated on every pass because input and tasks can switch the running role or its rate.
        applyLineRate();
        if (!pending.empty()) {
            // The terminal may take only part of the bytes. What it took is cut from the front,
            // the rest keeps its order for the next pass; on an error everything stays.
            const ssize_t put = write(master, pending.data(), pending.size());
            if (put > 0)
                pending.erase(0, static_cast<std::size_t>(put));
        }
    }

    // Covers an end by signal without a previous 'E': the files then show the memory as it is now.
    if (bootloader) {
        WriteDump(flashDump, bootloader->flash);
        WriteDump(eepromDump, bootloader->eeprom);
        WriteDump(plcDump, bootloader->program);
    }
    // Removed so that no link is left pointing to a terminal that is about to vanish.
    if (!link.empty())
        unlink(link.c_str());
    close(slave);
    close(master);
    return 0;
}
