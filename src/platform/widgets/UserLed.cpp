/*
 * Paints the LED as an outlined rectangle with a highlight, repaints when its state changes, and
 * turns a left button release into clicked().
 */
#include "platform/widgets/UserLed.h"

#include <QMouseEvent>
#include <QPainter>

namespace rq {

UserLed::UserLed(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void UserLed::setLit(bool lit)
{
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
}

void UserLed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The one-pixel outline extends one pixel past r at the right and bottom, so this leaves an
    // even margin.
    const QRect r = rect().adjusted(1, 1, -2, -2);
    p.setPen(QPen(QColor(48, 48, 48), 1));
    p.setBrush(colour());
    p.drawRect(r);
    // A highlight along the top edge, brighter when lit.
    p.setPen(Qt::NoPen);
    p.setBrush(lit_ ? QColor(255, 160, 160) : QColor(170, 60, 60));
    p.drawRect(QRect(r.left() + 2, r.top() + 2, r.width() - 3, std::max(1, r.height() / 5)));
}

void UserLed::mouseReleaseEvent(QMouseEvent* e)
{
    // Releasing outside the widget cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

} // namespace rq
