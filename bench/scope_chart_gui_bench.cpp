// Paint time of the scope chart, 1,000 pixels wide with 32 visible series (48 in the PLC layout),
// against recording length.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "monitor/ScopeData.h"
#include "platform/widgets/ScopeChart.h"
#include "GuiBenchMain.h"

namespace {

using rq::ScopeData;

// How the recorded values run: over the record number (the same wave and noise per record whatever
// the length, so a longer recording packs more of them into each pixel column), or stretched over the
// whole recording (the same picture at every length).
enum class Shape { PerRecord, Stretched };

// A live recording of n records with every channel visible. In the PLC layout the 16 digital step
// traces on the left axis are recorded too.
std::unique_ptr<ScopeData> Recording(std::int64_t n, std::uint8_t mode, Shape shape)
{
    auto scope = std::make_unique<ScopeData>(mode);
    scope->ActiveSeries = 0xFFFFFFFFu;
    scope->FirstPaintSetup();
    scope->ApplyPaintColours();
    scope->ChartReady = true;
    scope->SEAnzahlPunkte = 1000;
    scope->BStartClick();
    scope->DigitalChecked = mode == ScopeData::PlcMode;
    std::array<std::uint8_t, 66> payload{};
    for (std::int64_t f = 0; f < n; ++f) {
        // Digital signal p switches every 7 * 2^p records, or 2^(8 - p) times in the stretched shape.
        const std::int64_t bits = shape == Shape::PerRecord ? f / 7 : f * 256 / n;
        payload[1] = static_cast<std::uint8_t>(bits);
        payload[2] = static_cast<std::uint8_t>(bits + 85);
        scope->ScopeTick(payload);
        for (unsigned k = 0; k < 32; ++k) {
            const double v = shape == Shape::PerRecord
                                 ? 3000 * std::sin(double(f) * 0.01 + k) + double((f * 7919 + k * 31) % 400)
                                 : 3000 * std::sin(6.283 * 3 * double(f) / double(n) + k);
            scope->AddScopeSample(k, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
        }
    }
    return scope;
}

void Paint(benchmark::State& state, std::uint8_t mode, bool wholeRecording, Shape shape = Shape::PerRecord)
{
    const auto scope = Recording(state.range(0), mode, shape);
    if (wholeRecording)
        scope->chart().bottomAxis().setMinMax(1, double(scope->ScopeX));
    rq::ScopeChart chart;
    chart.setModel(&scope->chart());
    QImage image(1000, 500, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        chart.paintChart(p, image.rect());
    }
    state.counters["points_per_series"] = double(scope->channelSeries(0).count());
    state.counters["window_points"] = scope->chart().bottomAxis().maximum() - scope->chart().bottomAxis().minimum();
}

// The x window of the monitor (at most 1,000 positions) at the end of the recording, the view the
// monitor shows: the time stays the same from 10^3 to 10^6 records.
void BM_PaintLiveWindow(benchmark::State& state)
{
    Paint(state, ScopeData::MulticopterMode, false);
}
BENCHMARK(BM_PaintLiveWindow)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The whole recording in the window, its values running over the record number, so that a longer
// recording packs more of the wave and noise into each pixel column and its traces cover more of each
// column's height: the time grows with the recording, about ten times from 10^3 to 10^6 records.
void BM_PaintWholeRecording(benchmark::State& state)
{
    Paint(state, ScopeData::MulticopterMode, true);
}
BENCHMARK(BM_PaintWholeRecording)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The whole recording in the window, the same picture at every length: the time rises two to three
// times from 10^3 records (one point per pixel column) to 10^5 (a hundred per column, drawn as each
// column's extent), and by at most a third more up to 10^6.
void BM_PaintWholeRecordingSamePicture(benchmark::State& state)
{
    Paint(state, ScopeData::MulticopterMode, true, Shape::Stretched);
}
BENCHMARK(BM_PaintWholeRecordingSamePicture)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same views in the PLC layout: the 16 digital step traces on the left axis plus the 32 analog
// series. The figures run as above, the 16 extra traces adding up to about two thirds.
void BM_PaintLiveWindowPlc(benchmark::State& state)
{
    Paint(state, ScopeData::PlcMode, false);
}
BENCHMARK(BM_PaintLiveWindowPlc)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_PaintWholeRecordingPlc(benchmark::State& state)
{
    Paint(state, ScopeData::PlcMode, true);
}
BENCHMARK(BM_PaintWholeRecordingPlc)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_PaintWholeRecordingSamePicturePlc(benchmark::State& state)
{
    Paint(state, ScopeData::PlcMode, true, Shape::Stretched);
}
BENCHMARK(BM_PaintWholeRecordingSamePicturePlc)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return rq::bench::RunGuiBenchmarks(argc, argv); }
