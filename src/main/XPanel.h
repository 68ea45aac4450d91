// A panel that shows another background colour while the mouse is over it.
#pragma once
#include <QColor>
#include <QFrame>

namespace rq {

class TXPanel : public QFrame {
    Q_OBJECT
public:
    explicit TXPanel(QWidget* parent = nullptr);

    bool HotTrack = false;
    QColor HotBackground{0, 0, 128};  // navy
    QColor colour() const;
    void setColour(const QColor& c);

signals:
    void OnMouseEnter(QObject* sender);
    void OnMouseLeave(QObject* sender);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor saved_;
};

}  // namespace rq
