// Flash write and verify of a 60 KB image with the program's bootloader client against rq-devsim over a
// pseudo-terminal, the line paced at 57600 baud. Each run reports write_x and verify_x: the time taken as a
// multiple of the line's limit, the image's bytes at baud / 10 bytes per second in the direction they travel.
// The runs differ in controller (MEGA168; STR91x with its CRC trailer), block size, record mode (.rqx),
// the STR91x's switch to 115200 after 'H', and whether the progress goes to a shown terminal widget
// (repainting while the blocks go out) or is dropped.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "main/BootloaderClient.h"
#include "main/FrameWriter.h"
#include "platform/ComPort.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/QtSerialDevice.h"
#include "platform/widgets/ComTerminal.h"
#include "GuiBenchMain.h"

namespace {

constexpr int kBaud = 57600;
constexpr int kHighBaud = 115200;  // after 'H'
constexpr std::uint32_t kImageSize = 60 * 1024;
constexpr std::uint8_t kMega168 = 0x78;  // its limit takes a 60 KB image
constexpr std::uint8_t kStr91x = 0xE0;

struct FlashRun {
    const char* name;
    std::uint8_t deviceCode;
    int blockSize;
    bool highBaud;  // STR91x only: "STRx 2x speed" switches the line to 115200
    bool records;   // the image is an .rqx record stream of blockSize-byte records
    bool terminal;  // the progress lines go to a shown terminal widget
};

constexpr FlashRun kRuns[] = {
    {"MEGA168/block256", kMega168, 256, false, false, false},
    {"MEGA168/block256/terminal", kMega168, 256, false, false, true},
    {"MEGA168/block64", kMega168, 64, false, false, false},
    {"MEGA168/block1024", kMega168, 1024, false, false, false},
    {"MEGA168/rqx256", kMega168, 256, false, true, false},
    {"STR91x/block256", kStr91x, 256, false, false, false},
    {"STR91x/block256/115200", kStr91x, 256, true, false, false},
};

// The progress output of the runs without a terminal widget: dropped.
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

struct Rig {
    QProcess sim;
    std::unique_ptr<rq::ComPort> port;
    rq::QtEventPump pump;
    rq::ScriptedDialogs dialogs;
    NullTerminal dropped;
    std::unique_ptr<rq::ComTerminal> widget;
    NoWindow window;
    rq::BootConnectionState boot;
    std::unique_ptr<rq::FirmwareImageState> firmware = std::make_unique<rq::FirmwareImageState>();
    std::unique_ptr<rq::FrameWriter> writer;
    std::unique_ptr<rq::BootloaderClient> client;
    std::string error;

    bool start(const FlashRun& run)
    {
        sim.start(QStringLiteral(RQ_DEVSIM_PROGRAM),
                  {"--free-text", "0", "--bootloader", "--boot-device", QString::number(run.deviceCode),
                   "--boot-buffer", QString::number(run.blockSize), "--baud", QString::number(kBaud)});
        if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
            error = "rq-devsim did not start";
            return false;
        }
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
        if (run.terminal) {
            widget = std::make_unique<rq::ComTerminal>();
            widget->show();
        }
        rq::TerminalOut& terminal = widget ? static_cast<rq::TerminalOut&>(*widget) : dropped;
        client =
            std::make_unique<rq::BootloaderClient>(*port, pump, terminal, dialogs, *writer, boot, *firmware, window);
        port->onRawReceive = [this](std::size_t n) { client->ComPort1RxChar(n); };
        client->STRxspeedup1_Checked = run.highBaud;
        fillImage(run);
        if (!client->ConnectBootloader(false) || !client->EraseFlash()) {
            error = "no bootloader connection";
            return false;
        }
        if (run.highBaud && port->baudCode() != rq::BaudCode115200) {
            error = "no switch to 115200";
            return false;
        }
        return true;
    }

    void fillImage(const FlashRun& run)
    {
        std::uint32_t x = 12345;
        for (std::uint32_t i = 0; i < kImageSize; ++i) {
            x = x * 1103515245u + 12345u;
            firmware->FirmwareImage[i] = static_cast<std::uint8_t>(x >> 16);
        }
        if (run.records) {
            // Records of blockSize bytes (two of them the length field), a shorter one, then the empty end record.
            std::uint32_t p = 0;
            while (kImageSize - p >= 4) {
                const std::uint32_t length = std::min<std::uint32_t>(run.blockSize, kImageSize - p - 2);
                firmware->FirmwareImage[p] = static_cast<std::uint8_t>((length - 2) >> 8);
                firmware->FirmwareImage[p + 1] = static_cast<std::uint8_t>(length - 2);
                p += length;
            }
            firmware->FirmwareImage[p] = 0;
            firmware->FirmwareImage[p + 1] = 0;
            client->FirmwareFileName = "/bench/MEGA168/app.rqx";
        } else {
            client->FirmwareFileName = "/bench/MEGA168/app.hex";
        }
        firmware->ProgramSize = kImageSize;
    }

    ~Rig()
    {
        if (client)
            client->EndBootloaderSession();
        port.reset();
        sim.terminate();
        if (!sim.waitForFinished(3000))
            sim.kill();
    }
};

void BM_Flash(benchmark::State& state, const FlashRun& run)
{
    for (auto _ : state) {
        Rig rig;
        if (!rig.start(run)) {
            state.SkipWithError(rig.error.c_str());
            return;
        }
        QElapsedTimer t;
        t.start();
        const bool written = rig.client->WriteFlashImage(kImageSize);
        const double writeS = t.nsecsElapsed() / 1e9;
        t.restart();
        const bool verified = written && rig.client->VerifyFlashImage(kImageSize);
        const double verifyS = t.nsecsElapsed() / 1e9;
        if (!written || !verified) {
            state.SkipWithError(written ? "verify failed" : "write failed");
            return;
        }
        const double limitS = kImageSize / ((run.highBaud ? kHighBaud : kBaud) / 10.0);
        state.SetIterationTime(writeS + verifyS);
        state.counters["limit_s"] = limitS;
        state.counters["write_x"] = writeS / limitS;
        state.counters["verify_x"] = verifyS / limitS;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return rq::bench::RunGuiBenchmarks(argc, argv, [] {
        for (const FlashRun& run : kRuns)
            benchmark::RegisterBenchmark(run.name, [&run](benchmark::State& s) { BM_Flash(s, run); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    });
}
