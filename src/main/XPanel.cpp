#include "main/XPanel.h"

namespace rq {

TXPanel::TXPanel(QWidget* parent) : QFrame(parent)
{
    // Without this Qt leaves a child widget's background unpainted, and the Window colour would
    // not show.
    setAutoFillBackground(true);
}

QColor TXPanel::colour() const { return palette().color(QPalette::Window); }

void TXPanel::setColour(const QColor& c)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
}

void TXPanel::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    if (hotTrack_) {
        saved_ = colour();
        setColour(hotBackground_);
        update();
    }
    emit OnMouseEnter(this);
}

void TXPanel::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    if (hotTrack_) {
        setColour(saved_);
        update();
    }
    emit OnMouseLeave(this);
}

}  // namespace rq
