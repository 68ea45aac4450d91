// Cost of appending a 32-channel record to the recording, and the memory each stored point takes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "monitor/ChartCsv.h"
#include "monitor/ScopeData.h"

namespace {

using rq::ScopeData;

void Prepare(ScopeData& scope)
{
    scope.FirstPaintSetup();
    scope.ApplyPaintColours();
    scope.ChartReady = true;
    scope.BStartClick();
}

// One 'D' frame: the scope step and the 32 samples.
void Record(ScopeData& scope, const std::array<std::uint8_t, 66>& payload, std::uint32_t f)
{
    scope.ScopeTick(payload);
    for (unsigned k = 0; k < 32; ++k)
        scope.AddScopeSample(k, static_cast<std::uint16_t>((f * 37u + k * 101u) & 0xFFFFu));
}

double BytesPerPoint(const ScopeData& scope)
{
    std::size_t bytes = 0, points = 0;
    for (unsigned k = 0; k < 32; ++k) {
        bytes += scope.channelSeries(k).storedBytes();
        points += scope.channelSeries(k).count();
    }
    return points ? double(bytes) / double(points) : 0;
}

// A recording that grows to a million records: the cost per record stays flat (amortised constant).
void BM_AppendRecord(benchmark::State& state)
{
    ScopeData scope;
    Prepare(scope);
    std::array<std::uint8_t, 66> payload{};
    std::uint32_t f = 0;
    for (auto _ : state)
        Record(scope, payload, f++);
    state.SetItemsProcessed(state.iterations());
    state.counters["points_per_series"] = double(scope.channelSeries(0).count());
    state.counters["bytes_per_point"] = BytesPerPoint(scope);
}
BENCHMARK(BM_AppendRecord)->Iterations(1000000)->Unit(benchmark::kNanosecond);

// Memory of live recordings (16-bit samples) of n records, from the containers' capacities.
void BM_MemoryLive(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    double perPoint = 0;
    for (auto _ : state) {
        ScopeData scope;
        Prepare(scope);
        std::array<std::uint8_t, 66> payload{};
        for (std::uint32_t f = 0; f < n; ++f)
            Record(scope, payload, f);
        perPoint = BytesPerPoint(scope);
        benchmark::DoNotOptimize(perPoint);
    }
    state.counters["bytes_per_point"] = perPoint;
}
BENCHMARK(BM_MemoryLive)->Arg(1000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Memory of a loaded CSV file with fractional values (single-precision storage).
void BM_MemoryLoaded(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    std::string text = "Index";
    for (int k = 0; k < 32; ++k)
        text += ";T" + std::to_string(k);
    text += "\r\n";
    for (std::uint32_t r = 0; r < n; ++r) {
        text += std::to_string(r);
        for (int k = 0; k < 32; ++k)
            text += ";" + std::to_string(r % 1000) + ".25";
        text += "\r\n";
    }
    double perPoint = 0;
    for (auto _ : state) {
        ScopeData scope;
        scope.FirstPaintSetup();
        rq::ChartCsv::ImportText(scope, text, '.');
        perPoint = BytesPerPoint(scope);
    }
    state.counters["bytes_per_point"] = perPoint;
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_MemoryLoaded)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The per-column reduction alone, for a window of the whole recording over 850 columns.
void BM_ReduceWholeRecording(benchmark::State& state)
{
    rq::ChartRevision revision;
    rq::ChartSeries s(&revision);
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (std::int32_t x = 1; x <= n; ++x)
        s.add(x, (x * 7919) % 4000, 0xFF0000);
    std::vector<rq::ChartBucket> out;
    for (auto _ : state) {
        s.reduce(1, n, 850, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["buckets"] = double(out.size());
}
BENCHMARK(BM_ReduceWholeRecording)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace
