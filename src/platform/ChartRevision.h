// Change counters of a chart, shared by the chart, its axes and its series, polled by the views.
#pragma once
#include <cstdint>

namespace rq {

struct ChartRevision {
    std::uint64_t data = 0;   // anything that changes the picture (points, axes, series, scroll bar)
    std::uint64_t series = 0; // the list of series or their titles, colours, visibility
};

} // namespace rq
