// The monitor window on the fake port: its layout, the poll and the link states, the display mirror,
// the keys, the motor test, the replies, leaving it, and its stored settings.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <set>

#include "params/URQ_Config.h"
#include "platform/widgets/ArrowKeyButton.h"
#include "platform/widgets/LedMatrixLine.h"
#include "platform/widgets/MotorSlider.h"
#include "platform/widgets/MultiRowTabWidget.h"
#include "support/AppHarness.h"
#include "support/ClickThrough.h"
#include "support/FrameTestText.h"
#include "support/SentFrames.h"
#include "ui_FDebug.h"

using namespace rq;
using rq::test::AppHarness;
using rq::test::SentFrame;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Starts the program in the harness's default identity, with the main window shown and the port
// open. A test opens the monitor itself with show(), so that it can store settings before.
struct MonitorWindow : ::testing::Test {
    AppHarness h;

    void SetUp() override
    {
        h.create();
        ASSERT_TRUE(h.showAndReturnToTerminal());
        ASSERT_TRUE(h.device->isOpen());
    }

    TFDebug& m() { return h.monitor(); }
    Ui::FDebug& u() { return m().ui(); }

    // Shows the monitor without a modal loop; the poll timer is stopped so that the test runs the ticks.
    void show()
    {
        m().show();
        m().Timer1->stop();
        QApplication::processEvents(); // the activation, which paints the captions again
        // Showing the monitor may already send requests; dropping them lets a test compare the
        // whole sequence of letters.
        h.device->written.clear();
    }
    void reply(char letter, const Bytes& payload, char address = 'a')
    {
        h.device->deliver(rqtest::ReplyFrame(address, letter, payload));
    }
    // An empty 'G' reply is the answer to the connect request 'g' and brings the link up.
    void connect() { reply('G', {}); }
    // Calls the poll handler directly, once for each 50 ms period of the stopped timer. Tests thus
    // count ticks instead of waiting: 20 ticks stand for one second.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            m().RxSwitch17Click();
    }
    std::vector<SentFrame> sent() const { return test::SentFrames(h.device->written); }
    std::string letters() const { return test::SentLetters(h.device->written); }
    std::vector<SentFrame> sent(char letter) const
    {
        std::vector<SentFrame> out;
        for (const SentFrame& f : sent())
            if (f.letter == letter)
                out.push_back(f);
        return out;
    }
    std::string line(int i) { return m().displayLine(i).text(); }
};


// ---- whether a control shows whole ----

// A caption as a button shows it: "&&" is one ampersand, a single '&' marks the shortcut.
QString ShownCaption(const QString& caption)
{
    // At an '&' the loop skips it and copies the next character as it is: "A && B" becomes "A & B"
    // and "&Open" becomes "Open". An '&' at the very end has nothing after it and is kept.
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

std::string Describe(const QWidget* w)
{
    // The geometry is relative to the parent, so the numbers in a message can be compared with the
    // layout.
    const QRect g = w->geometry();
    return w->objectName().toStdString() + " (" + w->metaObject()->className() + " " + std::to_string(g.x()) + "," +
           std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" + std::to_string(g.height()) + ")";
}

// Why the text of a label or button does not show whole; empty when it does.
std::string TextUnfit(const QWidget* w)
{
    const QFontMetrics fm = w->fontMetrics();
    auto needs = [&](int width, int height, const QRect& room) -> std::string {
        // A text exactly as large as its room still fits. The message gives both sizes, so a
        // failure shows how much is missing.
        if (width <= room.width() && height <= room.height())
            return {};
        return "text needs " + std::to_string(width) + "x" + std::to_string(height) + " in " +
               std::to_string(room.width()) + "x" + std::to_string(room.height());
    };
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        // Decides as QLabel does for automatic text. Measuring the tags of a rich text as
        // characters would report links as far too wide.
        const bool rich = l->textFormat() == Qt::RichText ||
                          (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        const QString text = rich ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text();
        if (text.isEmpty())
            return {};
        const int m = l->margin();
        // The label's margin lies inside its contents rectangle and is not free for text, so it is
        // taken off on all four sides.
        const QRect room = l->contentsRect().adjusted(m, m, -m, -m);
        if (l->wordWrap()) {
            // A word longer than the line makes the needed rectangle wider than the room.
            const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
            return needs(need.width(), need.height(), room);
        }
        return needs(fm.horizontalAdvance(text), fm.height(), room);
    }
    // Anything that is neither a label nor a button, or that has no caption, has no text to
    // measure here.
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    if (!b || b->text().isEmpty())
        return {};
    const QString text = ShownCaption(b->text());
    const QStyle* style = b->style();
    if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) {
        const bool radio = qobject_cast<const QRadioButton*>(b);
        // Indicator and spacing are asked from the style, since they differ between styles. The
        // caption has the rest of the width.
        const int indicator = style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth,
                                                 nullptr, b);
        const int spacing = style->pixelMetric(
            radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
        return needs(indicator + spacing + fm.horizontalAdvance(text), fm.height(), b->rect());
    }
    if (qobject_cast<const QPushButton*>(b)) {
        // The style takes off its frame and padding for this state of the button; the caption must
        // fit into what remains.
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        return needs(fm.horizontalAdvance(text), fm.height(),
                     style->subElementRect(QStyle::SE_PushButtonContents, &opt, b));
    }
    // Tool buttons: the text inside the frame.
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    return needs(fm.horizontalAdvance(text), fm.height(), b->rect().adjusted(frame, frame, -frame, -frame));
}

