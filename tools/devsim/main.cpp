// rq-devsim: a simulated Gyrobrain flight controller on a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "devsim/SimBoard.h"

using namespace rq::devsim;

namespace {

constexpr const char* Usage =
    "Usage: rq-devsim [options]\n"
    "A simulated Rotorquadra Gyro-Brain flight controller on a pseudo-terminal. It prints the\n"
    "terminal's path on the first line of standard output and serves it until Ctrl+C (SIGINT) or\n"
    "SIGTERM. Start the tool with that path as its serial port, for example:\n"
    "    rq-devsim --link /tmp/ttyRQ &\n"
    "    rotorquadra-tool        (then choose /tmp/ttyRQ, or set ComPort1.Port=/tmp/ttyRQ in [Setup])\n"
    "\n"
    "Options:\n"
    "  -v, --verbose             log every request and reply on standard error\n"
    "  --version-bytes A,B,C,D   the 'V' reply: major, minor, revision, board flag (default 1,74,8,1)\n"
    "  --address N               bus address the board answers to (default 0)\n"
    "  --delay MS                delay of every reply in milliseconds (default 0)\n"
    "  --free-text MS            text between frames every MS milliseconds; 0: none (default 4000)\n"
    "  --silent                  answer nothing and print nothing (a board that does not talk)\n"
    "  --link PATH               also make PATH a symbolic link to the terminal (removed at the end)\n"
    "  -h, --help                this text\n"
    "\n"
    "It answers 'g' with 'G', 'v' with 'V', 'a' with the 32 channel names 'A', 'c' with moving debug\n"
    "values 'D', 'h' with the four display lines '0'..'3' (and with the receiver channels '4' while\n"
    "the parameter window is open), 'q' with the parameter sets 'L'..'P' (255: the current set),\n"
    "and keeps the sets written with 'l'..'p'.\n";

constexpr int PollCapMs = 500;                  // longest poll wait, so a signal is seen soon
constexpr std::size_t PendingOutputLimit = 65536;  // bytes kept while nobody reads the terminal
constexpr std::size_t ReadChunk = 4096;

volatile sig_atomic_t g_stop = 0;  // set by the signal handler only
extern "C" void OnSignal(int) { g_stop = 1; }

// SimScheduler on the steady clock, run by the poll loop.
class PollScheduler : public SimScheduler {
public:
    std::int64_t nowMs() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now() - start_).count();
    }
    void after(std::int64_t afterMs, std::function<void()> task) override
    {
        tasks_.emplace(nowMs() + (afterMs < 0 ? 0 : afterMs), std::move(task));
    }
    void runDue()
    {
        const std::int64_t now = nowMs();
        while (!tasks_.empty() && tasks_.begin()->first <= now) {
            auto task = std::move(tasks_.begin()->second);
            tasks_.erase(tasks_.begin());
            task();
        }
    }
    int waitMs() const
    {
        if (tasks_.empty())
            return PollCapMs;
        const std::int64_t d = tasks_.begin()->first - nowMs();
        return d <= 0 ? 0 : static_cast<int>(d < PollCapMs ? d : PollCapMs);
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::multimap<std::int64_t, std::function<void()>> tasks_;
};

bool ParseInt(const char* text, long lo, long hi, long& out)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

bool ParseVersion(const char* text, std::array<std::uint8_t, 4>& out)
{
    std::string s(text);
    std::array<std::uint8_t, 4> v{};
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = s.find(',', start);
        if ((i < 3) != (comma != std::string::npos))
            return false;
        const std::string part = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        long n;
        if (!ParseInt(part.c_str(), 0, 255, n))
            return false;
        v[i] = static_cast<std::uint8_t>(n);
        start = comma + 1;
    }
    out = v;
    return true;
}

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

int Fail(const char* what)
{
    std::fprintf(stderr, "rq-devsim: %s: %s\n", what, std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    FlightControllerConfig config;
    config.bannerAtStart = true;
    config.freeTextIntervalMs = 4000;
    bool verbose = false;
    bool silent = false;
    std::string link;

    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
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
        } else {
            std::fprintf(stderr, "rq-devsim: bad option or value: %s\n\n%s", argv[i], Usage);
            return 2;
        }
    }

    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return Fail("openpty");
    // Raw line, no echo: every byte passes unchanged. The slave stays open here as well, so the
    // terminal survives the tool closing and reopening its port.
    termios tio{};
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    if (!link.empty()) {
        unlink(link.c_str());
        if (symlink(name, link.c_str()) != 0)
            return Fail("symlink");
    }

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::printf("%s\n", name);
    std::fflush(stdout);

    PollScheduler scheduler;
    std::string pending;
    SimBoard board(scheduler, [&](std::string_view bytes) {
        if (verbose)
            std::fprintf(stderr, "<- %s\n", Describe(bytes).c_str());
        if (pending.size() + bytes.size() <= PendingOutputLimit)
            pending.append(bytes);
    }, config);
    FlightControllerSim& fc = board.flightController();
    fc.faults.silent = silent;
    if (verbose)
        fc.onRequest = [](const SimRequest& r) {
            std::string bytes;
            for (const auto b : r.payload) {
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02X", b);
                bytes += hex;
            }
            std::fprintf(stderr, "-> '%c' address %d:%s\n", r.letter, r.address(), bytes.c_str());
        };

    char chunk[ReadChunk];
    while (!g_stop) {
        pollfd pfd{master, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0};
        const int ready = poll(&pfd, 1, scheduler.waitMs());
        if (ready < 0 && errno != EINTR)
            return Fail("poll");
        if (ready > 0 && (pfd.revents & POLLIN)) {
            const ssize_t got = read(master, chunk, sizeof chunk);
            if (got > 0)
                board.Receive(std::string_view(chunk, static_cast<std::size_t>(got)));
        }
        scheduler.runDue();
        if (!pending.empty()) {
            const ssize_t put = write(master, pending.data(), pending.size());
            if (put > 0)
                pending.erase(0, static_cast<std::size_t>(put));
        }
    }

    if (!link.empty())
        unlink(link.c_str());
    close(slave);
    close(master);
    return 0;
}
