#include "platform/widgets/ScopeChart.h"

#include <QFontMetrics>
#include <QLine>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/Cp1252.h"

namespace rq {

namespace {

constexpr QRgb LabelSilver = 0xFFC0C0C0;
constexpr QRgb AxisGrey = 0xFF808080;
constexpr int TickLength = 4;
// Pixel coordinates are kept near the plot so far-away neighbour points cannot upset the rasteriser.
constexpr double CoordinateLimit = 100000;

QColor ToColor(Rgb c)
{
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | c));
}

QFont ChartFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    return f;
}

// Smallest step of 1, 2 or 5 times a power of ten that is at least increment and keeps labels
// minSpacing pixels apart; 0 when the axis has no extent.
double NiceStep(double range, double pixels, double minSpacing, double increment)
{
    // Written as negated comparisons so that NaN is rejected along with zero and negative values.
    if (!(range > 0) || !(pixels > 1) || !std::isfinite(range))
        return 0;
    // A range of 100 over 400 pixels with labels 18 apart wants 4.5 per step; the magnitude is
    // then 1, and 5 is the first candidate that is large enough.
    const double wanted = std::max(range * minSpacing / pixels, increment);
    if (!(wanted > 0) || !std::isfinite(wanted))
        return 0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(wanted)));
    // The small tolerance keeps a wanted step of 5 that came out a rounding error too high from
    // jumping to 10.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * magnitude >= wanted * (1 - 1e-9))
            return m * magnitude;
    return 10 * magnitude;
}

using AxisLabels = std::vector<ChartLabel>;

QString LabelText(const QLocale& locale, double v, const AxisLabelForm& form, double step)
{
    if (!form.exponent)
        return locale.toString(v, 'f', form.decimals);
    const ExponentLabel e = ScaleAxisLabel(v, step);
    if (e.mantissa == 0)
        return locale.toString(0.0, 'f', 0);
    return locale.toString(e.mantissa, 'f', e.decimals) + QLatin1Char('E') + locale.toString(e.exponent);
}

// The texts of one axis's label values, all in the form that the values and the step call for.
AxisLabels MakeLabels(const std::vector<double>& values, double step)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const AxisLabelForm form = ChooseAxisLabelForm(values, step);
    AxisLabels labels;
    labels.reserve(values.size());
    for (double v : values)
        labels.push_back({v, LabelText(locale, v, form, step)});
    return labels;
}

int LabelsWidth(const QFontMetrics& fm, const AxisLabels& labels)
{
    int width = 0;
    for (const auto& label : labels)
        width = std::max(width, fm.horizontalAdvance(label.text));
    return width;
}

QString Title(const ChartSeries& s)
{
    return QString::fromStdString(Utf8FromCp1252(s.title()));
}

double ClampCoordinate(double v)
{
    return std::clamp(v, -CoordinateLimit, CoordinateLimit);
}

// Cuts towards zero: 12.9 becomes "12", -3.7 becomes "-3" and -0.4 becomes "0".
QString TruncatedText(double v)
{
    double t = std::trunc(v);
    if (t == 0)
        t = 0; // no "-0"
    // Below this bound the value fits a qint64; larger ones, infinities and NaN are formatted as
    // doubles.
    if (std::fabs(t) < 9e18)
        return QString::number(static_cast<qint64>(t));
    return QString::number(t, 'f', 0);
}

} // namespace

// min lies at pixelFrom and max at pixelTo. Vertical axes have pixelFrom at the lower end, so no
// caller has to flip y: with 0..100 from pixel 300 to 100, the value 25 lands on 250. An empty
// range maps everything to pixelFrom.
double ScopeChart::AxisScale::toPixel(double v) const
{
    if (!(max > min))
        return pixelFrom;
    return ClampCoordinate(pixelFrom + (v - min) * (pixelTo - pixelFrom) / (max - min));
}

// The inverse of toPixel(), except for values whose pixel was clamped there.
double ScopeChart::AxisScale::fromPixel(double p) const
{
    if (pixelTo == pixelFrom)
        return min;
    return min + (p - pixelFrom) * (max - min) / (pixelTo - pixelFrom);
}

