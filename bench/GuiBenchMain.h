// The main() of the window benchmarks: an offscreen application unless a platform is set, then the
// registered benchmarks (registerMore adds those that are made at run time).
#pragma once
#include <benchmark/benchmark.h>

#include <QApplication>
#include <functional>

namespace rq::bench {

inline int RunGuiBenchmarks(int argc, char** argv, const std::function<void()>& registerMore = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (registerMore)
        registerMore();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace rq::bench
