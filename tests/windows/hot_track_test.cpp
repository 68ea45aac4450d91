// The hot-track button and panel: font and colour swaps on mouse enter and leave, set up by a layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "main/XBitBtn.h"
#include "main/XPanel.h"
#include "ui_hot_track_layout.h"
#include "support/HoverEvents.h"

using namespace rq;

namespace {
using rq::test::enter;
using rq::test::leave;

// Moves the mouse on the top-level window to the centre of target (or to a point of the window).
void moveTo(QWidget& top, QPoint inTop)
{
    QTest::mouseMove(top.windowHandle(), inTop);
    QApplication::processEvents();
}
QPoint centreOf(QWidget& top, QWidget& target)
{
    return target.mapTo(&top, target.rect().center());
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
    b.setHotTrack(false);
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
    EXPECT_FALSE(p.hotTrack());
    EXPECT_EQ(p.hotBackground(), QColor(0, 0, 128));
    p.setColour(Qt::gray);
    p.setHotTrack(true);
    p.setHotBackground(Qt::red);
    enter(p);
    EXPECT_EQ(p.colour(), QColor(Qt::red));
    p.setColour(Qt::green);  // set by the program while the mouse is inside
    leave(p);
    EXPECT_EQ(p.colour(), QColor(Qt::gray));
}

// A layout that sets the properties, then the mouse moved over the real window.
struct HotTrackLayout : ::testing::Test {
    QWidget top;
    Ui::HotTrackLayout ui;
    TXBitBtn::Font buttonOwn, quietOwn;
    QColor panelOwn;
    void SetUp() override
    {
        ui.setupUi(&top);
        buttonOwn = ui.Button->buttonFont();
        quietOwn = ui.QuietButton->buttonFont();
        panelOwn = ui.Panel->colour();
        top.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
        moveTo(top, QPoint(top.width() - 5, top.height() - 5));  // outside the panel
    }
};

TEST_F(HotTrackLayout, TheLayoutsPropertiesDecideWhatTheMouseChanges)
{
    EXPECT_TRUE(ui.Panel->hotTrack());
    EXPECT_EQ(ui.Panel->hotBackground(), QColor(255, 0, 0));
    EXPECT_TRUE(ui.Button->hotTrack());
    EXPECT_EQ(ui.Button->hotFont().pointSize(), 15);
    EXPECT_FALSE(ui.QuietButton->hotTrack());
    QFont hot = ui.Button->hotFont();

    struct Step {
        const char* where;
        QWidget* target;  // its centre; nullptr: outside the panel
        bool buttonHot;
        bool panelHot;
    };
    const Step steps[] = {
        {"on the button", ui.Button, true, true},
        {"on the quiet button", ui.QuietButton, false, true},
        {"on the button again", ui.Button, true, true},
        {"outside the panel", nullptr, false, false},
    };
    QSignalSpy quietEntered(ui.QuietButton, &TXBitBtn::OnMouseEnter);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.where);
        moveTo(top, s.target ? centreOf(top, *s.target) : QPoint(top.width() - 5, top.height() - 5));
        EXPECT_EQ(ui.Button->mouseInside(), s.buttonHot);
        EXPECT_EQ(ui.Button->buttonFont().colour, s.buttonHot ? QColor(0, 128, 0) : buttonOwn.colour);
        EXPECT_EQ(ui.Button->font().pointSize(), s.buttonHot ? hot.pointSize() : buttonOwn.font.pointSize());
        EXPECT_EQ(ui.QuietButton->buttonFont().colour, quietOwn.colour);
        EXPECT_EQ(ui.Panel->colour(), s.panelHot ? QColor(255, 0, 0) : panelOwn);
    }
    EXPECT_EQ(quietEntered.count(), 1);
}

TEST_F(HotTrackLayout, ACoveredButtonStaysCold)
{
    QLabel cover(QStringLiteral("cover"), ui.Panel);
    cover.setAutoFillBackground(true);
    cover.setGeometry(ui.Button->geometry());
    cover.show();
    cover.raise();
    moveTo(top, centreOf(top, *ui.Button));
    EXPECT_FALSE(ui.Button->mouseInside());
    EXPECT_EQ(ui.Button->buttonFont().colour, buttonOwn.colour);
    EXPECT_EQ(ui.Panel->colour(), QColor(255, 0, 0));  // the cover lies on the panel
}
