// The display mirror's LED line, the motor slider and the display-key button, painted offscreen.
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <set>
#include <vector>

#include "platform/widgets/ArrowKeyButton.h"
#include "platform/widgets/LedMatrixLine.h"
#include "platform/widgets/MotorSlider.h"

namespace rq {
namespace {

// Alpha is masked off on both sides, so a colour constant without alpha matches an opaque pixel of
// a grab: 0xFF00FF00 counts as 0x00FF00. The area may reach past the image; it is clipped first,
// which keeps pixel() in range, and an empty overlap counts 0.
int CountPixels(const QImage& image, const QRect& area, QRgb colour)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

constexpr QRgb Lime = 0x00FF00;
constexpr QRgb DarkGreen = 0x004000;

// Reads the glyph row by row through dotLit into a flat list, without painting, so that two
// characters can be compared with == and collected in a set.
std::vector<bool> Pattern(std::uint8_t character)
{
    std::vector<bool> dots;
    for (int row = 0; row < LedMatrixLine::CellRows; ++row)
        for (int column = 0; column < LedMatrixLine::CellColumns; ++column)
            dots.push_back(LedMatrixLine::dotLit(character, column, row));
    return dots;
}

TEST(LedMatrixLine, DegreeSignLightsTheThirdCell)
{
    LedMatrixLine line;
    line.resize(line.sizeHint());
    line.setText("23\xB0");
    const QImage image = line.grab().toImage();
    // The text has three characters, so cells 0 to 2 must show lit dots, while cell 3, the first
    // after the text, and cell 19, the last of the line, must not.
    for (int cell : {0, 1, 2})
        EXPECT_GT(CountPixels(image, line.cellRect(cell), Lime), 0) << "cell " << cell;
    for (int cell : {3, 19}) {
        EXPECT_EQ(CountPixels(image, line.cellRect(cell), Lime), 0) << "cell " << cell;
        // Unlit dots: every dot of the cell in dark green.
        EXPECT_GE(CountPixels(image, line.cellRect(cell), DarkGreen),
                  LedMatrixLine::CellColumns * LedMatrixLine::CellRows);
    }
    // The lit dots in cell 2 are the degree sign's, not a substitute box.
    int lit = 0;
    for (bool dot : Pattern(0xB0))
        lit += dot;
    const int pitch = line.cellRect(0).width() / LedMatrixLine::CellColumns;
    // A dot leaves one pixel of its pitch free as the gap to its neighbour, except at pitch 1,
    // where it needs that pixel itself. With pitch 2 a dot is one pixel and the lime count equals
    // the number of lit dots; with pitch 3 it would be four times that.
    const int dot = pitch > 1 ? pitch - 1 : 1;
    EXPECT_EQ(CountPixels(image, line.cellRect(2), Lime), lit * dot * dot);
}

TEST(LedMatrixLine, GermanLettersHaveTheirOwnGlyphs)
{
    // Latin-1 codes of the degree sign, the six umlauts and sharp s, next to plain characters they
    // could be confused with. An umlaut drawn like its base letter would collapse in the set and
    // leave fewer than 16 patterns.
    const std::vector<std::uint8_t> own = {0xB0, 0xC4, 0xD6, 0xDC, 0xE4, 0xF6, 0xFC, 0xDF,
                                           'A',  'O',  'U',  'a',  'o',  'u',  's',  '%'};
    // 0x80 is the reference for the substitute box, which 0xA4 must show as well.
    const auto box = Pattern(0x80);
    std::set<std::vector<bool>> seen;
    for (std::uint8_t c : own) {
        const auto p = Pattern(c);
        EXPECT_NE(p, box) << int(c);
        EXPECT_NE(p, Pattern(' ')) << int(c);
        seen.insert(p);
    }
    EXPECT_EQ(seen.size(), own.size());
    // Characters without a glyph show the box; control characters an empty cell.
    EXPECT_EQ(Pattern(0xA4), box);
    EXPECT_EQ(Pattern(0x00), Pattern(' '));
}

TEST(LedMatrixLine, ShowsTwentyCellsOfTheTextAsIs)
{
    LedMatrixLine line;
    line.resize(line.sizeHint());
    // 26 letters for 20 cells: text() must return all of them although the painting ends with 't'
    // in cell 19.
    const std::string text = "abcdefghijklmnopqrstuvwxyz";
    line.setText(text);
    EXPECT_EQ(line.text(), text);
    EXPECT_EQ(line.sizeHint(), QSize(20 * 9 * 2, 13 * 2));
    const QImage image = line.grab().toImage();
    // Lower case stays lower case: 'a' differs from 'A'.
    EXPECT_NE(Pattern('a'), Pattern('A'));
    EXPECT_GT(CountPixels(image, line.cellRect(19), Lime), 0);
    // Nothing is drawn beyond the twentieth cell.
    const QRect right(line.cellRect(19).right() + 1, 0, line.width(), line.height());
    // The rectangle is as wide as the whole line and so reaches past the widget; CountPixels clips
    // it, and if nothing is left the count is 0.
    EXPECT_EQ(CountPixels(image, right, Lime), 0);
}

TEST(MotorSlider, KeysStepByOne)
{
    MotorSlider slider;
    slider.resize(24, 150);
    slider.show();
    EXPECT_EQ(slider.minimum(), 0);
    EXPECT_EQ(slider.maximum(), 255);
    QSignalSpy changed(&slider, &QAbstractSlider::valueChanged);
    slider.setValue(100);
    QTest::keyClick(&slider, Qt::Key_Up);
    EXPECT_EQ(slider.value(), 101);
    QTest::keyClick(&slider, Qt::Key_Down);
    QTest::keyClick(&slider, Qt::Key_Down);
    EXPECT_EQ(slider.value(), 99);
    // One signal per real change: to 100, 101, 100 and 99.
    EXPECT_EQ(changed.count(), 4);
    slider.setValue(0);
    // A step below the minimum must stay at 0 and not wrap round to 255.
    QTest::keyClick(&slider, Qt::Key_Down);
    EXPECT_EQ(slider.value(), 0);
}

TEST(MotorSlider, MouseSetsTheValueTopIsMaximum)
{
    MotorSlider slider;
    slider.resize(24, 150);
    slider.show();
    // At a height of 150 pixels, y = 0 is the top row and y = 149 the bottom row, which must give
    // the two ends of the range.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(12, 0));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(12, 0));
    EXPECT_EQ(slider.value(), 255);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(12, 149));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(12, 149));
    EXPECT_EQ(slider.value(), 0);
}

