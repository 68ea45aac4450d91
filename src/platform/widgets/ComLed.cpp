/*
 * Paints a round lamp from a radial gradient in bright or dark green. setLit() changes the state;
 * a click just emits clicked() and leaves the lamp as it is.
 */
#include "platform/widgets/ComLed.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

namespace rq {

ComLed::ComLed(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ComLed::setLit(bool lit)
{
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
}

void ComLed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The lamp is a centred circle with a margin: a 21 x 21 widget gives d = 17 at (2, 2).
    const int d = std::min(width(), height()) - 4;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    // Moving the gradient's centre up and left makes the highlight look lit from there.
    QRadialGradient g(r.center() - QPointF(d / 5.0, d / 5.0), d / 1.5);
    if (lit_) {
        g.setColorAt(0, QColor(200, 255, 200));
        g.setColorAt(1, QColor(0, 190, 0));
    } else {
        g.setColorAt(0, QColor(90, 120, 90));
        g.setColorAt(1, QColor(0, 50, 0));
    }
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(g);
    p.drawEllipse(r);
}

void ComLed::mouseReleaseEvent(QMouseEvent* e)
{
    // A release outside the widget does not count as a click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

}  // namespace rq
