// A filled arrow that is lit or dark (silver when dark, red when lit by default); a click on it
// emits clicked(), and the owner decides what the click changes.
#pragma once
#include <QColor>
#include <QPolygonF>
#include <QWidget>

namespace rq {

class ArrowIndicator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(Direction direction READ direction WRITE setDirection)
    Q_PROPERTY(bool lit READ isLit WRITE setLit)
public:
    enum class Direction { Up, Down, Left, Right };
    Q_ENUM(Direction)

    explicit ArrowIndicator(QWidget* parent = nullptr);

    Direction direction() const { return direction_; }
    void setDirection(Direction direction);
    bool isLit() const { return lit_; }
    void setLit(bool lit);
    QColor darkColour() const { return dark_; }
    QColor litColour() const { return litColour_; }

    // The arrow's outline in widget coordinates.
    QPolygonF arrow() const;
    QSize sizeHint() const override { return {40, 40}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Direction direction_ = Direction::Up;
    bool lit_ = false;
    QColor dark_{192, 192, 192};
    QColor litColour_{255, 0, 0};
};

} // namespace rq
