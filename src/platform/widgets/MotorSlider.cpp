/*
 * Draws a vertical bar slider and turns mouse positions into values. positionOf() and valueAt()
 * are opposite mappings over the same grooveRect(), so what is painted and what is clicked agree.
 * The value, range and slider-down flag live in QAbstractSlider; a left press sets the flag, moves
 * follow the mouse while it is set, and the release clears it.
 */
#include "platform/widgets/MotorSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace rq {

namespace {
constexpr int ThumbHeight = 8;
constexpr int GrooveWidth = 10;
constexpr int PageStep = 16;
} // namespace

MotorSlider::MotorSlider(QWidget* parent) : QAbstractSlider(parent)
{
    setOrientation(Qt::Vertical);
    setRange(0, DefaultMaximum);
    setSingleStep(1);
    setPageStep(PageStep);
    setFocusPolicy(Qt::StrongFocus);
}

void MotorSlider::setColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

QSize MotorSlider::sizeHint() const
{
    return {24, 150};
}

QSize MotorSlider::minimumSizeHint() const
{
    return {16, 40};
}

QRect MotorSlider::grooveRect() const
{
    // Half a thumb stays free above and below the groove, so the thumb is not cut off at either
    // end: at height 150 the groove covers y 4 to 145.
    const int w = std::min(GrooveWidth, width());
    return {(width() - w) / 2, ThumbHeight / 2, w, std::max(1, height() - ThumbHeight)};
}

int MotorSlider::positionOf(int v) const
{
    const QRect g = grooveRect();
    const int span = maximum() - minimum();
    if (span <= 0)
        return g.bottom();
    // The maximum lies at the top.
    return g.bottom() - static_cast<int>(static_cast<long long>(v - minimum()) * (g.height() - 1) / span);
}

int MotorSlider::valueAt(int y) const
{
    const QRect g = grooveRect();
    const int span = maximum() - minimum();
    if (g.height() <= 1 || span <= 0)
        return minimum();
    // A drag beyond the groove counts as its nearest end. Adding half the divisor rounds to the
    // nearest value: in a groove from 4 to 145 with range 0..255, y 75 gives offset 70 and (70 *
    // 255 + 70) / 141 = 127.
    const long long offset = std::clamp(g.bottom() - y, 0, g.height() - 1);
    return minimum() + static_cast<int>((offset * span + (g.height() - 1) / 2) / (g.height() - 1));
}

void MotorSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect g = grooveRect();
    const QColor bar = isEnabled() ? colour_ : QColor(0x80, 0x80, 0x80);
    painter.fillRect(g, QColor(0x20, 0x20, 0x20));
    const int y = positionOf(value());
    painter.fillRect(QRect(QPoint(g.left(), y), g.bottomRight()), bar);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(g.adjusted(0, 0, -1, -1));

    const QRect thumb(0, y - ThumbHeight / 2, width(), ThumbHeight);
    painter.fillRect(thumb, hasFocus() ? QColor(0xE0, 0xE0, 0xE0) : QColor(0xC0, 0xC0, 0xC0));
    painter.setPen(bar.darker(150));
    painter.drawRect(thumb.adjusted(0, 0, -1, -1));
}

void MotorSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Set before the value, so that sliderPressed comes first and the change is also reported as
    // sliderMoved.
    setSliderDown(true);
    setValue(valueAt(event->position().toPoint().y()));
    event->accept();
}

void MotorSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    setValue(valueAt(event->position().toPoint().y()));
    event->accept();
}

void MotorSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isSliderDown())
        setSliderDown(false);
    event->accept();
}

} // namespace rq
