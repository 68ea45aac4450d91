// Arbitrary bytes as a chart CSV file: the import, then an export and a repaint reduction of the result.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>
#include <vector>

#include "monitor/ChartCsv.h"
#include "monitor/ScopeData.h"

// Imports the input as chart text, exports the result if the series are not too short, then
// reduces every series and takes its minimum and maximum. Negative record counts trap; the windows
// reach beyond the recorded range on purpose.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rq::ScopeData scope;
    scope.FirstPaintSetup();
    // The lowest bit of the first byte picks the separator, and that byte stays in the text: 'I'
    // (0x49) gives a comma. Empty input gives a point.
    const char decimalSeparator = size > 0 && (data[0] & 1) ? ',' : '.';
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto stats = rq::ChartCsv::ImportText(scope, text, decimalSeparator);
    if (stats.records < 0 || stats.skipped < 0)
        __builtin_trap();

    const auto exported = rq::ChartCsv::ExportedSeries(scope, true);
    if (!rq::ChartCsv::ShortSeries(scope, exported)) {
        std::ostringstream out;
        rq::ChartCsv::WriteCsv(out, scope, exported, decimalSeparator);
    }
    std::vector<rq::ChartBucket> buckets;
    for (std::size_t k = 0; k < scope.chart().seriesCount(); ++k) {
        const rq::ChartSeries& s = scope.chart().series(k);
        s.reduce(0, scope.ScopeX, 7, buckets);
        s.minMaxInWindow(-5, 1e9);
    }
    return 0;
}
