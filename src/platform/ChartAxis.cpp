#include "platform/ChartAxis.h"

#include <algorithm>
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

std::vector<double> AxisLabelValues(double min, double max, double step)
{
    std::vector<double> values;
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(min) || !std::isfinite(max))
        return values;
    const double first = std::ceil(min / step - 1e-9);
    for (int i = 0; i < MaxAxisLabels; ++i) {
        const double index = first + i;
        const double v = index * step;
        // Beyond 2^53 the next index may be the same number: no label twice.
        if (v > max + step * 1e-9 || (!values.empty() && v <= values.back()))
            break;
        values.push_back(v == 0 ? 0.0 : v); // no "-0"
    }
    return values;
}

namespace {

int StepDecimals(double step)
{
    return step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

} // namespace

AxisLabelForm ChooseAxisLabelForm(const std::vector<double>& values, double step)
{
    AxisLabelForm form;
    if (!(step > 0) || !std::isfinite(step))
        return form;
    double largest = 0;
    for (double v : values)
        largest = std::max(largest, std::fabs(v));
    const int decimals = StepDecimals(step);
    const int wholeDigits = largest < 1 ? 1 : static_cast<int>(std::floor(std::log10(largest))) + 1;
    form.exponent = decimals > MaxFixedDecimals || wholeDigits + decimals > MaxFixedDigits;
    form.decimals = form.exponent ? 0 : decimals;
    return form;
}

ExponentLabel ScaleAxisLabel(double value, double step)
{
    ExponentLabel label;
    if (value == 0 || !std::isfinite(value))
        return label;
    int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int stepExponent = step > 0 && std::isfinite(step) ? static_cast<int>(std::floor(std::log10(step) + 1e-9))
                                                             : exponent - MaxExponentDecimals;
    const int decimals = std::clamp(exponent - stepExponent, 0, MaxExponentDecimals);
    auto rounded = [](double m, int d) {
        const double scale = std::pow(10.0, d);
        return std::round(m * scale) / scale;
    };
    // In two factors, so that no power of ten overflows or vanishes near the ends of the double range.
    auto mantissaAt = [&](int e) {
        return rounded(value / std::pow(10.0, e / 2) / std::pow(10.0, e - e / 2), decimals);
    };
    double mantissa = mantissaAt(exponent);
    if (std::fabs(mantissa) >= 10) // 9.99... rounded up to 10
        mantissa = mantissaAt(++exponent);
    else if (std::fabs(mantissa) < 1) // log10 a hair below the power of ten
        mantissa = mantissaAt(--exponent);
    int shown = decimals;
    while (shown > 0 && rounded(mantissa, shown - 1) == mantissa)
        --shown;
    label.mantissa = mantissa;
    label.exponent = exponent;
    label.decimals = shown;
    return label;
}

} // namespace rq
