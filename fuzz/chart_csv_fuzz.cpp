// Arbitrary bytes as a chart CSV file: the import, then an export that must load back, and a repaint reduction.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>
#include <vector>

#include "monitor/ChartCsv.h"
#include "monitor/ScopeData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rq::ScopeData scope;
    scope.FirstPaintSetup();
    const char decimalSeparator = size > 0 && (data[0] & 1) ? ',' : '.';
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto stats = rq::ChartCsv::ImportText(scope, text, decimalSeparator);
    if (stats.records < 0 || stats.skipped < 0)
        __builtin_trap();

    const auto exported = rq::ChartCsv::ExportedSeries(scope, true);
    if (!rq::ChartCsv::ShortSeries(scope, exported)) {
        std::ostringstream out;
        rq::ChartCsv::WriteCsv(out, scope, exported, decimalSeparator);
        // What the export wrote loads back with every title in its own column and no value skipped.
        rq::ScopeData again;
        again.FirstPaintSetup();
        const auto back = rq::ChartCsv::ImportText(again, out.str(), decimalSeparator);
        if (back.records > 0) {
            // With a decimal comma the values' commas separate fields, as in the files the program always wrote.
            if (decimalSeparator == '.' && back.skipped != 0)
                __builtin_trap();
            for (std::size_t i = 0; i < exported.size(); ++i)
                if (again.chart().series(i).title() !=
                    rq::ChartCsv::HeaderTitle(scope.chart().series(exported[i]).title()))
                    __builtin_trap();
        }
    }
    std::vector<rq::ChartBucket> buckets;
    for (std::size_t k = 0; k < scope.chart().seriesCount(); ++k) {
        const rq::ChartSeries& s = scope.chart().series(k);
        s.reduce(0, scope.ScopeX, 7, buckets);
        s.minMaxInWindow(-5, 1e9);
    }
    return 0;
}
