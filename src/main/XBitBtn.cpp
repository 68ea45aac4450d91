#include "main/XBitBtn.h"

namespace rq {

namespace {
const QColor kNavy(0, 0, 128);
}

TXBitBtn::TXBitBtn(QWidget* parent) : QPushButton(parent)
{
    hotFont_ = buttonFont();
    hotFont_.colour = kNavy;
}

TXBitBtn::Font TXBitBtn::buttonFont() const
{
    return {font(), palette().color(QPalette::ButtonText)};
}

void TXBitBtn::setButtonFont(const Font& f)
{
    setFont(f.font);
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, f.colour);
    setPalette(p);
}

void TXBitBtn::MouseEnter()
{
    if (hotTrack_) {
        normalFont_ = buttonFont();
        setButtonFont(hotFont_);
        repaint();
    }
    emit OnMouseEnter(this);
}

void TXBitBtn::MouseLeave()
{
    if (hotTrack_) {
        setButtonFont(normalFont_);
        repaint();
    }
    emit OnMouseLeave(this);
}

void TXBitBtn::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    MouseEnter();
    mouseInside_ = true;
}

void TXBitBtn::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    MouseLeave();
    mouseInside_ = false;
}

}  // namespace rq