TEST(MotorSlider, PaintsInItsColour)
{
    MotorSlider slider;
    slider.resize(24, 150);
    slider.setColour(QColor(0xFF, 0x00, 0x00));
    slider.setValue(255);
    EXPECT_GT(CountPixels(slider.grab().toImage(), slider.rect(), 0xFF0000), 0);
    slider.setColour(QColor(0x00, 0x80, 0x00));
    // The same slider is painted again, so red kept from the first colour would be counted here.
    const QImage green = slider.grab().toImage();
    EXPECT_EQ(CountPixels(green, slider.rect(), 0xFF0000), 0);
    EXPECT_GT(CountPixels(green, slider.rect(), 0x008000), 0);
    // A slider of another range (the "Control" tab's) paints too.
    slider.setRange(-127, 127);
    // setRange has already clamped the old value 255 to 127; this moves it to the negative end.
    // The check is that painting yields a pixmap, not what it shows.
    slider.setValue(-127);
    EXPECT_FALSE(slider.grab().isNull());
}

TEST(ArrowKeyButton, EnabledRedDisabledGreyOutline)
{
    for (auto direction : {ArrowKeyButton::Direction::Left, ArrowKeyButton::Direction::Right,
                           ArrowKeyButton::Direction::Down, ArrowKeyButton::Direction::Up}) {
        ArrowKeyButton button;
        button.setDirection(direction);
        EXPECT_EQ(button.size(), QSize(30, 30));
        EXPECT_GT(CountPixels(button.grab().toImage(), button.rect(), 0xFF0000), 20);
        button.setEnabled(false);
        const QImage disabled = button.grab().toImage();
        EXPECT_EQ(CountPixels(disabled, button.rect(), 0xFF0000), 0);
    }
}

TEST(ArrowKeyButton, ArrowPointsItsWay)
{
    ArrowKeyButton button;
    // Sets the direction before reading the polygon, so the button keeps the direction of the
    // latest call.
    auto tip = [&](ArrowKeyButton::Direction d) {
        button.setDirection(d);
        const QPolygonF a = button.arrow();
        return a[3]; // the head's point
    };
    const QPointF c = QRectF(button.rect()).center();
    // The centre of the 30 by 30 button is (15, 15), so the tip must lie below x = 10 for Left and
    // above x = 20 for Right, and likewise in y for Up and Down.
    EXPECT_LT(tip(ArrowKeyButton::Direction::Left).x(), c.x() - 5);
    EXPECT_GT(tip(ArrowKeyButton::Direction::Right).x(), c.x() + 5);
    EXPECT_GT(tip(ArrowKeyButton::Direction::Down).y(), c.y() + 5);
    EXPECT_LT(tip(ArrowKeyButton::Direction::Up).y(), c.y() - 5);
    // The last tip() call left the button on Up, so the upward arrow is the one measured.
    EXPECT_LE(button.arrow().boundingRect().width(), ArrowKeyButton::ArrowSize);
}

TEST(ArrowKeyButton, PressAndReleaseSignals)
{
    ArrowKeyButton button;
    button.show();
    QSignalSpy pressed(&button, &QAbstractButton::pressed);
    QSignalSpy released(&button, &QAbstractButton::released);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_TRUE(button.isDown());
    EXPECT_FALSE(button.grab().isNull()); // sunken paint
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(released.count(), 1);
    button.setEnabled(false);
    // The spy still holds the count of the first press, so 1 afterwards means that the disabled
    // button emitted nothing.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(pressed.count(), 1);
}

} // namespace
} // namespace rq