// Where the tab bar of tabs paints tab i.
QRect TabArea(const QTabWidget* tabs, int i)
{
    // The multi-row widget places its tabs itself, so it is asked for the painted place. The
    // result is used in the coordinates of the tab bar, as is tabRect().
    if (const auto* rows = qobject_cast<const MultiRowTabWidget*>(tabs))
        return rows->tabArea(i);
    return tabs->tabBar()->tabRect(i);
}

// Controls whose inside is their own business: checked as a whole, not descended into.
bool IsLeafControl(const QWidget* w)
{
    // The class is compared exactly, so a plain QWidget or QFrame is a container, while a QLabel,
    // itself derived from QFrame, is a leaf. Group boxes and tab widgets count as containers in
    // derived classes too.
    const QMetaObject* mo = w->metaObject();
    return mo != &QWidget::staticMetaObject && mo != &QFrame::staticMetaObject && !qobject_cast<const QGroupBox*>(w) &&
           !qobject_cast<const QTabWidget*>(w);
}

// Collects every showing control under container that does not lie whole inside its page or group,
// is smaller than it needs, is covered at its centre, or does not show its whole text.
void CollectUnfit(QWidget* container, std::set<std::string>& problems)
{
    // A tab widget is handled apart, because its direct children are the bar and Qt's inner stack.
    // Only the page in front is searched, so a caller has to click through the tabs to cover them
    // all.
    if (auto* tabs = qobject_cast<QTabWidget*>(container)) {
        QTabBar* bar = tabs->tabBar();
        if (!tabs->rect().contains(bar->geometry()))
            problems.insert("tab bar outside " + Describe(tabs));
        for (int i = 0; i < tabs->count(); ++i) {
            // Hidden tabs keep their index but have no place in the bar.
            if (!tabs->isTabVisible(i))
                continue;
            const QRect area = TabArea(tabs, i);
            const std::string tab = tabs->tabText(i).toStdString();
            if (area.isEmpty() || !bar->rect().contains(area))
                problems.insert("tab \"" + tab + "\" not whole in the tab bar");
            else if (bar->fontMetrics().horizontalAdvance(tabs->tabText(i)) > area.width())
                problems.insert("tab \"" + tab + "\" cuts its caption");
        }
        // QTabBar shows its arrow buttons when the tabs do not fit, and then some tabs are out of
        // reach without scrolling.
        for (const QWidget* arrow : bar->findChildren<QToolButton*>())
            if (arrow->isVisible())
                problems.insert("the tab bar of " + Describe(tabs) + " scrolls");
        QWidget* page = tabs->currentWidget();
        // The page's parent is the inner stack, so its corner is mapped to the tab widget before
        // the two rectangles are compared. The widget must have a page, since currentWidget() is
        // null without one.
        const QRect pageInTabs(page->mapTo(tabs, QPoint(0, 0)), page->size());
        if (!tabs->rect().contains(pageInTabs))
            problems.insert("page " + Describe(page) + " outside " + Describe(tabs));
        CollectUnfit(page, problems);
        return;
    }
    QRect title; // no child of a group lies over its title
    // Without a title the rectangle stays null and intersects nothing, so the check below then
    // finds no overlap.
    if (auto* group = qobject_cast<QGroupBox*>(container); group && !group->title().isEmpty()) {
        QStyleOptionGroupBox opt;
        opt.initFrom(group);
        opt.text = group->title();
        opt.lineWidth = 1;
        // The style places the title from these options, so frame and label are both named to get
        // the place where the group paints it.
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        title = group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
    }
    // Direct children only: a deeper control is compared with its own container when the recursion
    // reaches it, not with an outer one.
    for (QWidget* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A child that is a window of its own, such as a popup, is placed on the screen and not
        // inside the container.
        if (!w->isVisible() || w->isWindow())
            continue;
        if (!container->rect().contains(w->geometry()))
            problems.insert(Describe(w) + " not whole inside " + Describe(container));
        if (title.intersects(w->geometry()))
            problems.insert(Describe(w) + " over the title of " + Describe(container));
        // Containers are searched but not tested for being covered, because their own children may
        // well lie over their centre.
        if (!IsLeafControl(w) && !qobject_cast<QTabWidget*>(w)) {
            CollectUnfit(w, problems);
            continue;
        }
        if (qobject_cast<QTabWidget*>(w)) {
            CollectUnfit(w, problems);
        } else if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
            if (const std::string why = TextUnfit(w); !why.empty())
                problems.insert(Describe(w) + ": " + why);
        } else {
            // Spin edits show their longest value at their minimum size; so do lists, sliders and the rest.
            const QSize need = w->minimumSizeHint();
            if (w->width() < need.width() || w->height() < need.height())
                problems.insert(Describe(w) + " smaller than " + std::to_string(need.width()) + "x" +
                                std::to_string(need.height()));
        }
        // The centre of a tab widget belongs to its page, so the mouse test would fail there
        // without a reason.
        if (!qobject_cast<QTabWidget*>(w) && !test::reachesUnderMouse(w))
            problems.insert(Describe(w) + " covered by " + Describe(test::widgetUnderCentre(w)));
    }
}

