// Terminal throughput: the screen model's parser against 115200 baud, and the widget's paint time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <string>

#include "platform/TerminalScreen.h"
#include "platform/widgets/ComTerminal.h"
#include "GuiBenchMain.h"

namespace {

constexpr double kBytesPerSecondAt115200 = 11520.0; // 10 bits per byte on the line
constexpr std::size_t kSerialBlockBytes = 64;       // a typical block handed over by the port

// What a flight controller prints: coloured labels, numbers, "\n\r" line ends, now and then a
// cursor move and an erase.
std::string deviceOutput(std::size_t size)
{
    std::string out;
    int n = 0;
    while (out.size() < size) {
        out += "\x1b[32mGyro\x1b[0m X:" + std::to_string(n % 997) + " Y:" + std::to_string(-(n % 331)) +
               " Z:" + std::to_string(n * 7 % 1009) +
               " \x1b[1;33mOK\x1b[0m Temperatur 23.5\xB0"
               "C\n\r";
        if (n % 10 == 0)
            out += "Akku 12.4V Strom 3.2A Status: bereit, keine Fehler gefunden, Sensoren kalibriert\n\r";
        if (n % 50 == 0)
            out += "\x1b[s\x1b[1;70H\x1b[31mREC\x1b[0m\x1b[u\x1b[K";
        ++n;
    }
    return out;
}

void setRate(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["x115200baud"] = benchmark::Counter(
        static_cast<double>(state.iterations() * bytes) / kBytesPerSecondAt115200, benchmark::Counter::kIsRate);
}

void BM_ScreenFeedSerialBlocks(benchmark::State& state)
{
    const std::string input = deviceOutput(64 * 1024);
    rq::TerminalScreen screen(96, 25);
    for (auto _ : state) {
        for (std::size_t i = 0; i < input.size(); i += kSerialBlockBytes)
            screen.feed(std::string_view(input).substr(i, kSerialBlockBytes));
        benchmark::DoNotOptimize(screen.changeCount());
    }
    setRate(state, input.size());
}
BENCHMARK(BM_ScreenFeedSerialBlocks);

void BM_ScreenFeedByteByByte(benchmark::State& state)
{
    const std::string input = deviceOutput(64 * 1024);
    rq::TerminalScreen screen(96, 25);
    for (auto _ : state) {
        for (char c : input)
            screen.feed(std::string_view(&c, 1));
        benchmark::DoNotOptimize(screen.changeCount());
    }
    setRate(state, input.size());
}
BENCHMARK(BM_ScreenFeedByteByByte);

// A full 96 x 25 screen: every cell a character, colours changing along each line.
void fillScreen(rq::ComTerminal& terminal)
{
    terminal.setFontPointSize(8);
    terminal.setColumns(96);
    terminal.resize(terminal.sizeHint());
    std::string text = "\x1b[2J\x1b[H";
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 96; col += 8) {
            text += "\x1b[" + std::to_string(31 + (row + col / 8) % 7) + "m";
            text += "Ab3xY\xE4\xDF" + std::string(1, static_cast<char>('a' + (row + col) % 26));
        }
        if (row < 24)
            text += "\n\r";
    }
    terminal.write(text + "\x1b[0m");
}

void BM_WidgetPaintFullScreen(benchmark::State& state)
{
    rq::ComTerminal terminal;
    fillScreen(terminal);
    QImage image(terminal.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        terminal.viewport()->render(&painter);
    }
}
BENCHMARK(BM_WidgetPaintFullScreen)->Unit(benchmark::kMicrosecond);

// One second of a device printing at 115200 baud: 180 blocks of 64 bytes through the widget,
// and the 30 repaints its timer allows in that second.
void BM_WidgetOneSecondAt115200(benchmark::State& state)
{
    rq::ComTerminal terminal;
    fillScreen(terminal);
    terminal.show();
    const std::string input = deviceOutput(static_cast<std::size_t>(kBytesPerSecondAt115200));
    const std::size_t blocks = (input.size() + kSerialBlockBytes - 1) / kSerialBlockBytes;
    const std::size_t paintEvery = blocks / 30;
    QImage image(terminal.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        for (std::size_t b = 0; b < blocks; ++b) {
            terminal.receive(std::string_view(input).substr(b * kSerialBlockBytes, kSerialBlockBytes));
            if (b % paintEvery == 0) {
                QPainter painter(&image);
                terminal.viewport()->render(&painter);
            }
        }
    }
    // Per cent of one core that a second of such output costs.
    state.counters["core_share_pct"] = benchmark::Counter(static_cast<double>(state.iterations()) / 100.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WidgetOneSecondAt115200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return rq::bench::RunGuiBenchmarks(argc, argv); }
