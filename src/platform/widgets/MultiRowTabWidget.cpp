/*
 * Wraps the tabs of a tab widget into rows by working out each tab's rectangle itself. layoutTabs
 * is the one source of these places: painting, mouse hits, tool tips, size hints and the
 * accessibility classes all ask it, and it computes them afresh on each call, so there is no
 * stored layout to invalidate. The widget installs its own bar in the constructor, and its other
 * methods cast tabBar() back to that type, so the bar must stay the one installed there. An
 * accessibility factory, installed once, reports the tabs where they are painted.
 */
#include "platform/widgets/MultiRowTabWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QToolTip>
#include <algorithm>

namespace rq {

namespace {

// Lays its tabs out in rows itself; the base class's single-row layout is used for nothing but
// the tabs' size hints.
class MultiRowTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit MultiRowTabBar(QWidget* parent) : QTabBar(parent)
    {
        setUsesScrollButtons(false);
        setExpanding(false);
        setDrawBase(false);
        setElideMode(Qt::ElideNone);
        // Makes Qt deliver the hover events from which event() keeps hover_.
        setAttribute(Qt::WA_Hover);
    }

    // A fixed width of every tab in pixels; 0: each tab as wide as its caption needs.
    int fixedTabWidth = 0;

    // Only the width is overridden; the height stays the style's. The row breaking in layoutTabs
    // goes through here, so a fixed width also decides how many tabs fit in a row.
    QSize tabSizeHint(int index) const override
    {
        QSize s = QTabBar::tabSizeHint(index);
        if (fixedTabWidth > 0)
            s.setWidth(fixedTabWidth);
        return s;
    }

    // Both vectors have one entry for every tab, hidden ones included, so a tab index can be used
    // on them directly. Row numbers count from the top as painted, after the selected tab's row
    // has been moved.
    struct Layout {
        std::vector<QRect> rects; // per tab; empty for hidden tabs
        std::vector<int> rowOf;   // per tab; -1 for hidden tabs
        int rows = 0;
        int height = 0;
    };

    // The parent's width is used, not the bar's own: sizeHint is built from this layout, so the
    // bar's width would depend on its own result.
    int layoutWidth() const
    {
        const QWidget* p = parentWidget();
        return std::max(1, p ? p->width() : width());
    }

    // Breaks the visible tabs into rows in index order, moves the selected tab's row to the
    // bottom, then stretches the rows and records the rectangles. All rows get the height of the
    // tallest tab.
    Layout layoutTabs() const
    {
        Layout l;
        const int n = count();
        l.rects.assign(static_cast<std::size_t>(n), QRect());
        l.rowOf.assign(static_cast<std::size_t>(n), -1);
        const int full = layoutWidth();
        std::vector<std::vector<int>> rows;
        int x = 0;
        int tabHeight = 0;
        for (int i = 0; i < n; ++i) {
            if (!isTabVisible(i))
                continue;
            const QSize s = tabSizeHint(i);
            tabHeight = std::max(tabHeight, s.height());
            // With a full width of 200, tabs of 90, 80 and 70 give two rows: 170 fits, 240 does
            // not. A tab wider than the full width still gets a row, since the first tab of a row
            // is placed without a check.
            if (rows.empty() || (x + s.width() > full && !rows.back().empty())) {
                rows.emplace_back();
                x = 0;
            }
            rows.back().push_back(i);
            x += s.width();
        }
        l.rows = static_cast<int>(rows.size());
        l.height = l.rows * tabHeight;
        // The row of the selected tab lies next to the page, as in a wrapped tab control; the other
        // rows keep their order above it.
        const int current = currentIndex();
        // The last row is not searched, as it already lies next to the page. Without a selected
        // tab, or with a hidden one, nothing matches and the order stays.
        for (std::size_t r = 0; r + 1 < rows.size(); ++r)
            if (std::find(rows[r].begin(), rows[r].end(), current) != rows[r].end()) {
                // Rows A B C D with the selected tab in B become A C D B.
                std::rotate(rows.begin() + static_cast<std::ptrdiff_t>(r),
                            rows.begin() + static_cast<std::ptrdiff_t>(r) + 1, rows.end());
                break;
            }
        for (int r = 0; r < l.rows; ++r) {
            const auto& row = rows[static_cast<std::size_t>(r)];
            int used = 0;
            for (int i : row)
                used += tabSizeHint(i).width();
            // Several rows fill the width, as a wrapped tab control does; a single row keeps its sizes.
            const int extra = l.rows > 1 ? std::max(0, full - used) : 0;
            int left = 0;
            for (std::size_t k = 0; k < row.size(); ++k) {
                // Each share is the difference of two running totals, so rounding loses no pixel:
                // 10 extra pixels over 3 tabs give 3, 3 and 4, and the row ends exactly at the
                // full width.
                const int share = extra * static_cast<int>(k + 1) / static_cast<int>(row.size()) -
                                  extra * static_cast<int>(k) / static_cast<int>(row.size());
                const int w = tabSizeHint(row[k]).width() + share;
                l.rects[static_cast<std::size_t>(row[k])] = QRect(left, r * tabHeight, w, tabHeight);
                l.rowOf[static_cast<std::size_t>(row[k])] = r;
                left += w;
            }
        }
        return l;
    }

