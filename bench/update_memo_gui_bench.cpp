// The version window showing a release entry whose description is one line of the given length:
// without any blank, and as words of seven letters for comparison. Each iteration writes the entry
// into the memo and lays it out at the memo's width.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "context/AppContext.h"
#include "platform/fake/FakeHostLookup.h"
#include "platform/fake/FakeHttpClient.h"
#include "platform/fake/MemorySettings.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/qt/QtEventPump.h"
#include "ui_FUpdate.h"
#include "versions/UUpdate.h"
#include "GuiBenchMain.h"

namespace {

// Body shared by both benchmarks. Building the text, the list file and the window happens ahead of
// the state loop, so none of it is timed.
void showEntry(benchmark::State& state, bool withBlanks)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    std::string description;
    description.reserve(length);
    // With blanks, the lengths 7, 15, 23 and so on take the blank, giving seven letters and a
    // blank in every eight characters.
    while (description.size() < length)
        description += (withBlanks && description.size() % 8 == 7) ? ' ' : 'x';

    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Downloads"));
    QFile list(QDir(folder.path()).filePath(QStringLiteral("Downloads/RQ-Versions.txt")));
    list.open(QIODevice::WriteOnly);
    list.write(QByteArray::fromStdString("###\r\nGyrobrain V0.70\r\nhttp://dl.example/a.hex\r\n\r\n\r\n" + description +
                                         "\r\n"));
    // Closing flushes the buffered text to disk before the window gets this folder through the
    // context.
    list.close();

    rq::MemorySettings settings;
    rq::ScriptedDialogs dialogs;
    rq::QtEventPump pump;
    // The context takes the addresses of the locals above; declared before the window, they are
    // destroyed after it.
    rq::AppContext ctx;
    ctx.settings = &settings;
    ctx.dialogs = &dialogs;
    ctx.pump = &pump;
    ctx.makeHttpClient = [] { return std::make_unique<rq::FakeHttpClient>(); };
    ctx.makeHostLookup = [] { return std::make_unique<rq::FakeHostLookup>(); };
    ctx.programFolder = folder.path().toStdString();
    rq::TFUpdate window(ctx);
    window.FormActivate();
    window.show();
    // Handles the events queued by show() here, so that the first timed iteration does not pay for
    // them.
    QApplication::processEvents();

    for (auto _ : state) {
        window.LBVersionsClick();
        // repaint() paints at once; update() would only queue a paint event, leaving the painting
        // out of the measured step.
        window.ui().MText->repaint();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * length));
}

void BM_ShowDescriptionWithoutBlanks(benchmark::State& state)
{
    showEntry(state, false);
}
// Five lengths: 16 KiB, 64 KiB, 256 KiB, 1 MiB and 4 MiB.
BENCHMARK(BM_ShowDescriptionWithoutBlanks)->RangeMultiplier(4)->Range(16 << 10, 4 << 20)->Unit(benchmark::kMillisecond);

void BM_ShowDescriptionOfWords(benchmark::State& state)
{
    showEntry(state, true);
}
BENCHMARK(BM_ShowDescriptionOfWords)->RangeMultiplier(4)->Range(16 << 10, 4 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return rq::bench::RunGuiBenchmarks(argc, argv); }
