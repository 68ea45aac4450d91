// The chart behind the scope display: its series, axes and scroll bar, and the change counters
// that the chart widget, the scroll bar and the series list poll.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ChartAxis.h"
#include "platform/ChartRevision.h"
#include "platform/ChartSeries.h"
#include "platform/Colours.h"

namespace rq {

// The scroll bar under the chart, as its owner sets it (a fresh bar: enabled, 0 to 100).
struct ChartScrollState {
    bool enabled = true;
    int min = 0;
    int max = 100;
    int position = 0;
    bool operator==(const ChartScrollState&) const = default;
};

class ChartModel {
public:
    // The chart's 16 colours for series that are added without one.
    static constexpr std::array<Rgb, 16> Palette = {0xFF0000, 0x008000, 0xFFFF00, 0x0000FF, 0xFFFFFF, 0x808080,
                                                    0xFF00FF, 0x008080, 0x000080, 0x800000, 0x00FF00, 0x808000,
                                                    0x800080, 0xC0C0C0, 0x00FFFF, 0x000000};
    static constexpr Rgb Background = 0x000000;

    ChartModel();
    ChartModel(const ChartModel&) = delete;
    ChartModel& operator=(const ChartModel&) = delete;

    std::size_t seriesCount() const { return series_.size(); }
    ChartSeries& series(std::size_t i) { return *series_[i]; }
    const ChartSeries& series(std::size_t i) const { return *series_[i]; }
    // Adds a series at the end. Without a colour it takes the first palette colour that no series
    // uses and that is not the background; when all are taken, the first one that is not the background.
    ChartSeries& addSeries(std::optional<Rgb> colour = std::nullopt);

    ChartAxis& bottomAxis() { return bottom_; }
    const ChartAxis& bottomAxis() const { return bottom_; }
    ChartAxis& leftAxis() { return left_; }
    const ChartAxis& leftAxis() const { return left_; }
    ChartAxis& rightAxis() { return right_; }
    const ChartAxis& rightAxis() const { return right_; }
    const ChartAxis& axisOf(const ChartSeries& s) const;

    const ChartScrollState& scrollBar() const { return scroll_; }
    void setScrollBar(const ChartScrollState& state);
    void setScrollEnabled(bool on);
    // The user moved the scroll bar to position: the bottom axis keeps its width and moves over the
    // recorded x values, from the first x (position min) to the window ending at the last x (position max).
    void scrollTo(int position);
    // Smallest and largest x of all points; nothing while no series holds a point.
    std::optional<ChartRange> recordedXRange() const;

    std::uint64_t revision() const { return revision_->data; }
    std::uint64_t seriesRevision() const { return revision_->series; }
    // Marks the chart changed without a change of its own (after the owner's own edits).
    void touch() { ++revision_->data; }

private:
    std::unique_ptr<ChartRevision> revision_;
    std::vector<std::unique_ptr<ChartSeries>> series_;
    ChartAxis bottom_;
    ChartAxis left_;
    ChartAxis right_;
    ChartScrollState scroll_;
};

} // namespace rq
