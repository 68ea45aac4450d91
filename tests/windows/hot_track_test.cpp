// The hot-track button and panel: font and colour swaps on mouse enter and leave.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>

#include "main/XBitBtn.h"
#include "main/XPanel.h"

using namespace rq;

namespace {
// sendEvent calls the handlers directly, so their effects are complete when this returns, and the
// button or panel need not be shown.
void enter(QWidget& w)
{
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&w, &e);
}
void leave(QWidget& w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}
}  // namespace

TEST(HotTrackButton, ShowsTheHotFontWhileTheMouseIsInside)
{
    TXBitBtn b;
    // A copy taken before the mouse enters. It is the reference for what the leave must bring
    // back.
    const TXBitBtn::Font own = b.buttonFont();
    EXPECT_EQ(b.GetFont().colour, QColor(0, 0, 128));
    QSignalSpy entered(&b, &TXBitBtn::OnMouseEnter);
    QSignalSpy left(&b, &TXBitBtn::OnMouseLeave);
    enter(b);
    EXPECT_TRUE(b.mouseInside());
    EXPECT_EQ(b.buttonFont().colour, QColor(0, 0, 128));
    // A new hot font while inside does not change what the leave restores.
    QFont big = own.font;
    big.setPointSize(own.font.pointSize() + 6);
    // SetFont replaces the hot font that GetFont reports, not the font saved on entry. After the
    // leave, GetFont is red while buttonFont is back to the saved one.
    b.SetFont({big, Qt::red});
    leave(b);
    EXPECT_FALSE(b.mouseInside());
    EXPECT_EQ(b.buttonFont().colour, own.colour);
    EXPECT_EQ(b.buttonFont().font, own.font);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(b.GetFont().colour, QColor(Qt::red));
}

TEST(HotTrackButton, WithoutHotTrackKeepsItsFontButStillSignals)
{
    TXBitBtn b;
    // HotTrack gates only the font swap. The enter and leave signals still come once each.
    b.HotTrack = false;
    const TXBitBtn::Font own = b.buttonFont();
    QSignalSpy entered(&b, &TXBitBtn::OnMouseEnter);
    QSignalSpy left(&b, &TXBitBtn::OnMouseLeave);
    enter(b);
    EXPECT_EQ(b.buttonFont().colour, own.colour);
    leave(b);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 1);
}

TEST(HotTrackPanel, TurnsHotOnEnterAndRestoresItsSavedColourOnLeave)
{
    TXPanel p;
    EXPECT_FALSE(p.HotTrack);
    EXPECT_EQ(p.HotBackground, QColor(0, 0, 128));
    // Gray is the colour in place at entry, so it is what the panel saves. The green set later is
    // overwritten by the leave.
    p.setColour(Qt::gray);
    p.HotTrack = true;
    p.HotBackground = Qt::red;
    enter(p);
    EXPECT_EQ(p.colour(), QColor(Qt::red));
    p.setColour(Qt::green);  // set by the program while the mouse is inside
    leave(p);
    EXPECT_EQ(p.colour(), QColor(Qt::gray));
}
