/*
 * Draws a push button in a raised or sunken grey frame with an arrow in its middle.
 * QAbstractButton supplies the pressed and enabled states and the click handling, so paintEvent()
 * just reads them. The arrow's size is fixed: arrow() turns a constant shape and moves it to the
 * widget's centre, whatever the widget's size.
 */
#include "platform/widgets/ArrowKeyButton.h"

#include <QPainter>
#include <QTransform>

namespace rq {

ArrowKeyButton::ArrowKeyButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus); // a speed button takes no focus
    resize(ButtonSize, ButtonSize);
}

void ArrowKeyButton::setDirection(Direction direction)
{
    direction_ = direction;
    update();
}

QSize ArrowKeyButton::sizeHint() const
{
    return {ButtonSize, ButtonSize};
}

QSize ArrowKeyButton::minimumSizeHint() const
{
    // Small enough to drop the frame's margin, but the arrow still fits.
    return {ArrowSize, ArrowSize};
}

QPolygonF ArrowKeyButton::arrow() const
{
    // A right-pointing arrow in a 16 x 16 box around the origin: shaft and head.
    const qreal h = ArrowSize / 2.0;
    // With h = 8 the shaft is 6 high, the head spans y from -7 to 7 and the tip is at (8, 0).
    const QPolygonF right({QPointF(-h, -3), QPointF(0, -3), QPointF(0, -h + 1), QPointF(h, 0), QPointF(0, h - 1),
                           QPointF(0, 3), QPointF(-h, 3)});
    qreal angle = 0;
    switch (direction_) {
    case Direction::Right:
        angle = 0;
        break;
    case Direction::Down:
        angle = 90;
        break;
    case Direction::Left:
        angle = 180;
        break;
    case Direction::Up:
        angle = 270;
        break;
    }
    // The conversion to QRectF keeps the true centre: 15 for a width of 30, where the integer
    // QRect::center() would give 14.
    const QPointF centre = QRectF(rect()).center();
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(angle);
    // The rotation acts before the move, so the arrow turns about its own centre. For Up in a 30 x
    // 30 button the tip (8, 0) turns to (0, -8) and ends at (15, 7).
    return transform.map(right);
}

void ArrowKeyButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    const bool sunken = isDown();
    painter.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
    // Raised frame, sunken while pressed.
    const QColor light(0xFF, 0xFF, 0xFF);
    const QColor dark(0x80, 0x80, 0x80);
    painter.setPen(sunken ? dark : light);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(sunken ? light : dark);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());

    // Switched on after the frame so that its straight lines stay sharp.
    painter.setRenderHint(QPainter::Antialiasing);
    QPolygonF shape = arrow();
    // Just the painted copy shifts with the press; arrow() keeps returning the resting position.
    if (sunken)
        shape.translate(1, 1);
    if (isEnabled()) {
        painter.setPen(QPen(QColor(0x80, 0x00, 0x00), 1));
        painter.setBrush(QColor(0xFF, 0x00, 0x00));
    } else {
        painter.setPen(QPen(dark, 1));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawPolygon(shape);
}

} // namespace rq
