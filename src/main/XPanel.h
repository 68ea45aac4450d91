// A panel that shows another background colour while the mouse is over it.
#pragma once
#include <QColor>
#include <QFrame>

namespace rq {

class TXPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool HotTrack READ hotTrack WRITE setHotTrack)
    Q_PROPERTY(QColor HotBackground READ hotBackground WRITE setHotBackground)
public:
    explicit TXPanel(QWidget* parent = nullptr);

    // Whether the colour swap happens; the signals come either way.
    bool hotTrack() const { return hotTrack_; }
    void setHotTrack(bool on) { hotTrack_ = on; }
    QColor hotBackground() const { return hotBackground_; }
    void setHotBackground(const QColor& c) { hotBackground_ = c; }
    QColor colour() const;
    void setColour(const QColor& c);

signals:
    void OnMouseEnter(QObject* sender);
    void OnMouseLeave(QObject* sender);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hotTrack_ = false;
    QColor hotBackground_{0, 0, 128};  // navy
    QColor saved_;
};

}  // namespace rq