// Shows the main window (its first show may open the monitor, which is left at once), then the
// monitor without a modal loop and with the poll stopped.
void ShowMonitor(AppHarness& h)
{
    // Five milliseconds is short enough to leave the monitor soon after it opens. The timer runs
    // before show(), because the opening may happen inside that call.
    QTimer leave;
    QObject::connect(&leave, &QTimer::timeout, [&h] {
        if (h.monitor().isVisible())
            h.monitor().BitBtn4->click();
    });
    leave.start(5);
    h.main().show();
    ASSERT_TRUE(AppHarness::waitFor([&h] { return h.main().FirstPaintPending == 0 && !h.monitor().isVisible(); }));
    // Gives a late opening another chance to be closed before the timer stops and the monitor is
    // shown for the test.
    QTest::qWait(20);
    leave.stop();
    h.monitor().show();
    h.monitor().Timer1->stop();
    QApplication::processEvents();
}

} // namespace

TEST(MonitorLayout, ConstructionSetsUpTheMulticopterWindow)
{
    AppHarness h;
    h.create();
    TFDebug& m = h.monitor();
    Ui::FDebug& u = m.ui();

    EXPECT_EQ(m.windowTitle(), QStringLiteral("Debug"));
    EXPECT_EQ(m.size(), QSize(978, 756));
    EXPECT_GE(m.minimumWidth(), 862);
    // Equal minimum and maximum fix the panel at 308 pixels, so a change of the window height
    // leaves it alone.
    EXPECT_EQ(u.Panel1->minimumHeight(), 308);
    EXPECT_EQ(u.Panel1->maximumHeight(), 308);
    EXPECT_EQ(h.ctx.applicationTitle, "Rotorquadra Tool");

    // The value group over the panel's full height, the narrow receive group right of it.
    EXPECT_EQ(u.GroupBox3->y(), u.GroupBox1->y());
    EXPECT_EQ(u.GroupBox3->height(), u.GB_DBAnalogOut->y() + u.GB_DBAnalogOut->height());
    // QRect::bottom() is y + height - 1, hence the + 1 to get the edge at 308.
    EXPECT_EQ(u.GroupBox3->geometry().bottom() + 1, 308);
    EXPECT_EQ(u.RxD->geometry(), QRect(u.GroupBox3->x() + u.GroupBox3->width(), u.RxD->y(), 28, 45));
    EXPECT_TRUE(u.RxD->title().isEmpty());
    EXPECT_EQ(u.LRxDaten->x(), 2);
    EXPECT_EQ(u.LRxDaten->y(), 15);
    EXPECT_EQ(u.LRxDaten->width(), 24);
    EXPECT_EQ(u.Panel4->x(), 5);
    EXPECT_EQ(u.Panel4->y(), 20);
    EXPECT_EQ(u.Panel4->width(), u.GroupBox3->width() - 10);
    EXPECT_EQ(u.Panel4->parentWidget(), u.GroupBox3);
    EXPECT_EQ(u.Label15->text(), QStringLiteral("Analogdaten:"));

    // The window has not been shown, so isVisible() would be false for all controls. isHidden()
    // finds the ones hidden on purpose.
    for (QWidget* w : std::initializer_list<QWidget*>{
             u.RBAnalog,   u.RBDigital,  u.GroupBox1,   u.GB_DBDigitalOut, u.GB_DBAnalogOut, u.TabInput,   u.SEAdresse,
             u.Label14,    u.BitBtn1,    u.SEAnzahlSPS, u.Label18,         u.Label17,        u.BTempWert1, u.BTempWert4,
             u.BTimeWert1, u.BTimeWert4, u.Label6,      u.Label9,          u.CBDebugOut,     u.BSync})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_TRUE(u.RBAnalog->isChecked());
    EXPECT_EQ(u.SEAdresse->value(), 0);
    EXPECT_EQ(u.SEAnzahlSPS->value(), 1);
    EXPECT_FALSE(u.GroupBox4->isHidden());
    EXPECT_FALSE(u.GroupBox6->isHidden());

    // The tabs in their order; the PLC identity's ones hidden, "Intervall" active.
    const struct {
        const char* title;
        bool visible;
    } tabs[] = {{"Steps", false}, {"Uhrzeit", false},  {"Intervall", true}, {"Info", false},
                {"Scope", true},  {"Motortest", true}, {"Control", true}};
    ASSERT_EQ(u.PageControl1->count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(u.PageControl1->tabText(i), QString::fromUtf8(tabs[i].title));
        EXPECT_EQ(u.PageControl1->isTabVisible(i), tabs[i].visible) << tabs[i].title;
    }
    EXPECT_EQ(u.PageControl1->currentWidget(), u.TabSheet1);

    // Qt shows "&&" as one ampersand.
    EXPECT_EQ(u.BitBtn4->text(), QStringLiteral("Controller flashen && Terminal..."));
    EXPECT_EQ(u.BitBtn5->text(), QStringLiteral("Exit"));
    EXPECT_EQ(u.RQ_WriteParam->text(), QStringLiteral("Settings..."));
    EXPECT_EQ(u.RQ_WriteParam->toolTip(), QStringLiteral("Gyro-Brain Parametereinstellungen"));

    // The display mirror: disabled until connected, the layout's line 3, the keys with their Tags.
    EXPECT_FALSE(u.PDisplay->isEnabled());
    // This is the text from the layout, without the trailing space. Showing the monitor writes the
    // line again, padded to 20 characters.
    EXPECT_EQ(m.displayLine(2).text(), " keine Displaydaten");
    // The Tag is the bit number of the key in the remote display request: BTaste3 with Tag 2 sends
    // 1 << 2 = 0x04.
    const struct {
        ArrowKeyButton* key;
        int tag;
        ArrowKeyButton::Direction direction;
    } keys[] = {{u.BTaste1, 0, ArrowKeyButton::Direction::Left},
                {u.BTaste2, 1, ArrowKeyButton::Direction::Right},
                {u.BTaste3, 2, ArrowKeyButton::Direction::Down},
                {u.BTaste4, 3, ArrowKeyButton::Direction::Up}};
    // Starting at -1 lets the first key sit at x = 0. Growing x positions prove the order on the
    // screen, from left to right.
    int left = -1;
    for (const auto& k : keys) {
        EXPECT_EQ(k.key->property("Tag").toInt(), k.tag);
        EXPECT_EQ(k.key->direction(), k.direction);
        EXPECT_EQ(k.key->size(), QSize(30, 30));
        EXPECT_GT(k.key->x(), left);
        left = k.key->x();
    }

    // Ranges of the spin edits and sliders.
    EXPECT_EQ(u.REDebugIntervall->minimum(), 50);
    EXPECT_EQ(u.REDebugIntervall->maximum(), 10000);
    EXPECT_EQ(u.REDebugIntervall->singleStep(), 50);
    EXPECT_EQ(u.RERemoteDisplayIntervall->value(), 150);
    EXPECT_EQ(u.SEAnzahlPunkte->value(), 200);
    // The first sliders are signed and the later ones unsigned; in the request both fill one byte.
    EXPECT_EQ(u.An0->minimum(), -127);
    EXPECT_EQ(u.An2->maximum(), 127);
    EXPECT_EQ(u.An3->maximum(), 255);
    EXPECT_EQ(u.Slider_ALLE->maximum(), 255);
    EXPECT_EQ(u.Slider_Vorne->singleStep(), 1);
    // The period is set at construction, but the timer starts when the monitor is shown.
    EXPECT_FALSE(m.Timer1->isActive());
    EXPECT_EQ(m.Timer1->interval(), 50);
}

