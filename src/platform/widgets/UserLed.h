// A small rectangular LED, lit or dark (red and maroon by default); a click emits clicked().
#pragma once
#include <QColor>
#include <QWidget>

namespace rq {

class UserLed : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool lit READ isLit WRITE setLit)
public:
    explicit UserLed(QWidget* parent = nullptr);

    bool isLit() const { return lit_; }
    void setLit(bool lit);
    QColor colour() const { return lit_ ? litColour_ : darkColour_; }
    QSize sizeHint() const override { return {20, 14}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool lit_ = false;
    QColor litColour_{255, 0, 0};
    QColor darkColour_{128, 0, 0};
};

} // namespace rq