ScopeChart::ScopeChart(QWidget* parent) : QWidget(parent)
{
    // Qt does not erase the background, so paintChart() must go on filling the whole rectangle
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only with a button held and the cursor readout would
    // stand still.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFont(ChartFont());
    repaintTimer_.setInterval(RepaintIntervalMs);
    connect(&repaintTimer_, &QTimer::timeout, this, &ScopeChart::onTick);
}

// A null model is allowed and paints plain black. The pointer is read again on ticks, paints and
// mouse moves, so the model has to stay alive while it is set.
void ScopeChart::setModel(ChartModel* model)
{
    model_ = model;
    markDirty();
}

void ScopeChart::markDirty()
{
    dirty_ = true;
}

void ScopeChart::onTick()
{
    // paintedRevision_ changes only in paintChart(), so ticks go on requesting an update until the
    // paint has happened; Qt merges the repeated requests.
    if (dirty_ || (model_ && model_->revision() != paintedRevision_)) {
        dirty_ = false;
        update();
    }
}

void ScopeChart::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    repaintTimer_.start();
}

void ScopeChart::hideEvent(QHideEvent* event)
{
    // Changes made while hidden are not lost: dirty_ and the differing revision remain for the
    // first tick after the next show.
    repaintTimer_.stop();
    QWidget::hideEvent(event);
}