TEST(MonitorLayout, PlcIdentityShowsItsBannerAndTitle)
{
    AppHarness h(Identity::Plc);
    h.create();
    EXPECT_EQ(h.ctx.applicationTitle, "Voltrino Downloader");
    TFDebug& m = h.monitor();
    m.show();
    QApplication::processEvents(); // the activation, which paints the captions again
    EXPECT_EQ(m.displayLine(0).text(), "--=== Voltrino ===--");
    m.ui().SEAdresse->setValue(2);
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Verbinde mit Voltrino..."));
    m.BitBtn4->click();
}

TEST(MonitorLayout, NarrowWindowKeepsTheSettingsButtonAndTabsInside)
{
    AppHarness h;
    h.create();
    TFDebug& m = h.monitor();
    m.show();
    // 862 is the smallest width the other layout tests use. The group at the right edge has to
    // move left with the window and still clear GroupBox2.
    m.resize(862, 756);
    QApplication::processEvents();
    for (QWidget* w : {static_cast<QWidget*>(m.ui().GroupBox6), static_cast<QWidget*>(m.ui().PageControl1)})
        EXPECT_LE(w->geometry().right(), 862) << w->objectName().toStdString();
    EXPECT_LT(m.ui().GroupBox2->geometry().right(), m.ui().GroupBox6->x());
    m.resize(978, 756);
    QApplication::processEvents();
    // The last pixel column of a 978 wide window is 977, so the group returns to its old gap of
    // two pixels.
    EXPECT_EQ(m.ui().GroupBox6->geometry().right(), 975);
    m.BitBtn4->click();
}

TEST(MonitorLayout, EveryControlOfEveryPageShowsWholeFromTheSmallestToTheDefaultSize)
{
    const struct {
        Identity identity;
        QSize size;
    } cases[] = {{Identity::Multicopter, {862, 420}}, {Identity::Multicopter, {920, 756}},
                 {Identity::Multicopter, {978, 756}}, {Identity::Plc, {862, 420}},
                 {Identity::Plc, {920, 756}},         {Identity::Plc, {978, 756}}};
    for (const auto& c : cases) {
        const bool plc = c.identity == Identity::Plc;
        SCOPED_TRACE(testing::Message() << (plc ? "PLC " : "multicopter ") << c.size.width() << "x"
                                        << c.size.height());
        // The identity is fixed when the harness is built, so each case gets a new one.
        AppHarness h(c.identity);
        h.create();
        ShowMonitor(h);
        TFDebug& m = h.monitor();
        Ui::FDebug& u = m.ui();
        m.resize(c.size);
        QApplication::processEvents();
        // Qt enlarges a window that is asked to go below its minimum. Without this check the case
        // could run at another size than it names.
        ASSERT_EQ(m.size(), c.size);
        // The PLC caption is the longest text of the lower panel.
        if (plc) {
            EXPECT_TRUE(u.LVersion->text().endsWith(QStringLiteral("open source"))) << u.LVersion->text().toStdString();
        }

        // Every page, chosen by a click on its tab under the mouse.
        QTabWidget* tabs = u.PageControl1;
        int pages = 0;
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            ++pages;
            SCOPED_TRACE(tabs->tabText(i).toStdString());
            // The click goes to the painted place of the tab, so a tab that is covered or cut off
            // also fails here.
            test::clickUnderMouseAt(tabs->tabBar(), TabArea(tabs, i).center());
            ASSERT_EQ(tabs->currentIndex(), i);
            std::set<std::string> problems;
            CollectUnfit(u.Panel1, problems);
            // All problems of a page are reported one by one, so a single run shows the whole
            // list.
            for (const std::string& p : problems)
                ADD_FAILURE() << p;
        }
        // Seven tabs exist; three are hidden in the multicopter and one in the PLC identity. The
        // count catches a page that vanishes and would otherwise be skipped in silence.
        EXPECT_EQ(pages, plc ? 6 : 4);
        m.BitBtn4->click();
    }
}

