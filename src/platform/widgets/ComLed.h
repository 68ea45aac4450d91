// The port lamp: a green lamp lit while the port is open; a click toggles the port.
#pragma once
#include <QWidget>

namespace rq {

class ComLed : public QWidget {
    Q_OBJECT
public:
    explicit ComLed(QWidget* parent = nullptr);
    void setLit(bool lit);
    bool isLit() const { return lit_; }
    QSize sizeHint() const override { return {21, 21}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool lit_ = false;
};

}  // namespace rq
