// One axis of the chart: manual or automatic limits, visibility, label step and span.
#pragma once
#include <vector>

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

// The label values of an axis from min to max: the multiples of step, each computed from its index
// ((first + i) * step) so that no rounding noise adds up from label to label; at most MaxAxisLabels,
// none when step is not positive.
inline constexpr int MaxAxisLabels = 2000;
std::vector<double> AxisLabelValues(double min, double max, double step);

// How the labels of one axis are written. Fixed form: `decimals` digits after the separator, as many as
// the step needs. Exponent form, when the fixed one would need more than MaxFixedDecimals decimals or
// more than MaxFixedDigits digits: each label as a mantissa and a power of ten (see ExponentLabel), so
// that the label column keeps a bounded width whatever the values.
inline constexpr int MaxFixedDecimals = 6;
inline constexpr int MaxFixedDigits = 10;
struct AxisLabelForm {
    bool exponent = false;
    int decimals = 0;
};
AxisLabelForm ChooseAxisLabelForm(const std::vector<double>& values, double step);

// A label in the exponent form: value = mantissa * 10^exponent with 1 <= |mantissa| < 10 (0 for 0),
// rounded to the digits that tell labels step apart (at most MaxExponentDecimals decimals), trailing
// zeros dropped.
inline constexpr int MaxExponentDecimals = 6;
struct ExponentLabel {
    double mantissa = 0;
    int exponent = 0;
    int decimals = 0;
};
ExponentLabel ScaleAxisLabel(double value, double step);

} // namespace rq