TEST_F(MonitorWindow, ShowingWritesTheBannerAndPollsWithTheConnectRequestUntilTheAck)
{
    m().show();
    EXPECT_TRUE(m().Timer1->isActive());
    EXPECT_EQ(line(0), "--= Rotorquadra  =--");
    EXPECT_EQ(line(1), "");
    EXPECT_EQ(line(2), " keine Displaydaten ");
    EXPECT_EQ(line(3), "");
    EXPECT_EQ(m().windowTitle(), h.main().windowTitle());
    EXPECT_EQ(u().LVersion->text(), h.main().windowTitle());

    h.device->written.clear();
    // Here the timer runs for real. Before the answer the poll sends nothing but connect requests,
    // so all frames seen must be 'g'.
    ASSERT_TRUE(AppHarness::waitFor([&] { return sent().size() >= 3; }));
    for (const SentFrame& f : sent()) {
        EXPECT_EQ(f.letter, 'g');
        EXPECT_EQ(f.address, 0);
        EXPECT_EQ(f.payload, (Bytes{0, 0, 0}));
    }
    EXPECT_FALSE(u().PDisplay->isEnabled());

    connect();
    EXPECT_TRUE(u().PDisplay->isEnabled());
    EXPECT_TRUE(u().CBDebugOut->isChecked());
    // The timer is stopped before the bytes are cleared, so that the ten ticks alone fill the
    // list.
    m().Timer1->stop();
    h.device->written.clear();
    ticks(10);
    EXPECT_EQ(letters().find('g'), std::string::npos) << letters();
    EXPECT_NE(letters().find('k'), std::string::npos) << letters();
}

// The request has 12 bytes: two with the switches, then from byte 3 on An0 to An7. -5 travels as
// 256 - 5 = 251 = 0xFB. Counted from RxSwitch17 as bit 0, RxSwitch18 is bit 1 of byte 0, and
// RxSwitch25 is bit 8, which is bit 0 of byte 1.
TEST_F(MonitorWindow, TheControlsReachTheDebugRequest)
{
    show();
    connect();
    u().An0->setValue(-5);
    u().An3->setValue(200);
    u().An4->setValue(7);
    u().An7->setValue(255);
    u().RxSwitch18->setChecked(true); // each switch runs a tick
    u().RxSwitch25->setChecked(true);
    ticks(4);
    const auto c = sent('c');
    ASSERT_FALSE(c.empty()) << letters();
    // The last request is taken, because an earlier one may have left between the two switches
    // with only one of them set.
    const Bytes& p = c.back().payload;
    ASSERT_EQ(p.size(), 12u);
    EXPECT_EQ(p[0], 0x02);
    EXPECT_EQ(p[1], 0x01);
    EXPECT_EQ(p[3], 0xFB);
    EXPECT_EQ(p[6], 200);
    EXPECT_EQ(p[7], 7);
    EXPECT_EQ(p[10], 255);
    EXPECT_EQ(p[11], 0);
}

TEST_F(MonitorWindow, AKeyHeldIsReportedInOneRemoteDisplayRequest)
{
    show();
    // Disabled while not connected: a click does nothing.
    const auto before = m().poll().PollTickCount;
    QTest::mousePress(u().BTaste3, Qt::LeftButton);
    QTest::mouseRelease(u().BTaste3, Qt::LeftButton);
    EXPECT_EQ(m().poll().PollTickCount, before);
    EXPECT_TRUE(h.device->written.empty());

    connect();
    QTest::mousePress(u().BTaste3, Qt::LeftButton); // runs a tick at once
    EXPECT_EQ(m().poll().PollTickCount, before + 1);
    ticks(40); // two seconds
    QTest::mouseRelease(u().BTaste3, Qt::LeftButton);
    ticks(12);
    // Named with an underscore, because h is the harness.
    const auto h_ = sent('h');
    ASSERT_GE(h_.size(), 3u);
    int reported = 0;
    for (const SentFrame& f : h_) {
        // 5 is the value while the parameter window is closed; with that window open the byte is
        // 255.
        EXPECT_EQ(f.payload[1], 5); // the parameter window is not shown
        // 0xFB masks out bit 2, the held key, so no other key may be reported.
        EXPECT_EQ(f.payload[2] & 0xFB, 0);
        reported += (f.payload[2] & 0x04) ? 1 : 0;
    }
    // The key is held for 40 ticks, over several requests, but counts as one press. If it were
    // repeated, the device would see several. It must be in the first request, so the press is not
    // delayed.
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(h_.front().payload[2], 0x04);
}

