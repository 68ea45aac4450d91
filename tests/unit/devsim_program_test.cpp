// The rq-devsim program on a real pseudo-terminal, opened with plain termios.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "main/FrameCodec.h"
#include "main/FrameReader.h"
#include "platform/PacketSplitter.h"

// Runs rq-devsim as a child process and talks to it as a serial client would. start() spawns it
// with its standard output in a pipe, firstLine() takes the pseudo-terminal's path from that pipe,
// and stop() ends the child and gives its exit code, so they are called in that order. The state
// they share is the child's pid and two descriptors, each -1 when there is none; TearDown releases
// what a test left behind. Without RQ_DEVSIM_PROGRAM the tests are skipped.
extern char** environ;

namespace {

// Guards against a hang only; the program normally answers within milliseconds.
constexpr int HangGuardMs = 10000;

struct Program : ::testing::Test {
    pid_t pid = -1;
    int out = -1;
    int tty = -1;

    int start(std::vector<std::string> args)
    {
#ifndef RQ_DEVSIM_PROGRAM
        return -1;
#else
        args.insert(args.begin(), RQ_DEVSIM_PROGRAM);
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change between here and the
        // spawn.
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0)
            return -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        // The child needs only the write end, now its standard output.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its write end, or read() would never report the end of the pipe
        // after the child exits.
        close(fds[1]);
        out = fds[0];
        return rc;
#endif
    }

    // Returns the line without its newline, or an empty string if the output ends or the guard
    // time passes first. Reading single bytes leaves whatever follows the newline in the pipe.
    std::string firstLine()
    {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(HangGuardMs);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{out, POLLIN, 0};
            // The short wait lets the loop look at its deadline ten times a second even when the
            // child prints nothing.
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c;
            if (read(out, &c, 1) != 1)
                break;
            if (c == '\n')
                return line;
            line += c;
        }
        return {};
    }

    int stop()
    {
        // A must, since kill() with pid -1 would signal every process the user may signal.
        if (pid <= 0)
            return -1;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        // A child killed by the signal itself gives -1, so a result of 0 means that it caught
        // SIGTERM and exited in order.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void TearDown() override
    {
        if (tty >= 0)
            close(tty);
        stop();
        if (out >= 0)
            close(out);
    }
};

}  // namespace

TEST_F(Program, AnswersOnItsPseudoTerminalAndStopsOnSigterm)
{
#ifndef RQ_DEVSIM_PROGRAM
    GTEST_SKIP() << "rq-devsim not built";
#endif
    ASSERT_EQ(start({"--free-text", "20", "--version-bytes", "2,3,8,0"}), 0);
    const std::string path = firstLine();
    ASSERT_FALSE(path.empty());

    tty = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(tty, 0) << path;
    termios tio{};
    ASSERT_EQ(tcgetattr(tty, &tio), 0);
    // Raw mode switches off echo and the translation of carriage returns, which would otherwise
    // alter the frames.
    cfmakeraw(&tio);
    ASSERT_EQ(tcsetattr(tty, TCSANOW, &tio), 0);

    rq::FrameReader reader;
    rq::PacketSplitter splitter;
    std::string letters;
    std::vector<std::uint8_t> version;
    reader.SetHandler('G', [&](std::uint8_t, std::span<const std::uint8_t>) { letters += 'G'; });
    reader.SetHandler('V', [&](std::uint8_t, std::span<const std::uint8_t> p) {
        letters += 'V';
        version.assign(p.begin(), p.begin() + std::min<std::size_t>(p.size(), 4));
    });
    splitter.onPacket = [&](std::string_view t) { reader.ComDataPacket1Packet(t); };

    std::uint8_t frame[64];
    const std::uint8_t zeros[3] = {0, 0, 0};
    std::size_t n = rq::EncodeFrame('g', 0, 1, zeros, frame);
    // The second frame is encoded right behind the first, so both requests leave in one write.
    n += rq::EncodeFrame('v', 0, 0, zeros, std::span(frame).subspan(n));
    ASSERT_EQ(write(tty, frame, n), static_cast<ssize_t>(n));

    std::string received;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(HangGuardMs);
    while (letters != "GV" && std::chrono::steady_clock::now() < end) {
        pollfd p{tty, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[512];
        const ssize_t got = read(tty, buf, sizeof buf);
        if (got > 0) {
            received.append(buf, static_cast<std::size_t>(got));
            splitter.receive(std::string_view(buf, static_cast<std::size_t>(got)));
        }
    }
    EXPECT_EQ(letters, "GV") << received;
    EXPECT_EQ(version, (std::vector<std::uint8_t>{2, 3, 8, 0}));
    EXPECT_EQ(stop(), 0);
}

TEST_F(Program, RefusesABadOption)
{
#ifndef RQ_DEVSIM_PROGRAM
    GTEST_SKIP() << "rq-devsim not built";
#endif
    // Each case breaks one option: three version numbers where the other test passes four, 0x100
    // just past a byte, or a missing value.
    const std::vector<std::vector<std::string>> cases = {
        {"--version-bytes", "1,2,3"},
        {"--boot-device", "0x100"},
        {"--boot-version", "123"},
        {"--baud", "10"},
        {"--boot-buffer"},
        {"--boot-wakeups", "-2"},
    };
    for (const auto& args : cases) {
        ASSERT_EQ(start(args), 0);
        int status = 0;
        waitpid(pid, &status, 0);
        // The child is already reaped, so TearDown must not signal or wait for this pid.
        pid = -1;
        close(out);
        out = -1;
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2) << args[0];
    }
}
