// A vertical slider with a coloured bar (motor test, "Control" tab): 0..255 by default, key step 1.
#pragma once
#include <QAbstractSlider>
#include <QColor>

namespace rq {

class MotorSlider : public QAbstractSlider {
    Q_OBJECT
    Q_PROPERTY(QColor colour READ colour WRITE setColour)
public:
    static constexpr int DefaultMaximum = 255;

    explicit MotorSlider(QWidget* parent = nullptr);

    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect grooveRect() const;
    int valueAt(int y) const;
    int positionOf(int value) const;

    QColor colour_{0x00, 0x80, 0x00};
};

} // namespace rq
