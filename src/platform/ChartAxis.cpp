/*
 * Setters of one chart axis; each accepted call raises the shared data counter, even when the
 * value is unchanged.
 */
#include "platform/ChartAxis.h"

#include <cmath>

namespace rq {

void ChartAxis::setAutomatic(bool on)
{
    automatic_ = on;
    touch();
}

bool ChartAxis::setMinimum(double value)
{
    return setMinMax(value, maximum_);
}

bool ChartAxis::setMaximum(double value)
{
    return setMinMax(minimum_, value);
}

bool ChartAxis::setMinMax(double minimum, double maximum)
{
    // NaN needs its own test because it would pass the comparison. Equal limits are accepted.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum > maximum)
        return false;
    minimum_ = minimum;
    maximum_ = maximum;
    touch();
    return true;
}

void ChartAxis::setVisible(bool on)
{
    visible_ = on;
    touch();
}

void ChartAxis::setIncrement(double step)
{
    // A negative or NaN step also becomes 0.
    increment_ = step > 0 ? step : 0;
    touch();
}

void ChartAxis::setSpan(double startPercent, double endPercent)
{
    startPercent_ = startPercent;
    endPercent_ = endPercent;
    touch();
}

} // namespace rq
