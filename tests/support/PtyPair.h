// A pseudo-terminal pair for tests: the program opens slavePath(), the test plays the device
// on the master side.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace rq::test {

class PtyPair {
public:
    PtyPair()
    {
        int slave = -1;
        char name[256] = {};
        if (openpty(&master_, &slave, name, nullptr, nullptr) == 0) {
            termios t{};
            tcgetattr(slave, &t);
            cfmakeraw(&t);
            tcsetattr(slave, TCSANOW, &t);
            // Keep the slave open so that the master does not see a hang-up before the program opens it.
            slave_ = slave;
            path_ = name;
            fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        }
    }
    ~PtyPair()
    {
        closeMaster();
        if (slave_ >= 0)
            ::close(slave_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& slavePath() const { return path_; }
    // The test's own hold on the slave; released once the program has it open.
    void releaseSlave()
    {
        if (slave_ >= 0)
            ::close(slave_);
        slave_ = -1;
    }
    void send(const std::string& bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }
    // As much of bytes as the pseudo-terminal takes now (0 when its buffer is full).
    std::size_t sendSome(const std::string& bytes)
    {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // Whatever arrived from the program so far.
    std::string receive()
    {
        std::string out;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
    void closeMaster()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

}  // namespace rq::test
