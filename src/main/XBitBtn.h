// A bitmap button that shows another font (and text colour) while the mouse is over it.
#pragma once
#include <QColor>
#include <QFont>
#include <QPushButton>

namespace rq {

class TXBitBtn : public QPushButton {
    Q_OBJECT
    // For window layouts: the hot font is edited as its font and its text colour.
    Q_PROPERTY(bool HotTrack READ hotTrack WRITE setHotTrack)
    Q_PROPERTY(QFont HotFont READ hotFont WRITE setHotFont)
    Q_PROPERTY(QColor HotFontColour READ hotFontColour WRITE setHotFontColour)
public:
    // A font with its colour, as the button shows it.
    struct Font {
        QFont font;
        QColor colour;
    };

    explicit TXBitBtn(QWidget* parent = nullptr);

    // The font shown while the mouse is over the button; setting it copies the given font.
    void SetFont(const Font& font) { hotFont_ = font; }
    const Font& GetFont() const { return hotFont_; }
    QFont hotFont() const { return hotFont_.font; }
    void setHotFont(const QFont& font) { hotFont_.font = font; }
    QColor hotFontColour() const { return hotFont_.colour; }
    void setHotFontColour(const QColor& colour) { hotFont_.colour = colour; }
    // Whether the font swap happens; the signals come either way.
    bool hotTrack() const { return hotTrack_; }
    void setHotTrack(bool on) { hotTrack_ = on; }
    bool mouseInside() const { return mouseInside_; }
    // The button's own font and text colour.
    Font buttonFont() const;
    void setButtonFont(const Font& font);

    virtual void MouseEnter();
    virtual void MouseLeave();

signals:
    void OnMouseEnter(QObject* sender);
    void OnMouseLeave(QObject* sender);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Font hotFont_;
    Font normalFont_;
    bool mouseInside_ = false;
    bool hotTrack_ = true;
};

}  // namespace rq