ScopeChart::Layout ScopeChart::computeLayout(const QRect& rect) const
{
    Layout L;
    const QFontMetrics fm(ChartFont());
    const int w = rect.width();
    const int h = rect.height();
    const int marginLeft = w * 3 / 100;
    const int marginRight = w * 3 / 100;
    const int marginTop = h * 2 / 100;
    const ChartModel& m = *model_;

    // Legend at the right, in inverted order: the series shown in the legend that are active (a hidden
    // series is left out rather than listed without its line).
    for (std::size_t i = m.seriesCount(); i-- > 0;)
        if (m.series(i).showInLegend() && m.series(i).active())
            L.legendSeries.push_back(i);
    L.legendRowHeight = fm.height() + 2;
    int legendWidth = 0;
    if (!L.legendSeries.empty()) {
        int text = 0;
        for (std::size_t i : L.legendSeries)
            text = std::max(text, fm.horizontalAdvance(Title(m.series(i))));
        text = std::min(text, w * 3 / 10);
        // One pixel more than the rounded advance, so that a title of fractional width is not elided.
        legendWidth = 4 + LegendColourWidth + 4 + text + 1 + 4;
        const int top = rect.top() + h * 5 / 100;
        const int height = static_cast<int>(L.legendSeries.size()) * L.legendRowHeight + 4;
        L.legend = QRect(rect.right() - marginRight - legendWidth + 1, top, legendWidth, height);
    }

    const int plotTop = rect.top() + marginTop;
    const int plotBottom = std::max(plotTop + 1, rect.bottom() - (TickLength + fm.height() + 2));
    const double plotHeight = plotBottom - plotTop;

    // Right axis: all channel series. Automatic limits come from the points inside the x window, so the
    // live trace fills the height however large an old spike was; summaries make this independent of length.
    const ChartAxis& bottomAxis = m.bottomAxis();
    const double xMin = bottomAxis.minimum();
    const double xMax = bottomAxis.maximum();
    const ChartAxis& rightAxis = m.rightAxis();
    double lo = rightAxis.minimum();
    double hi = rightAxis.maximum();
    if (rightAxis.automatic()) {
        bool any = false;
        for (std::size_t i = 0; i < m.seriesCount(); ++i) {
            const ChartSeries& s = m.series(i);
            if (!s.active() || s.verticalAxis() != ChartVerticalAxis::Right)
                continue;
            if (const auto r = s.minMaxInWindow(xMin, xMax)) {
                lo = any ? std::min(lo, r->min) : r->min;
                hi = any ? std::max(hi, r->max) : r->max;
                any = true;
            }
        }
        if (!any)
            lo = hi = 0;
    }
    // A flat or empty range is opened by one unit each way so it still maps to pixels (by a millionth of
    // the value where one unit would vanish in its rounding).
    if (!(hi > lo)) {
        const double open = std::max(1.0, std::fabs(hi) * 1e-6);
        lo -= open;
        hi += open;
    }
    L.right.min = lo;
    L.right.max = hi;
    L.right.pixelTo = plotTop + plotHeight * rightAxis.startPercent() / 100.0;
    L.right.pixelFrom = plotTop + plotHeight * rightAxis.endPercent() / 100.0;
    L.rightStep =
        NiceStep(hi - lo, std::fabs(L.right.pixelFrom - L.right.pixelTo), fm.height() + 4, rightAxis.increment());
    L.rightLabels = MakeLabels(AxisLabelValues(lo, hi, L.rightStep), L.rightStep);
    const int rightLabels = LabelsWidth(fm, L.rightLabels);

    const ChartAxis& leftAxis = m.leftAxis();
    L.leftShown = leftAxis.visible();
    L.left.min = leftAxis.minimum();
    L.left.max = leftAxis.maximum() > leftAxis.minimum() ? leftAxis.maximum() : leftAxis.minimum() + 1;
    L.left.pixelTo = plotTop + plotHeight * leftAxis.startPercent() / 100.0;
    L.left.pixelFrom = plotTop + plotHeight * leftAxis.endPercent() / 100.0;
    L.leftStep = NiceStep(L.left.max - L.left.min, std::fabs(L.left.pixelFrom - L.left.pixelTo), fm.height() + 4,
                          leftAxis.increment());
    if (L.leftShown)
        L.leftLabels = MakeLabels(AxisLabelValues(L.left.min, L.left.max, L.leftStep), L.leftStep);
    const int leftLabels = LabelsWidth(fm, L.leftLabels);

    const int plotLeft = rect.left() + marginLeft + (L.leftShown ? leftLabels + TickLength + 4 : 0);
    const int rightEdge = L.legendSeries.empty() ? rect.right() - marginRight : L.legend.left() - 8;
    const int plotRight = std::max(plotLeft + 1, rightEdge - (rightLabels + TickLength + 4));
    L.plot = QRect(QPoint(plotLeft, plotTop), QPoint(plotRight, plotBottom));

    L.bottom.min = xMin;
    L.bottom.max = xMax;
    L.bottom.pixelFrom = plotLeft;
    L.bottom.pixelTo = plotRight;
    // The widest labels are the window's ends, written as whole numbers.
    const int bottomLabel = LabelsWidth(fm, MakeLabels({xMin, xMax}, 1));
    L.bottomStep = NiceStep(xMax - xMin, plotRight - plotLeft, bottomLabel + 12, std::max(1.0, bottomAxis.increment()));
    L.bottomLabels = MakeLabels(AxisLabelValues(xMin, xMax, L.bottomStep), L.bottomStep);
    return L;
}

QRect ScopeChart::plotRect() const
{
    if (!model_)
        return rect();
    return computeLayout(rect()).plot;
}