TEST_F(MonitorWindow, MotorTestSendsOnlyTheSliderValues)
{
    show();
    u().ChkMotorTest->setChecked(true);
    u().Slider_ALLE->setValue(128);
    for (MotorSlider* s : {u().Slider_Vorne, u().Slider_Hinten, u().Slider_Links, u().Slider_Rechts})
        EXPECT_EQ(s->value(), 128);
    u().Slider_Links->setValue(3); // still movable one by one
    ticks(20);
    // Twenty ticks give two 't' frames, one in ten ticks, and no 'g', although the link is down:
    // the motor test replaces the connect requests.
    EXPECT_EQ(letters(), "tt");
    for (const SentFrame& f : sent())
        EXPECT_EQ(f.payload, (Bytes{128, 128, 3, 128, 0, 0}));

    // Cleared, 't' carries zeros again; the sliders keep their positions.
    u().ChkMotorTest->setChecked(false);
    // Without the motor test an unconnected poll would send connect requests and no 't', so the
    // link is brought up first.
    connect();
    h.device->written.clear();
    ticks(10);
    ASSERT_EQ(sent('t').size(), 1u);
    EXPECT_EQ(sent('t')[0].payload, (Bytes{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(u().Slider_Vorne->value(), 128);
}

TEST_F(MonitorWindow, DisplayLinesAreMappedAndKeepTheLinkAlive)
{
    show();
    connect();
    // The device's character codes differ from Latin-1: 0xDF becomes the degree sign 0xB0, 0xE2
    // becomes 0xDF and 0xEF becomes 0xF6. Other characters pass unchanged.
    Bytes text{'2', '3', 0xDF, 'C', ' ', 0xE2, 0xEF, '%'};
    text.resize(21, 'x'); // more than twenty bytes: the line takes twenty
    reply('2', text);
    // The literal is split after \xB0 because the following C is a hex digit and would be read as
    // part of the escape. Eight characters and twelve 'x' fill the line; the 21st byte is dropped.
    EXPECT_EQ(line(2), std::string("23\xB0"
                                   "C \xDF\xF6%") +
                           std::string(12, 'x'));

    // 119 even ticks with one display line in between keep the link; 61 more without lose it.
    ticks(2 * 59);
    reply('0', Bytes(20, 'A'));
    ticks(2 * 60);
    EXPECT_TRUE(u().PDisplay->isEnabled());
    EXPECT_EQ(line(0), std::string(20, 'A'));
    ticks(2);
    EXPECT_FALSE(u().PDisplay->isEnabled());
    EXPECT_FALSE(u().CBDebugOut->isChecked());
    // Losing the link rewrites all four lines, so the 'A' text from the device does not stay on as
    // if it were current.
    EXPECT_EQ(line(0), "--= Rotorquadra  =--");
    EXPECT_EQ(line(1), "");
    EXPECT_EQ(line(2), "  Keine Verbindung  ");
    EXPECT_EQ(line(3), "");
    EXPECT_EQ(u().LUhrzeit->text(), QStringLiteral("??"));
    h.device->written.clear();
    ticks(3);
    // With the link down each tick sends a connect request again.
    EXPECT_EQ(letters(), "ggg");
}

TEST_F(MonitorWindow, StatusLinesWriteTheDisplayLines)
{
    show();
    StatusLines& lines = m().statusLines();
    lines.setLine(2, "Connecting...");
    lines.setLine(3, "Progress:  42%");
    lines.setLine(4, "ignored");
    lines.setLine(-1, "ignored");
    EXPECT_EQ(line(2), "Connecting...");
    EXPECT_EQ(line(3), "Progress:  42%");
    EXPECT_EQ(line(0), "--= Rotorquadra  =--");
}

// The bus is released at address 0 before the new address is used: first the 'i' frame, then on
// the next tick 'g' to address 3.
TEST_F(MonitorWindow, AddressChangeResetsTheLinkAndReleasesTheBus)
{
    show();
    connect();
    m().Timer1->start();
    u().SEAdresse->setValue(3);
    EXPECT_EQ(m().windowTitle(), QStringLiteral("Verbinde mit Rotorquadra..."));
    EXPECT_EQ(line(2), " Verbinde...        ");
    EXPECT_EQ(line(0), "--= Rotorquadra  =--");
    EXPECT_FALSE(u().PDisplay->isEnabled());
    EXPECT_EQ(u().LUhrzeit->text(), QStringLiteral("??"));
    EXPECT_TRUE(m().Timer1->isActive());
    // Only the first frame is compared, because the timer is running and could add requests behind
    // it.
    ASSERT_FALSE(sent().empty());
    EXPECT_EQ(sent()[0].letter, 'i');
    EXPECT_EQ(sent()[0].address, 0);
    EXPECT_EQ(sent()[0].payload, (Bytes{0, 0, 0, 0, 0, 0}));

    m().Timer1->stop();
    h.device->written.clear();
    ticks(1);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].letter, 'g');
    EXPECT_EQ(sent()[0].address, 3);
}

TEST_F(MonitorWindow, ClosingStopsTheMotorsThenReleasesTheBus)
{
    show();
    u().ChkMotorTest->setChecked(true);
    // 200 on the sliders makes sure that the zeros sent on closing do not come from their
    // positions.
    u().Slider_ALLE->setValue(200);
    connect();
    h.device->written.clear();
    u().BitBtn4->click();
    EXPECT_FALSE(m().isVisible());
    // The order is the point: the motors are stopped while the monitor still holds the bus, and
    // only then is the bus given up.
    ASSERT_EQ(letters(), "ti");
    EXPECT_EQ(sent()[0].address, 0);
    EXPECT_EQ(sent()[0].payload, (Bytes{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent()[1].address, 0);
    EXPECT_EQ(sent()[1].payload, (Bytes{0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(m().Timer1->isActive());
    EXPECT_FALSE(u().PDisplay->isEnabled());
    EXPECT_EQ(line(2), "  Keine Verbindung  ");
    // The version is forgotten, so the next connection has to ask for it anew; another device may
    // be attached by then.
    EXPECT_FALSE(m().poll().VersionKnown);
    EXPECT_TRUE(h.main().isVisible());
}

TEST(MonitorLeaving, ExitEndsTheProgramAndTheTerminalButtonDoesNot)
{
    const struct {
        const char* button;
        bool mainStays;
    } cases[] = {{"BitBtn5", false}, {"BitBtn4", true}};
    for (const auto& c : cases) {
        // Exit closes the main window and the port, so the next button needs a newly started
        // program.
        AppHarness h;
        h.create();
        ASSERT_TRUE(h.runWithMonitor([&] {
            // The click runs while the monitor is open; runWithMonitor() must then return,
            // whichever button was pressed.
            h.monitor().findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        })) << c.button;
        EXPECT_EQ(h.main().isVisible(), c.mainStays) << c.button;
        EXPECT_EQ(h.device->isOpen(), c.mainStays) << c.button;
    }
}

TEST_F(MonitorWindow, EscapeDoesNotCloseTheMonitor)
{
    show();
    // Escape closes a Qt dialog by default. Here the way out is through the buttons, which stop
    // the motors and release the bus.
    QTest::keyClick(&m(), Qt::Key_Escape);
    EXPECT_TRUE(m().isVisible());
    m().BitBtn4->click();
}

TEST_F(MonitorWindow, SettingsAreRestoredOnEveryShowAndSavedOnClose)
{
    h.settings.setValue("Debug", "SEAnzahlPunkte.Value", "500");
    h.settings.setValue("Debug", "REDebugIntervall.Value", "250");
    h.settings.setValue("Debug", "RERemoteDisplayIntervall.Value", "300");
    h.settings.setValue("Debug", "SEAnzahlSPS.Value", "3");
    h.settings.setValue("Debug", "An5.Value", "9");
    // The mask is stored as a signed 32-bit number: -2147483648 has just the top bit set and reads
    // back as 0x80000000.
    h.settings.setValue("Debug", "ActiveSeries", "-2147483648");
    h.settings.setValue("Debug", "FDebug.Left", "40");
    h.settings.setValue("Debug", "FDebug.Top", "50");
    h.settings.setValue("Debug", "WebAddress", "www.example.org");
    show();
    EXPECT_EQ(u().SEAnzahlPunkte->value(), 500);
    EXPECT_EQ(u().REDebugIntervall->value(), 250);
    EXPECT_EQ(u().RERemoteDisplayIntervall->value(), 300);
    EXPECT_EQ(u().SEAnzahlSPS->value(), 3);
    EXPECT_EQ(u().An5->value(), 9);
    EXPECT_TRUE(u().RBAnalog->isChecked());
    EXPECT_EQ(m().settings().ActiveSeries, 0x80000000u);
    EXPECT_EQ(m().pos(), QPoint(40, 50));
    EXPECT_NE(u().LWebLink->text().indexOf(QStringLiteral("href=\"http://www.example.org\"")), -1);

    // The restored intervals drive the poll: 'c' every tenth tick, 'h' every sixth.
    connect();
    // Sixty ticks stand for three seconds: 60 / 10 = 6 debug requests and 60 / 6 = 10 display
    // requests.
    ticks(60);
    EXPECT_EQ(sent('c').size(), 6u);
    EXPECT_EQ(sent('h').size(), 10u);

    u().An6->setValue(42);
    u().SEAnzahlPunkte->setValue(10);
    m().move(60, 70);
    m().BitBtn4->click();
    EXPECT_EQ(h.settings.value("Debug", "An6.Value"), "42");
    // An5 was not touched since the show, so its restored value is written back unchanged.
    EXPECT_EQ(h.settings.value("Debug", "An5.Value"), "9");
    EXPECT_EQ(h.settings.value("Debug", "SEAnzahlPunkte.Value"), "10");
    EXPECT_EQ(h.settings.value("Debug", "REDebugIntervall.Value"), "250");
    EXPECT_EQ(h.settings.value("Debug", "RBAnalog.Checked"), "1");
    EXPECT_EQ(h.settings.value("Debug", "RBDigital.Checked"), "0");
    // The chart took its mask at the first show of this run; the close stores the chart's mask.
    EXPECT_EQ(h.settings.value("Debug", "ActiveSeries"), "65535");
    EXPECT_EQ(h.settings.value("Debug", "FDebug.Left"), "60");
    EXPECT_EQ(h.settings.value("Debug", "FDebug.Top"), "70");

    // Every show restores them again.
    h.settings.setValue("Debug", "An6.Value", "5");
    show();
    EXPECT_EQ(u().An6->value(), 5);
    m().BitBtn4->click();
}

TEST_F(MonitorWindow, SettingsButtonStopsThePollAndShowsTheParameterWindowModally)
{
    show();
    connect();
    m().Timer1->start();
    bool shown = false;
    bool pollStoppedAtShow = false;
    bool pollRunsAgain = false;
    std::vector<SentFrame> whileShown;
    // Runs inside the 50 ms wait before the parameter window opens.
    QTimer::singleShot(0, [&] { pollStoppedAtShow = !h.windows->FRQ_Config->isVisible() && !m().Timer1->isActive(); });
    // The click on the settings button returns after the parameter window closes, so this is
    // queued to run while it is open. 400 ms leaves room for the 50 ms wait and the opening.
    QTimer::singleShot(400, [&] {
        shown = h.windows->FRQ_Config->isVisible();
        pollRunsAgain = m().Timer1->isActive();  // the parameter window starts it again when shown
        h.device->written.clear();
        ticks(6);
        whileShown = sent('h');
        // Ends the modal window; without it the click below would not return.
        h.windows->FRQ_Config->reject();
    });
    u().RQ_WriteParam->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(pollStoppedAtShow);
    EXPECT_TRUE(pollRunsAgain);
    ASSERT_FALSE(whileShown.empty());
    EXPECT_EQ(whileShown[0].payload[1], 255); // the remote display hears that the parameter window is open
}

TEST_F(MonitorWindow, VersionReplyChecksCompatibility)
{
    show();
    connect();
    m().Timer1->start();
    h.device->written.clear();
    // The first two bytes are the version, V1.74, and the third is the number compared with the
    // program's own: 7 against 8. The mismatch stops the poll, locks the settings button and sends
    // nothing.
    reply('V', {1, 74, 7, 1});
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_EQ(h.dialogs.boxes[0].caption, "WARNUNG");
    EXPECT_EQ(h.dialogs.boxes[0].text, "Gyro-Brain V1.74 ist NICHT kompatibel zum Rotorquadra-Tool ! (PC:8\xA0!=\xA0uC:7)"
                                       "\n\rSETTINGS deaktiviert !\n\rUpdatefunktionen noch aktiv !");
    EXPECT_EQ(h.dialogs.boxes[0].icon, MsgIcon::Error);
    EXPECT_FALSE(m().Timer1->isActive());
    EXPECT_FALSE(u().RQ_WriteParam->isEnabled());
    EXPECT_TRUE(h.device->written.empty());

    // The third byte, 3, differs from 8 as well, but with 2 in the fourth byte no second box
    // appears: a connect request goes out and the button is released. With 0 in the fourth byte it
    // is locked again.
    reply('V', {0, 12, 3, 2});
    EXPECT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_EQ(letters(), "g");
    EXPECT_TRUE(u().RQ_WriteParam->isEnabled());
    reply('V', {0, 12, 3, 0});
    EXPECT_FALSE(u().RQ_WriteParam->isEnabled());

    // The version is known: even ticks ask for the channel names now.
    h.device->written.clear();
    // Two ticks are sure to contain an even one, whatever the counter stands at.
    ticks(2);
    ASSERT_EQ(sent('a').size(), 1u);
    EXPECT_TRUE(sent('v').empty());
}

TEST_F(MonitorWindow, ChannelNamesProgramStatusAndDebugData)
{
    show();
    // The spaces around the name are trimmed and the text ends at the zero byte.
    Bytes name{' ', 'G', 'y', 'r', 'o', ' ', 0};
    reply('A', name, '5');
    EXPECT_EQ(m().windowTitle(), QStringLiteral("5"));
    // In this identity the analog traces start at series 0, so index 5 is series 5 without an
    // offset.
    EXPECT_EQ(m().scope().chart().series(5).title(), "Gyro");
    EXPECT_EQ(m().scope().chart().series(4).title(), "Analog4");
    // The index of the next request moves on by one per accepted reply; it does not jump to the
    // index that the reply carried.
    EXPECT_EQ(m().poll().NameIndex, 1);
    // 'a' is 97 and '0' is 48, which gives 49. A reply beyond the series must not move the request
    // index either.
    reply('A', name, 'a'); // index 49: beyond the series, only the caption
    EXPECT_EQ(m().windowTitle(), QStringLiteral("49"));
    EXPECT_EQ(m().poll().NameIndex, 1);

    reply('I', {2});
    EXPECT_EQ(u().LStepStatus->text(), QStringLiteral("Stopped !"));
    EXPECT_TRUE(u().BStepStop->isChecked());
    EXPECT_FALSE(u().BStepRun->isChecked());

    // A count of 30 stands for a link that has been silent for a while; a debug record has to set
    // it back to 0.
    m().poll().NoDataTicks = 30;
    std::string shown;
    for (int i = 0; i < 3; ++i) {
        Bytes record(66, 0);
        record[0] = 1;
        reply('D', record);
        // The receive mark turns one step with each record, so three records show three different
        // characters.
        shown += u().LRxDaten->text().toStdString();
    }
    EXPECT_EQ(shown, "|/-");
    EXPECT_EQ(m().poll().NoDataTicks, 0u);
    EXPECT_EQ(u().LStepStatus->text(), QStringLiteral("Running..."));
}