    // Finds a tab by its painted place. Hidden tabs have empty rectangles and are never hit, while
    // disabled ones are returned, so callers check for that themselves. Returns -1 where there is
    // no tab.
    int indexAt(const QPoint& pos) const
    {
        const Layout l = layoutTabs();
        for (int i = 0; i < count(); ++i)
            if (l.rects[static_cast<std::size_t>(i)].contains(pos))
                return i;
        return -1;
    }

    QSize sizeHint() const override { return {layoutWidth(), layoutTabs().height}; }
    QSize minimumSizeHint() const override
    {
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            if (isTabVisible(i))
                widest = std::max(widest, tabSizeHint(i).width());
        return {widest, layoutTabs().height};
    }

protected:
    // Besides repainting, the size hint is announced as changed, because a new, removed or renamed
    // tab can alter the number of rows.
    void tabLayoutChange() override
    {
        QTabBar::tabLayoutChange();
        updateGeometry();
        update();
    }

    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        const Layout l = layoutTabs();
        const int current = currentIndex();
        // The selected tab last, so that its raised edges lie over its neighbours.
        std::vector<int> order;
        for (int i = 0; i < count(); ++i)
            if (i != current && isTabVisible(i))
                order.push_back(i);
        if (current >= 0 && isTabVisible(current))
            order.push_back(current);
        for (int i : order) {
            QStyleOptionTab opt;
            initStyleOption(&opt, i);
            // initStyleOption fills in the place from the single-row layout, so it is replaced by
            // the painted one.
            opt.rect = l.rects[static_cast<std::size_t>(i)];
            // The hover look is taken from hover_ alone, which follows the painted places.
            opt.state &= ~QStyle::State_MouseOver;
            if (i == hover_)
                opt.state |= QStyle::State_MouseOver;
            const int row = l.rowOf[static_cast<std::size_t>(i)];
            // Beginning and end are judged within the row, so each row is drawn with its own outer
            // edges.
            const bool first = i == firstInRow(l, row);
            const bool last = i == lastInRow(l, row);
            opt.position = first && last ? QStyleOptionTab::OnlyOneTab
                           : first       ? QStyleOptionTab::Beginning
                           : last        ? QStyleOptionTab::End
                                         : QStyleOptionTab::Middle;
            opt.selectedPosition = QStyleOptionTab::NotAdjacent;
            p.drawControl(QStyle::CE_TabBarTab, opt);
        }
    }

    // Selects on press and does not call the base class, which would look for the tab in its
    // single-row layout. The empty handlers below keep it out of the other mouse events for the
    // same reason.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton) {
            e->ignore();
            return;
        }
        const int i = indexAt(e->position().toPoint());
        if (i >= 0 && isTabEnabled(i))
            setCurrentIndex(i);
    }
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}

    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove: {
            const int i = indexAt(static_cast<QHoverEvent*>(e)->position().toPoint());
            // Repaints only when the pointer reaches another tab or leaves them, not on every
            // move.
            if (i != hover_) {
                hover_ = i;
                update();
            }
            return true;
        }
        case QEvent::HoverLeave:
            hover_ = -1;
            update();
            return true;
        // Over a gap, or a tab without a hint, a tip still showing from another tab is taken down.
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(e);
            const int i = indexAt(help->pos());
            if (i >= 0 && !tabToolTip(i).isEmpty())
                QToolTip::showText(help->globalPos(), tabToolTip(i), this);
            else
                QToolTip::hideText();
            return true;
        }
        default:
            return QTabBar::event(e);
        }
    }

private:
    // Rows are filled in index order and only moved as a whole, so the lowest index in a row is
    // its leftmost tab and the highest, found by lastInRow, its rightmost.
    static int firstInRow(const Layout& l, int row)
    {
        for (std::size_t i = 0; i < l.rowOf.size(); ++i)
            if (l.rowOf[i] == row)
                return static_cast<int>(i);
        return -1;
    }
    static int lastInRow(const Layout& l, int row)
    {
        for (std::size_t i = l.rowOf.size(); i-- > 0;)
            if (l.rowOf[i] == row)
                return static_cast<int>(i);
        return -1;
    }

    int hover_ = -1;
};