void ScopeChart::paintSeries(QPainter& p, const Layout& L) const
{
    const ChartModel& m = *model_;
    const int columns = L.plot.width();
    std::vector<QLine> lines;
    std::vector<QPolygon> paths;
    QPolygon path;
    auto px = [](double v) { return static_cast<int>(std::lround(v)); };
    for (std::size_t i = 0; i < m.seriesCount(); ++i) {
        const ChartSeries& s = m.series(i);
        if (!s.active() || s.count() == 0)
            continue;
        const AxisScale& vertical = s.verticalAxis() == ChartVerticalAxis::Left ? L.left : L.right;
        // One bucket per pixel column: column k takes the x values that round to it.
        const double halfColumn = (L.bottom.max - L.bottom.min) / (2.0 * std::max(1, columns - 1));
        s.reduce(L.bottom.min - halfColumn, L.bottom.max + halfColumn, columns, buckets_,
                 ChartSeries::ColumnEnds::NearestBlock);
        if (buckets_.empty())
            continue;
        // Each bucket is entered by the line from the point before (a step for stairs) in the bucket's
        // colour. The points that share a pixel column draw the column's extent as one vertical line:
        // the lines between them lie inside it, so each column is inked once however many points it holds.
        // Lines that continue each other are drawn as one polyline, the others one by one.
        lines.clear();
        paths.clear();
        path.clear();
        Rgb colour = buckets_.front().colour;
        auto endPath = [&] {
            if (path.size() == 2)
                lines.emplace_back(path[0], path[1]);
            else if (path.size() > 2)
                paths.push_back(path);
            path.clear();
        };
        auto lineTo = [&](QPoint from, QPoint to) {
            if (path.isEmpty() || path.back() != from) {
                endPath();
                path << from;
            }
            path << to;
        };
        auto flush = [&] {
            endPath();
            QPen pen(ToColor(colour));
            pen.setWidth(0);
            p.setPen(pen);
            for (const QPolygon& polyline : paths)
                p.drawPolyline(polyline);
            if (!lines.empty())
                p.drawLines(lines.data(), static_cast<int>(lines.size()));
            lines.clear();
            paths.clear();
        };
        std::optional<QPoint> previous;
        for (const ChartBucket& b : buckets_) {
            if (b.colour != colour) {
                flush();
                colour = b.colour;
            }
            // The points of a bucket lie within about one pixel column: they are drawn in the column
            // of their middle.
            const int column = px(L.bottom.toPixel((static_cast<double>(b.xFirst) + b.xLast) / 2));
            const QPoint point(column, px(vertical.toPixel(b.first)));
            if (!previous) {
                // The first point: a line starts here.
            } else if (s.stairs()) {
                const QPoint corner =
                    s.invertedStairs() ? QPoint(previous->x(), point.y()) : QPoint(point.x(), previous->y());
                lineTo(*previous, corner);
                lineTo(corner, point);
            } else {
                lineTo(*previous, point);
            }
            previous = point;
            if (b.count > 1) {
                lines.emplace_back(column, px(vertical.toPixel(b.min)), column, px(vertical.toPixel(b.max)));
                previous = QPoint(column, px(vertical.toPixel(b.last)));
            }
        }
        flush();
    }
}

