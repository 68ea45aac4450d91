// A 30 x 30 display-key button with a red arrow; the arrow shows as a grey outline while disabled.
#pragma once
#include <QAbstractButton>

namespace rq {

class ArrowKeyButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(Direction direction READ direction WRITE setDirection)
public:
    enum class Direction { Left, Right, Down, Up };
    Q_ENUM(Direction)

    static constexpr int ButtonSize = 30;
    static constexpr int ArrowSize = 16;

    explicit ArrowKeyButton(QWidget* parent = nullptr);

    Direction direction() const { return direction_; }
    void setDirection(Direction direction);

    // The arrow's corners in widget coordinates, pointing in the button's direction.
    QPolygonF arrow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Direction direction_ = Direction::Left;
};

} // namespace rq
