#include "platform/ChartSeries.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>

namespace rq {

namespace {

// Picks the narrowest type that gives v back exactly. 12.0 fits Int16, 40000 and 0.5 need Float,
// and 0.1 needs Double because the nearest float is a different number.
ChartSeries::Storage StorageFor(double v)
{
    if (v >= -32768.0 && v <= 32767.0 && std::trunc(v) == v)
        return ChartSeries::Storage::Int16;
    if (std::fabs(v) <= FLT_MAX && static_cast<double>(static_cast<float>(v)) == v)
        return ChartSeries::Storage::Float;
    return ChartSeries::Storage::Double;
}

// Float bounds that enclose v, for the summaries of double values.
float FloatBelow(double v)
{
    if (v > FLT_MAX)
        return FLT_MAX;
    if (v < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    float f = static_cast<float>(v);
    // The cast may land above v, as 0.1 does at about 0.1000000015; one step down then restores
    // the bound.
    return static_cast<double>(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

float FloatAbove(double v)
{
    if (v < -FLT_MAX)
        return -FLT_MAX;
    if (v > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    float f = static_cast<float>(v);
    return static_cast<double>(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

template <typename T> std::size_t Capacity(const std::vector<T>& v)
{
    return v.capacity() * sizeof(T);
}

} // namespace

void ChartSeries::touchSeries()
{
    ++revision_->series;
    ++revision_->data;
}

void ChartSeries::setTitle(std::string title)
{
    title_ = std::move(title);
    touchSeries();
}

void ChartSeries::setColour(Rgb colour)
{
    colour_ = colour;
    touchSeries();
}

void ChartSeries::setActive(bool on)
{
    active_ = on;
    touchSeries();
}

void ChartSeries::setShowInLegend(bool on)
{
    showInLegend_ = on;
    touchSeries();
}

void ChartSeries::setVerticalAxis(ChartVerticalAxis axis)
{
    axis_ = axis;
    touchSeries();
}

void ChartSeries::setStairs(bool on)
{
    stairs_ = on;
    touchSeries();
}

void ChartSeries::setInvertedStairs(bool on)
{
    invertedStairs_ = on;
    touchSeries();
}

// Moves the stored values to a wider type without loss, since an int16 is exact as a float and a
// float is exact as a double. The summaries need no rebuild, because the bounds written before
// Double storage are exact too.
void ChartSeries::widenTo(Storage storage)
{
    if (storage == Storage::Float) {
        y32_.reserve(std::max<std::size_t>(y16_.capacity(), 16));
        y32_.assign(y16_.begin(), y16_.end());
        std::vector<std::int16_t>().swap(y16_);
    } else {
        y64_.reserve(std::max<std::size_t>(std::max(y16_.capacity(), y32_.capacity()), 16));
        if (storage_ == Storage::Int16)
            y64_.assign(y16_.begin(), y16_.end());
        else
            y64_.assign(y32_.begin(), y32_.end());
        std::vector<std::int16_t>().swap(y16_);
        std::vector<float>().swap(y32_);
    }
    storage_ = storage;
}

bool ChartSeries::add(std::int32_t x, double y, Rgb colour)
{
    // The count limit keeps point indexes within the 32-bit start of a run. An equal x is
    // accepted; only a step back is refused, because the binary searches rely on x never falling.
    if (!std::isfinite(y) || count_ >= std::numeric_limits<std::uint32_t>::max() || (count_ > 0 && x < lastX_))
        return false;
    const Storage needed = StorageFor(y);
    if (needed > storage_)
        widenTo(needed);
    switch (storage_) {
    case Storage::Int16:
        y16_.push_back(static_cast<std::int16_t>(y));
        break;
    case Storage::Float:
        y32_.push_back(static_cast<float>(y));
        break;
    case Storage::Double:
        y64_.push_back(y);
        break;
    }
    const auto index = static_cast<std::uint32_t>(count_);
    // Only a step of exactly one continues a run, so a repeated x starts a new one: x values 5, 6,
    // 7, 7, 8 give the runs {0, 5} and {3, 7}. The sum is taken in 64 bits because lastX_ + 1
    // could overflow 32.
    if (count_ == 0 || static_cast<std::int64_t>(x) != static_cast<std::int64_t>(lastX_) + 1)
        xRuns_.push_back({index, x});
    if (count_ == 0 || colourRuns_.back().colour != colour)
        colourRuns_.push_back({index, colour});
    float lo, hi;
    if (storage_ != Storage::Double) {
        lo = hi = static_cast<float>(y);
    } else {
        // Rounded outward, so a summary never hides a peak, though minMax() may then return
        // slightly more than the values span.
        lo = FloatBelow(y);
        hi = FloatAbove(y);
    }
    // Blocks hold 64 points at level 0, 4096 at level 1 and so on. Point 64 thus opens a second
    // block at level 0 while it still widens the first one at level 1.
    for (unsigned level = 0; level < Levels; ++level) {
        auto& summaries = levels_[level];
        // A new block starts when the index crosses a block boundary of this level.
        if ((count_ & ((std::size_t{1} << (FanBits * (level + 1))) - 1)) == 0) {
            summaries.push_back({lo, hi});
        } else {
            Summary& s = summaries.back();
            s.lo = std::min(s.lo, lo);
            s.hi = std::max(s.hi, hi);
        }
    }
    lastX_ = x;
    ++count_;
    ++revision_->data;
    return true;
}

void ChartSeries::clear()
{
    count_ = 0;
    lastX_ = 0;
    storage_ = Storage::Int16;
    std::vector<std::int16_t>().swap(y16_);
    std::vector<float>().swap(y32_);
    std::vector<double>().swap(y64_);
    std::vector<XRun>().swap(xRuns_);
    std::vector<ColourRun>().swap(colourRuns_);
    for (auto& level : levels_)
        std::vector<Summary>().swap(level);
    ++revision_->data;
}

std::size_t ChartSeries::runEnd(std::size_t run) const
{
    return run + 1 < xRuns_.size() ? xRuns_[run + 1].start : count_;
}

double ChartSeries::runLastX(std::size_t run) const
{
    return static_cast<double>(xRuns_[run].x) + static_cast<double>(runEnd(run) - xRuns_[run].start - 1);
}

std::size_t ChartSeries::xRunOf(std::size_t i) const
{
    auto it =
        std::upper_bound(xRuns_.begin(), xRuns_.end(), i, [](std::size_t v, const XRun& r) { return v < r.start; });
    // upper_bound finds the first run that starts after i, so the run before it holds i. The first
    // run starts at 0, which makes this valid for any i below count_.
    return static_cast<std::size_t>(it - xRuns_.begin()) - 1;
}

std::size_t ChartSeries::colourRunOf(std::size_t i) const
{
    auto it = std::upper_bound(colourRuns_.begin(), colourRuns_.end(), i,
                               [](std::size_t v, const ColourRun& r) { return v < r.start; });
    return static_cast<std::size_t>(it - colourRuns_.begin()) - 1;
}

std::int32_t ChartSeries::x(std::size_t i) const
{
    const XRun& r = xRuns_[xRunOf(i)];
    return static_cast<std::int32_t>(static_cast<std::int64_t>(r.x) + static_cast<std::int64_t>(i - r.start));
}

double ChartSeries::y(std::size_t i) const
{
    switch (storage_) {
    case Storage::Int16:
        return y16_[i];
    case Storage::Float:
        return y32_[i];
    case Storage::Double:
        break;
    }
    return y64_[i];
}

Rgb ChartSeries::pointColour(std::size_t i) const
{
    return colourRuns_[colourRunOf(i)].colour;
}

std::size_t ChartSeries::lowerBound(double value) const
{
    if (count_ == 0 || std::isnan(value))
        return count_;
    // First run whose last x reaches the value; inside a run x goes up by one per point.
    std::size_t lo = 0, hi = xRuns_.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (runLastX(mid) < value)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == xRuns_.size())
        return count_;
    // With the runs {0, 5} and {3, 7}, the value 6.5 stops at the first run and gives ceil(1.5) =
    // 2, so index 2. A value in the gap before a run gives a negative offset and yields the start
    // of that run.
    const double offset = std::ceil(value - xRuns_[lo].x);
    return xRuns_[lo].start + (offset > 0 ? static_cast<std::size_t>(offset) : 0);
}

std::size_t ChartSeries::upperBound(double value) const
{
    if (count_ == 0 || std::isnan(value))
        return count_;
    std::size_t lo = 0, hi = xRuns_.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        // Equality moves on here. With x values 5, 6, 7, 7, 8 a search for 7 passes the first run
        // and ends at 3 + floor(0) + 1 = 4, behind both sevens.
        if (runLastX(mid) <= value)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == xRuns_.size())
        return count_;
    const double offset = std::floor(value - xRuns_[lo].x) + 1;
    return xRuns_[lo].start + (offset > 0 ? static_cast<std::size_t>(offset) : 0);
}

namespace {

// Smallest and largest of n values in their own type. Eight lanes side by side, so the compiler can
// keep them in one vector register; values are finite, so "a < b ? a : b" is the exact minimum.
template <typename T> void ScanValues(const T* v, std::size_t n, double& lowest, double& highest)
{
    constexpr std::size_t Lanes = 8;
    double lo = lowest, hi = highest;
    std::size_t i = 0;
    if (n >= Lanes) {
        std::array<T, Lanes> l{}, h{};
        for (std::size_t k = 0; k < Lanes; ++k)
            l[k] = h[k] = v[k];
        for (i = Lanes; i + Lanes <= n; i += Lanes)
            for (std::size_t k = 0; k < Lanes; ++k) {
                const T x = v[i + k];
                l[k] = x < l[k] ? x : l[k];
                h[k] = x > h[k] ? x : h[k];
            }
        for (std::size_t k = 0; k < Lanes; ++k) {
            lo = std::min(lo, static_cast<double>(l[k]));
            hi = std::max(hi, static_cast<double>(h[k]));
        }
    }
    for (; i < n; ++i) {
        lo = std::min(lo, static_cast<double>(v[i]));
        hi = std::max(hi, static_cast<double>(v[i]));
    }
    lowest = lo;
    highest = hi;
}

} // namespace

void ChartSeries::scanPoints(std::size_t begin, std::size_t end, double& lo, double& hi) const
{
    if (begin >= end)
        return;
    switch (storage_) {
    case Storage::Int16:
        ScanValues(y16_.data() + begin, end - begin, lo, hi);
        break;
    case Storage::Float:
        ScanValues(y32_.data() + begin, end - begin, lo, hi);
        break;
    case Storage::Double:
        ScanValues(y64_.data() + begin, end - begin, lo, hi);
        break;
    }
}

std::optional<ChartRange> ChartSeries::minMax(std::size_t begin, std::size_t end) const
{
    end = std::min(end, count_);
    if (begin >= end)
        return std::nullopt;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    auto roundUp = [](std::size_t v) { return (v + Fan - 1) / Fan * Fan; };
    auto roundDown = [](std::size_t v) { return v / Fan * Fan; };
    if (end - begin <= 2 * Fan) {
        scanPoints(begin, end, lo, hi);
        return ChartRange{lo, hi};
    }
    // Loose points at both ends, whole blocks from the summaries, climbing while the range is long.
    std::size_t a = roundUp(begin), b = roundDown(end);
    // Only blocks that lie wholly inside the range come from summaries. For [100, 20000) the
    // points 100 to 127 and 19968 to 19999 are read singly, which leaves the level 0 blocks 2 to
    // 311.
    scanPoints(begin, a, lo, hi);
    scanPoints(b, end, lo, hi);
    a /= Fan;
    b /= Fan;
    auto scanSummaries = [&](const std::vector<Summary>& s, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            lo = std::min(lo, static_cast<double>(s[i].lo));
            hi = std::max(hi, static_cast<double>(s[i].hi));
        }
    };
    for (unsigned level = 0;; ++level) {
        const auto& s = levels_[level];
        // More than 128 blocks always contain a whole group of 64, so rounding inward cannot make
        // a1 pass b1. In the same example blocks 2 to 63 and 256 to 311 are read at level 0, then
        // blocks 1 to 3 at level 1. The top level is scanned whatever its length.
        if (level + 1 == Levels || b - a <= 2 * Fan) {
            scanSummaries(s, a, b);
            break;
        }
        const std::size_t a1 = roundUp(a), b1 = roundDown(b);
        scanSummaries(s, a, a1);
        scanSummaries(s, b1, b);
        a = a1 / Fan;
        b = b1 / Fan;
    }
    return ChartRange{lo, hi};
}

std::optional<ChartRange> ChartSeries::minMaxInWindow(double minimum, double maximum) const
{
    return minMax(lowerBound(minimum), upperBound(maximum));
}

void ChartSeries::emitRange(std::size_t begin, std::size_t end, std::vector<ChartBucket>& out) const
{
    std::size_t run = colourRunOf(begin);
    for (std::size_t p = begin; p < end; ++run) {
        const std::size_t runStop = run + 1 < colourRuns_.size() ? colourRuns_[run + 1].start : count_;
        const std::size_t q = std::min(end, runStop);
        ChartBucket b;
        b.xFirst = x(p);
        b.xLast = x(q - 1);
        b.first = y(p);
        b.last = y(q - 1);
        if (q - p == 1) {
            b.min = b.max = b.first;
        } else {
            const ChartRange r = *minMax(p, q);
            b.min = r.min;
            b.max = r.max;
        }
        b.colour = colourRuns_[run].colour;
        b.count = static_cast<std::uint32_t>(q - p);
        out.push_back(b);
        p = q;
    }
}

void ChartSeries::reduce(double minimum, double maximum, int columns, std::vector<ChartBucket>& out,
                         ColumnEnds ends) const
{
    out.clear();
    if (count_ == 0 || columns <= 0 || !std::isfinite(minimum) || !std::isfinite(maximum) || !(maximum > minimum))
        return;
    const std::size_t i0 = lowerBound(minimum);
    const std::size_t i1 = upperBound(maximum);
    if (i0 > 0)
        emitRange(i0 - 1, i0, out);
    const auto cols = static_cast<std::size_t>(columns);
    if (i1 - i0 <= 2 * cols) {
        for (std::size_t i = i0; i < i1; ++i)
            emitRange(i, i + 1, out);
    } else {
        const double step = (maximum - minimum) / static_cast<double>(columns);
        // With many blocks per column, a column may end at the nearest block boundary: its extent then
        // comes from the summaries alone. The points that change column lie within a quarter column of
        // the exact boundary (else that is kept).
        const bool blockAligned = ends == ColumnEnds::NearestBlock && i1 - i0 >= 4 * Fan * cols;
        std::size_t s = i0;
        for (std::size_t c = 0; c < cols && s < i1; ++c) {
            const double boundary = minimum + step * static_cast<double>(c + 1);
            std::size_t e = c + 1 == cols ? i1 : lowerBound(boundary);
            if (blockAligned && c + 1 < cols) {
                const std::size_t aligned = (e + Fan / 2) / Fan * Fan;
                if (aligned > s && aligned < i1 && x(aligned - 1) >= boundary - step / 4 &&
                    x(aligned) <= boundary + step / 4)
                    e = aligned;
            }
            e = std::clamp(e, s, i1);
            if (e > s)
                emitRange(s, e, out);
            s = e;
        }
    }
    if (i1 < count_)
        emitRange(i1, i1 + 1, out);
}

std::size_t ChartSeries::storedBytes() const
{
    std::size_t bytes = Capacity(y16_) + Capacity(y32_) + Capacity(y64_) + Capacity(xRuns_) + Capacity(colourRuns_);
    for (const auto& level : levels_)
        bytes += Capacity(level);
    return bytes;
}

} // namespace rq
