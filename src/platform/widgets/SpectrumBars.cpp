/*
 * Keeps one integer per bar and paints it as a column of segments counted from the bottom.
 * setPosition clamps and stores a value, then asks for a repaint of that bar's rectangle;
 * paintEvent gets the number of lit segments from litSegments and each shade from segmentColour.
 * Setters that change count, width or spacing also call updateGeometry, because sizeHint is
 * computed from them.
 */
#include "platform/widgets/SpectrumBars.h"

#include <QPainter>
#include <algorithm>

namespace rq {

SpectrumBars::SpectrumBars(QWidget* parent) : QWidget(parent)
{
    setBarCount(8);
    // Olive to yellow at both ends, green to lime around the middle.
    zones_ = {{0.0, QColor(128, 128, 0), QColor(255, 255, 0)},
              {0.35, QColor(0, 128, 0), QColor(0, 255, 0)},
              {0.65, QColor(128, 128, 0), QColor(255, 255, 0)}};
}

void SpectrumBars::setBarCount(int count)
{
    // Every bar restarts at the minimum, so a new count discards the old positions; a negative
    // count gives no bars.
    positions_.assign(static_cast<std::size_t>(std::max(count, 0)), minimum_);
    updateGeometry();
    update();
}

void SpectrumBars::setMinimum(int value)
{
    minimum_ = value;
    // The maximum is dragged along so that the range stays ordered, as std::clamp requires: 0..100
    // with a new minimum of 120 becomes 120..120.
    maximum_ = std::max(maximum_, minimum_);
    for (int& p : positions_)
        p = std::clamp(p, minimum_, maximum_);
    update();
}

void SpectrumBars::setMaximum(int value)
{
    maximum_ = value;
    minimum_ = std::min(minimum_, maximum_);
    for (int& p : positions_)
        p = std::clamp(p, minimum_, maximum_);
    update();
}

void SpectrumBars::setBarWidth(int width)
{
    barWidth_ = std::max(width, 1);
    updateGeometry();
    update();
}

void SpectrumBars::setSpacing(int spacing)
{
    spacing_ = std::max(spacing, 0);
    updateGeometry();
    update();
}

void SpectrumBars::setZones(std::vector<Zone> zones)
{
    zones_ = std::move(zones);
    update();
}

void SpectrumBars::setPosition(int bar, int value)
{
    if (bar < 0 || bar >= barCount())
        return;
    const int v = std::clamp(value, minimum_, maximum_);
    if (positions_[static_cast<std::size_t>(bar)] == v)
        return;
    positions_[static_cast<std::size_t>(bar)] = v;
    update(barRect(bar));
}

int SpectrumBars::position(int bar) const
{
    return bar >= 0 && bar < barCount() ? positions_[static_cast<std::size_t>(bar)] : minimum_;
}

QRect SpectrumBars::barRect(int bar) const
{
    return QRect(bar * (barWidth_ + spacing_), 0, barWidth_, height());
}

int SpectrumBars::segmentCount() const
{
    // The topmost segment needs no gap above it, hence the added gap: height 150 gives 151 / 4 =
    // 37.
    return std::max(1, (height() + SegmentGap) / (SegmentHeight + SegmentGap));
}

int SpectrumBars::litSegments(int bar) const
{
    const int span = maximum_ - minimum_;
    // An empty range would divide by zero below; its bars are shown fully lit.
    if (span <= 0)
        return segmentCount();
    // In 0..100 with 37 segments, position 50 gives (50 * 37 * 2 + 100) / 200 = 19.
    const long long n = segmentCount();
    // Rounded to the nearest segment: the minimum lights none, the maximum all.
    return static_cast<int>((static_cast<long long>(position(bar) - minimum_) * n * 2 + span) / (2LL * span));
}

QColor SpectrumBars::segmentColour(int segment, bool lit) const
{
    if (zones_.empty())
        return lit ? QColor(Qt::green) : QColor(Qt::darkGreen);
    // The segment's centre picks the zone: of 37 segments, number 12 lies at 0.338, below a bound
    // of 0.35, and number 13 at 0.365, above it.
    const double at = (segment + 0.5) / segmentCount();
    const Zone* zone = &zones_.front();
    // The last match wins, so zones must be ordered from the bottom up.
    for (const Zone& z : zones_)
        if (at >= z.from)
            zone = &z;
    return lit ? zone->lit : zone->dark;
}

QSize SpectrumBars::sizeHint() const
{
    const int n = std::max(barCount(), 1);
    return {n * barWidth_ + (n - 1) * spacing_, 150};
}

void SpectrumBars::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const int segments = segmentCount();
    for (int bar = 0; bar < barCount(); ++bar) {
        const QRect r = barRect(bar);
        const int lit = litSegments(bar);
        for (int s = 0; s < segments; ++s) {
            const int bottom = height() - s * (SegmentHeight + SegmentGap);
            p.fillRect(QRect(r.left(), bottom - SegmentHeight, r.width(), SegmentHeight), segmentColour(s, s < lit));
        }
    }
}

} // namespace rq
