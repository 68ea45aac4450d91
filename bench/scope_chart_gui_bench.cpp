// Paint time of the scope chart, 1,000 pixels wide with 32 visible series, against recording length.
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

namespace {

using rq::ScopeData;

// A live recording of n records with every channel visible.
std::unique_ptr<ScopeData> Recording(std::int64_t n)
{
    auto scope = std::make_unique<ScopeData>();
    scope->ActiveSeries = 0xFFFFFFFFu;
    scope->FirstPaintSetup();
    scope->ApplyPaintColours();
    scope->ChartReady = true;
    scope->SEAnzahlPunkte = 1000;
    scope->BStartClick();
    std::array<std::uint8_t, 66> payload{};
    for (std::int64_t f = 0; f < n; ++f) {
        scope->ScopeTick(payload);
        for (unsigned k = 0; k < 32; ++k) {
            const double v = 3000 * std::sin(double(f) * 0.01 + k) + double((f * 7919 + k * 31) % 400);
            scope->AddScopeSample(k, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
        }
    }
    return scope;
}

void Paint(benchmark::State& state, bool wholeRecording)
{
    const auto scope = Recording(state.range(0));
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

// The x window of the monitor (at most 1,000 positions) at the end of the recording.
void BM_PaintLiveWindow(benchmark::State& state)
{
    Paint(state, false);
}
BENCHMARK(BM_PaintLiveWindow)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The whole recording in the window: the per-column reduction keeps the cost bounded.
void BM_PaintWholeRecording(benchmark::State& state)
{
    Paint(state, true);
}
BENCHMARK(BM_PaintWholeRecording)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