// One tab as accessibility tools see it: its caption, hint and state, and the place where the bar
// paints it (QTabBar's own accessible tabs report the places of its single-row layout).
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Holds only the bar and an index, and reads every answer from the bar when asked. After tabs
    // are inserted or moved it therefore describes whichever tab now has that index.
    TabAccessible(MultiRowTabBar* bar, int index) : bar_(bar), index_(index) {}

    // bar_ turns null when the bar is destroyed, and the index can outlive its tab when tabs are
    // removed; the methods that read the tab test this first.
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: {
            QString name = bar_->tabText(index_);
            // Drops the mark of the shortcut letter, so "&File" is read out as "File".
            return name.remove(QLatin1Char('&'));
        }
        case QAccessible::Description:
            return bar_->tabToolTip(index_);
        default:
            return {};
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.focusable = true;
        s.selected = bar_->currentIndex() == index_;
        // Keyboard focus belongs to the bar as a whole and is reported on its selected tab.
        s.focused = s.selected && bar_->hasFocus();
        s.disabled = !bar_->isTabEnabled(index_);
        s.invisible = !bar_->isTabVisible(index_) || !bar_->isVisible();
        s.offscreen = s.invisible;
        return s;
    }

    // The painted place of the tab, in screen coordinates; empty for a hidden tab.
    QRect rect() const override
    {
        if (!isValid() || !bar_->isTabVisible(index_))
            return {};
        const QRect r = bar_->layoutTabs().rects[static_cast<std::size_t>(index_)];
        return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Holds to the same conditions as a mouse press: a disabled or hidden tab cannot be
        // selected this way.
        if (name == pressAction() && isValid() && bar_->isTabEnabled(index_) && bar_->isTabVisible(index_))
            bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<MultiRowTabBar> bar_;
    int index_;
};

// The tab bar as accessibility tools see it: its tabs as children, found by the painted layout.
class TabBarAccessible : public QAccessibleWidget {
public:
    explicit TabBarAccessible(MultiRowTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    // The tabs' interfaces were registered in child(), so they are removed from Qt's registry here
    // along with the bar's.
    ~TabBarAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(tabs_))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->count(); }
    // Creates a tab's interface when it is first asked for and returns the same one afterwards.
    // The id from the registration is stored, not the pointer, so each later lookup goes through
    // Qt's registry.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= bar()->count())
            return nullptr;
        if (const auto it = tabs_.constFind(index); it != tabs_.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto* tab = new TabAccessible(bar(), index);
        tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    // Knows only interfaces already handed out by child(); any other gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = tabs_.constBegin(); it != tabs_.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }
    // Accessibility tools pass screen coordinates, which are mapped into the bar before the
    // painted layout is searched.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const int i = bar()->indexAt(bar()->mapFromGlobal(QPoint(x, y)));
        return i >= 0 ? child(i) : nullptr;
    }

private:
    MultiRowTabBar* bar() const { return static_cast<MultiRowTabBar*>(widget()); }
    // Mutable because child() is const but adds entries on demand.
    mutable QHash<int, QAccessible::Id> tabs_;
};

// Taking the name from staticMetaObject compares it in the form moc writes, namespace included.
// The null result for other classes leaves them to the remaining factories.
QAccessibleInterface* TabBarAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(MultiRowTabBar::staticMetaObject.className()) && object && object->isWidgetType())
        return new TabBarAccessible(static_cast<MultiRowTabBar*>(object));
    return nullptr;
}

} // namespace

MultiRowTabWidget::MultiRowTabWidget(QWidget* parent) : QTabWidget(parent)
{
    // Factories apply to the whole application, so a static local installs this one once, however
    // many widgets are created.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(TabBarAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    // QTabWidget requires its bar to be replaced before any tab is added, hence here.
    setTabBar(new MultiRowTabBar(this));
}

// The rectangle is in the tab bar's coordinates, not the widget's. An index out of range gives an
// empty one, like a hidden tab.
QRect MultiRowTabWidget::tabArea(int index) const
{
    const auto* bar = static_cast<const MultiRowTabBar*>(tabBar());
    if (index < 0 || index >= count())
        return {};
    return bar->layoutTabs().rects[static_cast<std::size_t>(index)];
}

void MultiRowTabWidget::setTabWidth(int pixels)
{
    auto* bar = static_cast<MultiRowTabBar*>(tabBar());
    // A negative width counts as 0, which means as wide as the caption needs.
    bar->fixedTabWidth = std::max(0, pixels);
    // A new width can change the number of rows and so the bar's height, which is why both the bar
    // and the widget announce new size hints.
    bar->updateGeometry();
    bar->update();
    updateGeometry();
}

int MultiRowTabWidget::rowCount() const
{
    return static_cast<const MultiRowTabBar*>(tabBar())->layoutTabs().rows;
}

} // namespace rq

#include "MultiRowTabWidget.moc"