void ScopeChart::paintChart(QPainter& p, const QRect& rect) const
{
    p.save();
    p.fillRect(rect, Qt::black);
    if (!model_) {
        p.restore();
        return;
    }
    const Layout L = computeLayout(rect);
    const QFont font = ChartFont();
    p.setFont(font);
    const QFontMetrics fm(font);
    p.setRenderHint(QPainter::Antialiasing, false);

    // Grid at the labels of the bottom and right axes.
    QPen grid(QColor::fromRgb(AxisGrey));
    grid.setStyle(Qt::DotLine);
    grid.setWidth(0);
    p.setPen(grid);
    for (const auto& label : L.bottomLabels) {
        const double x = L.bottom.toPixel(label.value);
        p.drawLine(QPointF(x, L.plot.top()), QPointF(x, L.plot.bottom()));
    }
    for (const auto& label : L.rightLabels) {
        const double y = L.right.toPixel(label.value);
        p.drawLine(QPointF(L.plot.left(), y), QPointF(L.plot.right(), y));
    }

    p.save();
    p.setClipRect(L.plot);
    paintSeries(p, L);
    p.restore();

    // Right axis: grey line, ticks and labels.
    p.setPen(QColor::fromRgb(AxisGrey));
    p.drawLine(L.plot.topRight(), L.plot.bottomRight());
    for (const auto& label : L.rightLabels) {
        const double y = L.right.toPixel(label.value);
        p.drawLine(QPointF(L.plot.right(), y), QPointF(L.plot.right() + TickLength, y));
        p.drawText(QPointF(L.plot.right() + TickLength + 3, y + fm.ascent() / 2.0 - 1), label.text);
    }

    // Bottom axis: silver labels.
    p.setPen(QColor::fromRgb(LabelSilver));
    for (const auto& label : L.bottomLabels) {
        const double x = L.bottom.toPixel(label.value);
        const QString& text = label.text;
        p.drawLine(QPointF(x, L.plot.bottom() + 1), QPointF(x, L.plot.bottom() + TickLength));
        p.drawText(QPointF(x - fm.horizontalAdvance(text) / 2.0, L.plot.bottom() + TickLength + 1 + fm.ascent()), text);
    }

    if (L.leftShown) {
        p.drawLine(L.plot.topLeft(), L.plot.bottomLeft());
        for (const auto& label : L.leftLabels) {
            const double y = L.left.toPixel(label.value);
            const QString& text = label.text;
            p.drawLine(QPointF(L.plot.left() - TickLength, y), QPointF(L.plot.left(), y));
            p.drawText(QPointF(L.plot.left() - TickLength - 3 - fm.horizontalAdvance(text), y + fm.ascent() / 2.0 - 1),
                       text);
        }
    }

    // Legend: black, no frame, a colour mark 15 wide and the title in silver.
    if (!L.legendSeries.empty()) {
        p.save();
        p.setClipRect(L.legend.intersected(rect));
        int y = L.legend.top() + 2;
        const int textLeft = L.legend.left() + 4 + LegendColourWidth + 4;
        const int textWidth = L.legend.right() - textLeft - 3;
        for (std::size_t i : L.legendSeries) {
            const ChartSeries& s = model_->series(i);
            const int markHeight = std::max(3, fm.height() - 6);
            p.fillRect(
                QRect(L.legend.left() + 4, y + (L.legendRowHeight - markHeight) / 2, LegendColourWidth, markHeight),
                ToColor(s.colour()));
            p.setPen(QColor::fromRgb(LabelSilver));
            p.drawText(QPoint(textLeft, y + 1 + fm.ascent()), fm.elidedText(Title(s), Qt::ElideRight, textWidth));
            y += L.legendRowHeight;
            if (y > rect.bottom())
                break;
        }
        p.restore();
    }
    p.restore();
    paintedRevision_ = model_->revision();
}

void ScopeChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintChart(p, rect());
}

// Returns false outside the plot or without series and then leaves x and y untouched. The y value
// is read on the vertical axis of the first series, whatever other series lie under the cursor.
bool ScopeChart::valuesAt(const QPoint& pixel, double& x, double& y) const
{
    if (!model_ || model_->seriesCount() == 0)
        return false;
    const Layout L = computeLayout(rect());
    if (!L.plot.contains(pixel))
        return false;
    x = L.bottom.fromPixel(pixel.x());
    const AxisScale& vertical = model_->series(0).verticalAxis() == ChartVerticalAxis::Left ? L.left : L.right;
    y = vertical.fromPixel(pixel.y());
    return true;
}

QStringList ScopeChart::axisLabelTexts(double min, double max, double step)
{
    QStringList texts;
    for (const ChartLabel& label : MakeLabels(AxisLabelValues(min, max, step), step))
        texts.push_back(label.text);
    return texts;
}

QString ScopeChart::cursorCaption(double x, double y)
{
    return QStringLiteral("X:") + TruncatedText(x) + QStringLiteral("  Y:") + TruncatedText(y);
}

void ScopeChart::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!model_ || model_->seriesCount() == 0)
        return;
    const QPoint pos = event->position().toPoint();
    // A repeated event for the pixel last read out sends no second signal.
    if (pos == lastCursor_)
        return;
    double x = 0, y = 0;
    if (valuesAt(pos, x, y)) {
        lastCursor_ = pos;
        emit cursorReadout(cursorCaption(x, y));
    } else {
        // No position inside the widget has x -1, so the next one in the plot differs.
        lastCursor_.setX(-1); // coming back to the same pixel reads out again
    }
}

void ScopeChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

} // namespace rq
