// Flash write and verify with the program's bootloader client against rq-devsim over a pseudo-terminal,
// the line paced at 57600 baud, 256-byte blocks, a 62 KB image. Each is measured against the line's limit:
// the image's bytes at 5,760 bytes per second in that direction.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <memory>
#include <string>

#include "main/BootloaderClient.h"
#include "main/FrameWriter.h"
#include "platform/ComPort.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/QtSerialDevice.h"

namespace {

// Times one flash write and one verify through the real client, serial port and writer, with a
// simulated device in a child process at the other end. main starts a single Rig, which connects
// and erases the flash outside the timed part, and hands it to the benchmark functions through
// g_rig. The write has to run before the verify, because the verify checks the flash that the
// write filled. Both report their own measured time next to the line's limit.
constexpr int kBaud = 57600;
constexpr double kLineBytesPerSecond = kBaud / 10.0;  // 8N1: ten bit times a byte
constexpr std::uint32_t kImageSize = 62 * 1024;
constexpr const char* kBufferSize = "256";
constexpr const char* kDeviceCode = "0x78";  // MEGA168: its limit takes a 62 KB image

// Terminal output is not what is measured: it is dropped.
class NullTerminal : public rq::TerminalOut {
public:
    void setColour(rq::Rgb) override {}
    void write(std::string_view) override {}
    void clear() override {}
};

class NoWindow : public rq::BootWindow {
public:
    void setBootButtonsEnabled(bool) override {}
    void setTerminalAttached(bool) override {}
    void setSplitterAttached(bool) override {}
};

// Owns the simulator and everything the client works with. Port, writer and client are created in
// start(), since the port name is known only once the simulator has printed it.
struct Rig {
    QProcess sim;
    std::unique_ptr<rq::ComPort> port;
    rq::QtEventPump pump;
    rq::ScriptedDialogs dialogs;
    NullTerminal terminal;
    NoWindow window;
    rq::BootConnectionState boot;
    std::unique_ptr<rq::FirmwareImageState> firmware = std::make_unique<rq::FirmwareImageState>();
    std::unique_ptr<rq::FrameWriter> writer;
    std::unique_ptr<rq::BootloaderClient> client;
    std::string error;

    bool start()
    {
        // The simulator is paced by the same kBaud the limit is computed from. The baud code given
        // to the port below is a separate constant and has to change along with it.
        sim.start(QStringLiteral(RQ_DEVSIM_PROGRAM), {"--free-text", "0", "--bootloader", "--boot-device", kDeviceCode,
                                                      "--boot-buffer", kBufferSize, "--baud", QString::number(kBaud)});
        if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
            error = "rq-devsim did not start";
            return false;
        }
        // The first line of output is the pseudo-terminal's path; trimming removes the line end,
        // which would otherwise become part of the port name.
        const std::string path = QString::fromLocal8Bit(sim.readLine()).trimmed().toStdString();
        port = std::make_unique<rq::ComPort>(std::make_unique<rq::QtSerialDevice>());
        port->setPortName(path);
        port->setBaudCode(rq::BaudCode57600);
        if (!port->open()) {
            error = port->lastError();
            return false;
        }
        boot.SavedBaudRate = port->baudCode();
        writer = std::make_unique<rq::FrameWriter>(*port, pump, dialogs, boot);
        client =
            std::make_unique<rq::BootloaderClient>(*port, pump, terminal, dialogs, *writer, boot, *firmware, window);
        // Set once the client exists, because the handler dereferences it, and before
        // ConnectBootloader, so that the replies reach the client.
        port->onRawReceive = [this](std::size_t n) { client->ComPort1RxChar(n); };
        std::uint32_t x = 12345;
        for (std::uint32_t i = 0; i < kImageSize; ++i) {
            // A generator with a fixed seed gives the same image on every run; the unsigned
            // product wraps modulo 2^32. Bits 16 to 23 are used because the lowest bits repeat
            // after very few steps.
            x = x * 1103515245u + 12345u;
            firmware->FirmwareImage[i] = static_cast<std::uint8_t>(x >> 16);
        }
        firmware->ProgramSize = kImageSize;
        if (!client->ConnectBootloader(false) || !client->EraseFlash()) {
            error = "no bootloader connection";
            return false;
        }
        return true;
    }
    ~Rig()
    {
        // The client is null when start() failed early. Otherwise the session ends while port and
        // simulator still exist; only then is the port closed and the process stopped.
        if (client)
            client->EndBootloaderSession();
        port.reset();
        sim.terminate();
        if (!sim.waitForFinished(3000))
            sim.kill();
    }
};

Rig* g_rig = nullptr;

void Report(benchmark::State& state, double seconds)
{
    // 63,488 bytes at 5,760 per second give about 11.02 s, so a run of 12 s shows x_limit of about
    // 1.09.
    const double limit = kImageSize / kLineBytesPerSecond;
    state.SetIterationTime(seconds);
    state.SetBytesProcessed(static_cast<std::int64_t>(kImageSize));
    state.counters["limit_s"] = limit;
    state.counters["x_limit"] = seconds / limit;
}

void BM_WriteFlashImage(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const bool ok = g_rig->client->WriteFlashImage(kImageSize);
        // Read right after the call, so that neither the error handling nor the counters are part
        // of the time.
        const double s = t.nsecsElapsed() / 1e9;
        if (!ok)
            state.SkipWithError("write failed");
        Report(state, s);
    }
}
// One iteration only: the flash is erased once, in start(), and a single pass already takes at
// least 11 s at line speed.
BENCHMARK(BM_WriteFlashImage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_VerifyFlashImage(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const bool ok = g_rig->client->VerifyFlashImage(kImageSize);
        const double s = t.nsecsElapsed() / 1e9;
        if (!ok)
            state.SkipWithError("verify failed");
        Report(state, s);
    }
}
// Registered after the write, and benchmarks run in the order of registration.
BENCHMARK(BM_VerifyFlashImage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A value set
    // by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Declared after app, so its destructor runs while the application object still exists.
    Rig rig;
    if (!rig.start()) {
        std::fprintf(stderr, "flash_gui_bench: %s\n", rig.error.c_str());
        return 1;
    }
    g_rig = &rig;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_rig = nullptr;
    return 0;
}
