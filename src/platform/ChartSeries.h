// One line series of the chart: its look and its points, kept compactly for long recordings.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ChartRevision.h"
#include "platform/Colours.h"

namespace rq {

enum class ChartVerticalAxis { Right, Left };

// Points of one stretch of a series, reduced for painting: they lie in one pixel column and share
// one colour. A single point has count 1 and first = last = min = max.
struct ChartBucket {
    std::int32_t xFirst;
    std::int32_t xLast;
    double first;
    double last;
    double min;
    double max;
    Rgb colour;
    std::uint32_t count;
};

struct ChartRange {
    double min;
    double max;
};

class ChartSeries {
public:
    // How the y values are held: 16-bit while every value is a 16-bit integer, else wider.
    enum class Storage { Int16, Float, Double };

    explicit ChartSeries(ChartRevision* revision) : revision_(revision) {}
    ChartSeries(const ChartSeries&) = delete;
    ChartSeries& operator=(const ChartSeries&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(std::string title); // Windows-1252
    Rgb colour() const { return colour_; }
    void setColour(Rgb colour);
    bool active() const { return active_; }
    void setActive(bool on);
    bool showInLegend() const { return showInLegend_; }
    void setShowInLegend(bool on);
    ChartVerticalAxis verticalAxis() const { return axis_; }
    void setVerticalAxis(ChartVerticalAxis axis);
    bool stairs() const { return stairs_; }
    void setStairs(bool on);
    bool invertedStairs() const { return invertedStairs_; }
    void setInvertedStairs(bool on);

    // Adds a point with its own colour. Points are kept in x order: a point left of the last one,
    // a value that is not a finite number, or a point beyond 2^32 - 1 points is refused (false).
    bool add(std::int32_t x, double y, Rgb colour);
    void clear();
    std::size_t count() const { return count_; }
    std::int32_t x(std::size_t i) const;
    double y(std::size_t i) const;
    Rgb pointColour(std::size_t i) const;
    Storage storage() const { return storage_; }

    // Index of the first point with x >= value (lowerBound) or x > value (upperBound); count() if none.
    std::size_t lowerBound(double value) const;
    std::size_t upperBound(double value) const;
    // Smallest and largest y of the points [begin, end); nothing for an empty range.
    std::optional<ChartRange> minMax(std::size_t begin, std::size_t end) const;
    // ... of the points with minimum <= x <= maximum.
    std::optional<ChartRange> minMaxInWindow(double minimum, double maximum) const;

    // The points of the x window [minimum, maximum], plus the nearest point on each side of it (the
    // lines into and out of the window), as buckets in x order. A window with more than two points
    // per column is reduced to at most one bucket per column and colour run, so the work depends on
    // the number of columns, not on the number of points. With NearestBlock and hundreds of points
    // per column, a column ends at the nearest block of the summaries when that lies within a quarter
    // column of its exact end, so the points at its ends need not be read.
    enum class ColumnEnds { Exact, NearestBlock };
    void reduce(double minimum, double maximum, int columns, std::vector<ChartBucket>& out,
                ColumnEnds ends = ColumnEnds::Exact) const;

    // Bytes held for the points, from the containers' capacities.
    std::size_t storedBytes() const;

private:
    // Min/max summaries of 64, 64^2, ... points, so a range of any length is summed up in a few steps.
    static constexpr unsigned FanBits = 6;
    static constexpr std::size_t Fan = std::size_t{1} << FanBits;
    static constexpr unsigned Levels = 5;
    struct Summary {
        float lo;
        float hi;
    };
    // A run of points whose x values go up by one from x.
    struct XRun {
        std::uint32_t start;
        std::int32_t x;
    };
    // A run of points of one colour.
    struct ColourRun {
        std::uint32_t start;
        Rgb colour;
    };

    void touchSeries();
    void widenTo(Storage storage);
    std::size_t xRunOf(std::size_t i) const;
    std::size_t colourRunOf(std::size_t i) const;
    double runLastX(std::size_t run) const;
    std::size_t runEnd(std::size_t run) const;
    void scanPoints(std::size_t begin, std::size_t end, double& lo, double& hi) const;
    void emitRange(std::size_t begin, std::size_t end, std::vector<ChartBucket>& out) const;

    ChartRevision* revision_;
    std::string title_;
    Rgb colour_ = 0;
    bool active_ = true;
    bool showInLegend_ = true;
    ChartVerticalAxis axis_ = ChartVerticalAxis::Right;
    bool stairs_ = false;
    bool invertedStairs_ = false;

    std::size_t count_ = 0;
    std::int32_t lastX_ = 0;
    Storage storage_ = Storage::Int16;
    std::vector<std::int16_t> y16_;
    std::vector<float> y32_;
    std::vector<double> y64_;
    std::vector<XRun> xRuns_;
    std::vector<ColourRun> colourRuns_;
    std::array<std::vector<Summary>, Levels> levels_;
};

} // namespace rq
