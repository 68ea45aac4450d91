// The parameter window's widgets on their own: wrapped tab rows, spectrum bars, arrow, LED, value box.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include "platform/widgets/ArrowIndicator.h"
#include "platform/widgets/CheckGroup.h"
#include "platform/widgets/MultiRowTabWidget.h"
#include "platform/widgets/SpectrumBars.h"
#include "platform/widgets/UserLed.h"
#include "platform/widgets/ValueComboBox.h"

namespace rq {
namespace {

// Drives real widgets with synthetic mouse and key events and with accessibility calls, then
// checks their state, their signals and the pixels they paint. The tab tests share this fixture,
// which gives each test a fresh widget with eight tabs, one of them hidden; the other tests build
// their own widget on the stack. Tab areas are in the tab bar's own coordinates, so they serve
// directly as click positions and are mapped to the screen only for accessibility. Colours are
// read from a grabbed image, after the state that should show has been set.
struct Tabs : ::testing::Test {
    MultiRowTabWidget tabs;
    void SetUp() override
    {
        tabs.resize(300, 200);
        for (const char* t : {"Channels", "Configuration", "Stick", "Hidden", "Looping", "Camera", "Output", "Gyro"})
            tabs.addTab(new QWidget, QString::fromLatin1(t));
        // Hiding keeps the tab's index: "Looping" stays 4 and count() stays 8, which is why the
        // loops below treat index 3 apart.
        tabs.setTabVisible(3, false);
        tabs.show();
        // Lets pending show and layout events run, so the areas are read from a finished layout.
        QApplication::processEvents();
    }
    QRect bar() const { return tabs.tabBar()->rect(); }
};

TEST_F(Tabs, TabsWrapIntoRowsThatFillTheWidthWithoutOverlap)
{
    // With a single row the checks below would say nothing about wrapping, so the test stops here.
    ASSERT_GT(tabs.rowCount(), 1);
    EXPECT_TRUE(tabs.tabArea(3).isEmpty());
    for (int i = 0; i < tabs.count(); ++i) {
        if (i == 3)
            continue;
        EXPECT_TRUE(bar().contains(tabs.tabArea(i))) << i;
        // Starting at i + 1 tests each pair once. Index 3 is not skipped as j, so its empty area
        // must not intersect a visible tab either.
        for (int j = i + 1; j < tabs.count(); ++j)
            EXPECT_FALSE(tabs.tabArea(i).intersects(tabs.tabArea(j))) << i << " " << j;
    }
    // Every row reaches the right edge.
    int rightEdges = 0;
    // Each comparison adds 0 or 1. Tabs that do not overlap cannot share a row's right edge, so
    // the sum equals the row count only if one tab per row ends there.
    for (int i = 0; i < tabs.count(); ++i)
        rightEdges += i != 3 && tabs.tabArea(i).right() == bar().right();
    EXPECT_EQ(rightEdges, tabs.rowCount());
}

TEST_F(Tabs, AClickSelectsTheTabUnderItAndItsRowMovesNextToThePage)
{
    for (int i : {7, 0, 5, 1}) {
        // Read anew on each pass, because the previous click may have moved the rows.
        const QRect area = tabs.tabArea(i);
        QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, Qt::NoModifier, area.center());
        EXPECT_EQ(tabs.currentIndex(), i);
        EXPECT_EQ(tabs.tabArea(i).bottom(), bar().bottom()) << i;
    }
    // The hidden tab cannot be reached.
    EXPECT_NE(tabs.currentIndex(), 3);
}

TEST_F(Tabs, AccessibilityToolsFindEveryTabWhereItIsPainted)
{
    // Selecting a tab of another row moves the rows, so the places are checked in two layouts.
    for (int selected : {0, 7}) {
        tabs.setCurrentIndex(selected);
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs.tabBar());
        ASSERT_NE(bar, nullptr);
        // The hidden tab counts as a child too, so child indexes and tab indexes stay the same.
        ASSERT_EQ(bar->childCount(), tabs.count());
        for (int i = 0; i < tabs.count(); ++i) {
            QAccessibleInterface* tab = bar->child(i);
            ASSERT_NE(tab, nullptr);
            EXPECT_EQ(tab->role(), QAccessible::PageTab);
            EXPECT_EQ(tab->text(QAccessible::Name), tabs.tabText(i));
            // The lookup goes both ways, and childAt() below compares pointers: the bar has to
            // hand out the same interface object for a tab each time.
            EXPECT_EQ(bar->indexOfChild(tab), i);
            EXPECT_EQ(tab->state().selected, i == selected) << i;
            if (i == 3) {
                EXPECT_TRUE(tab->state().invisible);
                // A hidden tab has an empty area, so there is no place on screen to compare or
                // hit.
                continue;
            }
            const QRect painted = tabs.tabArea(i);
            // Accessibility rectangles are in screen coordinates; only the corner needs mapping,
            // the size stays.
            const QRect onScreen(tabs.tabBar()->mapToGlobal(painted.topLeft()), painted.size());
            EXPECT_EQ(tab->rect(), onScreen) << i << " selected " << selected;
            const QPoint centre = onScreen.center();
            EXPECT_EQ(bar->childAt(centre.x(), centre.y()), tab) << i;
        }
    }
    // Pressing a tab through its action selects it, as a click does.
    QAccessibleInterface* output = QAccessible::queryAccessibleInterface(tabs.tabBar())->child(6);
    ASSERT_NE(output->actionInterface(), nullptr);
    output->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(tabs.currentIndex(), 6);
}

