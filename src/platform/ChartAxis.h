// One axis of the chart: manual or automatic limits, visibility, label step and span.
#pragma once
#include "platform/ChartRevision.h"

namespace rq {

class ChartAxis {
public:
    explicit ChartAxis(ChartRevision* revision) : revision_(revision) {}

    bool automatic() const { return automatic_; }
    void setAutomatic(bool on);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    // Limits are refused (false, nothing changes) when they would put the minimum above the maximum,
    // as the chart component raises an error then.
    bool setMinimum(double value);
    bool setMaximum(double value);
    bool setMinMax(double minimum, double maximum);

    bool visible() const { return visible_; }
    void setVisible(bool on);
    // Smallest distance between two labels; 0 lets the axis choose.
    double increment() const { return increment_; }
    void setIncrement(double step);
    // Part of the plot height (vertical axes) or width that the axis spans, in percent.
    double startPercent() const { return startPercent_; }
    double endPercent() const { return endPercent_; }
    void setSpan(double startPercent, double endPercent);

private:
    void touch() { ++revision_->data; }
    ChartRevision* revision_;
    bool automatic_ = false;
    bool visible_ = true;
    double minimum_ = 0;
    double maximum_ = 0;
    double increment_ = 0;
    double startPercent_ = 0;
    double endPercent_ = 100;
};

} // namespace rq
