/*
 * Owns the series, three axes and scroll state of a chart. Series and axes share one
 * ChartRevision, so a change in any of them shows up in the counters that pollers compare. Moving
 * the scroll bar ends in new limits for the bottom axis, worked out from the recorded x range.
 */
#include "platform/ChartModel.h"

#include <algorithm>
#include <cmath>

namespace rq {

ChartModel::ChartModel()
    : revision_(std::make_unique<ChartRevision>()), bottom_(revision_.get()), left_(revision_.get()),
      right_(revision_.get())
{
    right_.setAutomatic(true);
    left_.setVisible(false); // shown only for series that hang on it, when the owner says so
}

ChartSeries& ChartModel::addSeries(std::optional<Rgb> colour)
{
    auto s = std::make_unique<ChartSeries>(revision_.get());
    if (!colour) {
        auto used = [this](Rgb c) {
            return std::any_of(series_.begin(), series_.end(), [c](const auto& p) { return p->colour() == c; });
        };
        for (Rgb c : Palette) {
            if (c != Background && !used(c)) {
                colour = c;
                break;
            }
        }
        if (!colour)
            colour = *std::find_if(Palette.begin(), Palette.end(), [](Rgb c) { return c != Background; });
    }
    s->setColour(*colour);
    // The vector holds pointers, so references returned earlier stay valid when it grows.
    series_.push_back(std::move(s));
    ++revision_->series;
    ++revision_->data;
    return *series_.back();
}

const ChartAxis& ChartModel::axisOf(const ChartSeries& s) const
{
    return s.verticalAxis() == ChartVerticalAxis::Left ? left_ : right_;
}

void ChartModel::setScrollBar(const ChartScrollState& state)
{
    scroll_ = state;
    ++revision_->data;
}

void ChartModel::setScrollEnabled(bool on)
{
    scroll_.enabled = on;
    ++revision_->data;
}

std::optional<ChartRange> ChartModel::recordedXRange() const
{
    std::optional<ChartRange> range;
    for (const auto& s : series_) {
        if (s->count() == 0)
            continue;
        // The end points stand for the extremes, which relies on x ascending within a series.
        const double first = s->x(0);
        const double last = s->x(s->count() - 1);
        if (!range)
            range = ChartRange{first, last};
        range->min = std::min(range->min, first);
        range->max = std::max(range->max, last);
    }
    return range;
}

void ChartModel::scrollTo(int position)
{
    // std::clamp needs min <= max; with a reversed range the position is taken as it is.
    if (scroll_.min <= scroll_.max)
        position = std::clamp(position, scroll_.min, scroll_.max);
    scroll_.position = position;
    ++revision_->data;
    const double width = bottom_.maximum() - bottom_.minimum();
    const auto recorded = recordedXRange();
    const double first = recorded ? recorded->min : scroll_.min;
    const double last = recorded ? recorded->max : scroll_.max;
    // When the data is narrower than the window, this equals first and the window stays at the
    // start.
    const double lastStart = std::max(first, last - width);
    // With a bar of 0 to 100 at 50, x from 0 to 1000 and a width of 200, lastStart is 800, the
    // fraction 0.5 and the window 400 to 600. A bar without range shows the end of the data.
    const double fraction =
        scroll_.max > scroll_.min ? double(position - scroll_.min) / double(scroll_.max - scroll_.min) : 1.0;
    const double minimum = std::round(first + fraction * (lastStart - first));
    bottom_.setMinMax(minimum, minimum + width);
}

} // namespace rq
