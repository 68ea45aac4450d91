// One line of the display mirror: 20 character cells of 9 x 13 LED dots showing Windows-1252 text.
#pragma once
#include <QWidget>
#include <cstdint>
#include <string>

namespace rq {

class LedMatrixLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int CellCount = 20;
    static constexpr int CellColumns = 9; // dots across one character cell
    static constexpr int CellRows = 13;   // dots down one character cell

    explicit LedMatrixLine(QWidget* parent = nullptr);

    // The text as is (no change of case); the first CellCount characters show, missing ones are blank.
    void setText(const std::string& cp1252);
    const std::string& text() const { return text_; }

    // Whether the dot at column, row of a cell that shows character is lit.
    static bool dotLit(std::uint8_t character, int column, int row);
    // Where cell 0..CellCount-1 lies in the widget.
    QRect cellRect(int cell) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int dotPitch() const;
    QPoint origin() const;

    std::string text_;
};

} // namespace rq