TEST(SpectrumBars, PositionsAreClampedAndLightSegmentsFromTheBottom)
{
    SpectrumBars bars;
    bars.setMinimum(-128);
    bars.setMaximum(127);
    bars.resize(bars.sizeHint());
    // -500 is held at -128 and 500 at 127, which light no segment and every segment.
    bars.setPosition(0, -500);
    bars.setPosition(1, 500);
    bars.setPosition(2, 0);
    bars.setPosition(8, 50); // no such bar
    EXPECT_EQ(bars.position(0), -128);
    EXPECT_EQ(bars.position(1), 127);
    EXPECT_EQ(bars.litSegments(0), 0);
    EXPECT_EQ(bars.litSegments(1), bars.segmentCount());
    // Zero lies 128 steps up a range of 255, just over half, so rounding or an odd segment count
    // may shift the result by one.
    EXPECT_NEAR(bars.litSegments(2), bars.segmentCount() / 2, 1);

    const QImage image = bars.grab().toImage();
    // The middle line of a segment (0 = bottom).
    auto line = [&](int segment) {
        // Segments are counted upwards while y grows downwards, hence the subtraction from the
        // height; the final 1 is there because the lowest pixel row is height - 1.
        return bars.height() - segment * (SpectrumBars::SegmentHeight + SpectrumBars::SegmentGap) -
               SpectrumBars::SegmentHeight / 2 - 1;
    };
    const int top = line(bars.segmentCount() - 1);
    const int bottom = line(0);
    auto at = [&](int bar, int y) { return QColor(image.pixel(bars.barRect(bar).center().x(), y)); };
    // The full bar is lit at the top, the empty one dark at both ends, and the half-full one lit
    // at the bottom.
    EXPECT_EQ(at(1, top), bars.segmentColour(bars.segmentCount() - 1, true));
    EXPECT_EQ(at(0, top), bars.segmentColour(bars.segmentCount() - 1, false));
    EXPECT_EQ(at(0, bottom), bars.segmentColour(0, false));
    EXPECT_EQ(at(2, bottom), bars.segmentColour(0, true));
    // Green around the middle, yellow at the ends.
    EXPECT_EQ(bars.segmentColour(bars.segmentCount() / 2, true), QColor(0, 255, 0));
    EXPECT_EQ(bars.segmentColour(0, true), QColor(255, 255, 0));
}

TEST(ArrowIndicatorAndUserLed, ClicksAreReportedAndTheStateIsPainted)
{
    ArrowIndicator arrow;
    arrow.resize(40, 40);
    arrow.setDirection(ArrowIndicator::Direction::Left);
    QSignalSpy arrowClicks(&arrow, &ArrowIndicator::clicked);
    QTest::mouseClick(&arrow, Qt::LeftButton);
    EXPECT_EQ(arrowClicks.count(), 1);
    EXPECT_FALSE(arrow.isLit()); // the owner decides what a click changes
    const QPoint centre(20, 20);
    // grab() renders the widget into a pixmap, so the arrow is never shown; a new grab is needed
    // after each change of state.
    EXPECT_EQ(QColor(arrow.grab().toImage().pixel(centre)), arrow.darkColour());
    arrow.setLit(true);
    EXPECT_EQ(QColor(arrow.grab().toImage().pixel(centre)), arrow.litColour());

    UserLed led;
    led.resize(20, 14);
    QSignalSpy ledClicks(&led, &UserLed::clicked);
    QTest::mouseClick(&led, Qt::LeftButton);
    QTest::mouseClick(&led, Qt::RightButton);
    // Two clicks but one signal: the right button must not count.
    EXPECT_EQ(ledClicks.count(), 1);
    const QPoint inside(10, 9);
    EXPECT_EQ(QColor(led.grab().toImage().pixel(inside)), QColor(128, 0, 0));
    led.setLit(true);
    EXPECT_EQ(QColor(led.grab().toImage().pixel(inside)), QColor(255, 0, 0));
}

TEST(ValueComboBox, TypedTextIsNeverAddedAndASimpleBoxOpensNoList)
{
    ValueComboBox box;
    box.addItems({QStringLiteral("Poti 1"), QStringLiteral("Poti 2")});
    box.show();
    // Adding items to an empty combo box selects the first one; clearing that makes "42" free text
    // and not an edit of "Poti 1".
    box.setCurrentIndex(-1);
    box.setEditText(QStringLiteral("42"));
    QTest::keyClick(&box, Qt::Key_Return);
    // An editable QComboBox by default inserts typed text into its list on Return, which would
    // make the count 3.
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.currentText(), QStringLiteral("42"));

    box.clear();
    box.setSimple(true);
    // Set after clear(), which empties the edit text as well as the list.
    box.setEditText(QStringLiteral("7"));
    box.showPopup();
    EXPECT_FALSE(box.view()->isVisible());
    // The editor covers the whole box: nothing is left for a drop-down button.
    EXPECT_GE(box.lineEdit()->width(), box.width() - 8);
}

TEST(CheckGroup, ItemsAreCheckBoxesInOrder)
{
    CheckGroup group;
    group.setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    group.setItems({QStringLiteral("x"), QStringLiteral("y")}); // replaces the items
    ASSERT_EQ(group.count(), 2);
    EXPECT_EQ(group.item(1)->text(), QStringLiteral("y"));
    QSignalSpy clicks(&group, &CheckGroup::itemClicked);
    group.item(1)->click();
    EXPECT_TRUE(group.isItemChecked(1));
    EXPECT_FALSE(group.isItemChecked(0));
    // Stops the test before clicks[0][0] is read from an empty list.
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 1);
    // An index past the end, here 5 with two items, reads as unchecked.
    EXPECT_FALSE(group.isItemChecked(5));
    // The first three boxes must have left the group already: no event loop runs in between that
    // could carry out a deferred delete.
    EXPECT_EQ(group.findChildren<QCheckBox*>().size(), 2);
}

} // namespace
} // namespace rq
