// The HTTP client fetching a generated body of the given size in MB from a server on 127.0.0.1
// (on a thread of its own) into a receiver that keeps nothing. Counters: the process's peak
// resident memory during the fetch (its high-water mark reset before each fetch, Linux) and its
// resident memory afterwards, in MiB; bytes_per_second is the throughput.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "../tests/support/TinyHttpServer.h"
#include "GuiBenchMain.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/QtHttpClient.h"

namespace {

struct DropReceiver : rq::HttpReceiver {
    bool docBegin(const rq::HttpDocument&) override { return true; }
    bool docData(std::string_view) override { return true; }
    void docEnd() override {}
};

// A value of /proc/self/status in MiB ("VmHWM", "VmRSS"); 0 where there is none.
double statusMiB(const std::string& key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void fetch(benchmark::State& state)
{
    const qint64 bytes = state.range(0) * 1000 * 1000;
    rq::test::TinyHttpServerThread server([bytes](rq::test::TinyHttpServer& s) {
        s.routes["/big.bin"] = rq::test::TinyHttpServer::generatedBody(200, "application/octet-stream", bytes);
    });
    rq::QtEventPump pump;
    rq::QtHttpClient client(pump);
    DropReceiver receiver;
    const rq::HttpRequest request{server.url("/big.bin"), "bench", "*/*", {}, {}};
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        if (!client.get(request, receiver).ok())
            state.SkipWithError("fetch failed");
        peak = std::max(peak, statusMiB("VmHWM"));
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["rss_peak_MiB"] = peak;
    state.counters["rss_after_MiB"] = statusMiB("VmRSS");
}

BENCHMARK(fetch)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return rq::bench::RunGuiBenchmarks(argc, argv);
}
