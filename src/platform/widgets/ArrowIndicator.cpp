/*
 * Paints a clickable arrow whose direction and lit state are set from outside. The setters store
 * the state and request a repaint; paintEvent() then fills the polygon that arrow() computes from
 * the current widget size. A click changes nothing here, it just emits clicked().
 */
#include "platform/widgets/ArrowIndicator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTransform>

namespace rq {

ArrowIndicator::ArrowIndicator(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ArrowIndicator::setDirection(Direction direction)
{
    direction_ = direction;
    update();
}

void ArrowIndicator::setLit(bool lit)
{
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
}

QPolygonF ArrowIndicator::arrow() const
{
    // An upward arrow in a unit square (head over the upper half, shaft below), turned as needed.
    const QPolygonF up({{0.5, 0.0}, {1.0, 0.5}, {0.7, 0.5}, {0.7, 1.0}, {0.3, 1.0}, {0.3, 0.5}, {0.0, 0.5}});
    qreal angle = 0;
    switch (direction_) {
    case Direction::Up:
        angle = 0;
        break;
    case Direction::Right:
        angle = 90;
        break;
    case Direction::Down:
        angle = 180;
        break;
    case Direction::Left:
        angle = 270;
        break;
    }
    // The two pixels taken off leave a margin of one on each side for the outline.
    const qreal side = std::min(width(), height()) - 2;
    // QTransform applies the last call first: centre the unit square on the origin, scale, rotate,
    // then move to the widget's centre. In a 40 x 40 widget the side is 38, so the tip (0.5, 0)
    // becomes (0, -19) and lands at (20, 1) for Up, or (39, 20) for Right.
    QTransform t;
    t.translate(width() / 2.0, height() / 2.0);
    t.rotate(angle);
    t.scale(side, side);
    t.translate(-0.5, -0.5);
    return t.map(up);
}

void ArrowIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(lit_ ? litColour_ : dark_);
    p.drawPolygon(arrow());
}

void ArrowIndicator::mouseReleaseEvent(QMouseEvent* e)
{
    // Releasing the button outside the widget cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

} // namespace rq
