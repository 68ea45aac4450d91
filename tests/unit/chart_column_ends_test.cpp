// The reduction of a long series whose columns may end at the nearest summary block: every point in
// exactly one bucket, each bucket's extent exact, and no bucket reaching far out of its column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/ChartSeries.h"

namespace rq {
namespace {

struct Points {
    std::vector<std::int32_t> x;
    std::vector<double> y;
};

// Mostly consecutive x with repeated values and gaps of up to a thousand, in one colour; kind 0
// keeps 16-bit values, 1 widens to floats, 2 to doubles.
Points Fill(ChartSeries& s, std::mt19937& rng, std::size_t n, int kind)
{
    Points p;
    std::int32_t x = 0;
    std::uniform_int_distribution<int> pct(0, 999);
    for (std::size_t i = 0; i < n; ++i) {
        const int r = pct(rng);
        x += r < 2 ? 1 + pct(rng) : r < 20 ? 0 : 1;
        double y = std::uniform_int_distribution<int>(-32768, 32767)(rng);
        if (kind == 1)
            y = static_cast<float>(y / 7.0);
        if (kind == 2)
            y = y / 3.0 + 1e-9;
        EXPECT_TRUE(s.add(x, y, 0x336699));
        p.x.push_back(x);
        p.y.push_back(y);
    }
    return p;
}

TEST(ChartColumnEnds, NearestBlockEndsKeepEveryPointAndEveryExtreme)
{
    std::mt19937 rng(11);
    for (int kind = 0; kind < 3; ++kind) {
        ChartRevision revision;
        ChartSeries s(&revision);
        const Points p = Fill(s, rng, 400000, kind);
        std::vector<ChartBucket> got;
        for (int trial = 0; trial < 40; ++trial) {
            const int columns = std::uniform_int_distribution<int>(20, 1000)(rng);
            const double a = std::uniform_int_distribution<int>(-100, p.x.back() / 4)(rng);
            const double b = std::uniform_int_distribution<int>(p.x.back() * 3 / 4, p.x.back() + 100)(rng);
            s.reduce(a, b, columns, got, ChartSeries::ColumnEnds::NearestBlock);
            const std::size_t i0 = s.lowerBound(a), i1 = s.upperBound(b);
            // The buckets cover the window's points and their two neighbours, one after the other.
            std::size_t next = i0 > 0 ? i0 - 1 : 0;
            const double step = (b - a) / columns;
            for (const ChartBucket& k : got) {
                const std::size_t begin = next, end = next + k.count;
                ASSERT_LE(end, p.x.size()) << "kind " << kind << " trial " << trial;
                EXPECT_EQ(k.xFirst, p.x[begin]);
                EXPECT_EQ(k.xLast, p.x[end - 1]);
                EXPECT_EQ(k.first, p.y[begin]);
                EXPECT_EQ(k.last, p.y[end - 1]);
                const auto [lo, hi] = std::minmax_element(p.y.begin() + static_cast<std::ptrdiff_t>(begin),
                                                          p.y.begin() + static_cast<std::ptrdiff_t>(end));
                // Summaries of double values are float bounds around them.
                const double slack = kind == 2 ? std::fabs(*lo) * 1e-7 + std::fabs(*hi) * 1e-7 : 0;
                EXPECT_LE(k.min, *lo);
                EXPECT_GE(k.min, *lo - slack);
                EXPECT_GE(k.max, *hi);
                EXPECT_LE(k.max, *hi + slack);
                // Inside the window a bucket stays within its column and a quarter column either side.
                if (begin >= i0 && end <= i1) {
                    const double c = std::clamp(std::floor((k.xFirst - a + step / 4) / step), 0.0, columns - 1.0);
                    EXPECT_LE(k.xLast, a + step * (c + 1) + step / 4)
                        << "kind " << kind << " trial " << trial << " bucket at " << k.xFirst;
                }
                next = end;
            }
            EXPECT_EQ(next, std::min(i1 + 1, p.x.size())) << "kind " << kind << " trial " << trial;
        }
    }
}

} // namespace
} // namespace rq
