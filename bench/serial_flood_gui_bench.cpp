// A flood on the serial port while its receiver sits in a nested event loop (as inside a message box):
// the bytes the port held at most, the bytes the pseudo-terminal took, and how much the program's
// resident memory grew, while the other end offers 20 MB in 4 KB chunks.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <fstream>
#include <string>

#include "../tests/support/PtyPair.h"
#include "GuiBenchMain.h"
#include "platform/ComPort.h"
#include "platform/qt/QtSerialDevice.h"

namespace {

constexpr std::size_t kOffered = 20u * 1024u * 1024u;
constexpr std::size_t kChunk = 4096;

long ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct BlockedReceiver : rq::PortReceiver {
    std::function<void()> blocked;
    bool ran = false;
    void receive(std::string_view) override
    {
        if (!ran && blocked) {
            ran = true;
            blocked();
        }
    }
};

void BM_FloodWhileBlocked(benchmark::State& state)
{
    std::size_t accepted = 0, mostHeld = 0;
    long growthKiB = 0;
    for (auto _ : state) {
        rq::test::PtyPair pty;
        rq::ComPort port(std::make_unique<rq::QtSerialDevice>());
        port.setPortName(pty.slavePath());
        if (!port.open()) {
            state.SkipWithError(port.lastError().c_str());
            return;
        }
        pty.releaseSlave();
        BlockedReceiver r;
        const std::string chunk(kChunk, 'x');
        const long before = ResidentKiB();
        r.blocked = [&] {
            // Each chunk is offered once; what the pseudo-terminal does not take is gone.
            for (std::size_t offered = 0; offered < kOffered; offered += kChunk) {
                accepted += pty.sendSome(chunk);
                QCoreApplication::processEvents();
                mostHeld = std::max(mostHeld, port.bytesWaiting());
            }
            growthKiB = std::max(growthKiB, ResidentKiB() - before);
        };
        port.attach(&r);
        pty.send("!");
        while (!r.ran)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        port.detach(&r);
    }
    state.counters["held_peak_bytes"] = static_cast<double>(mostHeld);
    state.counters["accepted_bytes"] = static_cast<double>(accepted) / static_cast<double>(state.iterations());
    state.counters["rss_growth_KiB"] = static_cast<double>(growthKiB);
}
BENCHMARK(BM_FloodWhileBlocked)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return rq::bench::RunGuiBenchmarks(argc, argv); }
