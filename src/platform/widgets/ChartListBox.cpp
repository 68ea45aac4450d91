/*
 * Mirrors the series of a chart as checkable list entries, where row i stands for series i. Model
 * changes come in through sync(), which the timer runs and which does nothing while the series
 * revision is unchanged. User changes go back through onItemChanged() and renameSelected(). The
 * syncing_ flag separates the two directions, so that filling the list is not taken for user
 * input.
 */
#include "platform/widgets/ChartListBox.h"

#include <QInputDialog>
#include <QKeyEvent>

#include "platform/Cp1252.h"
#include "platform/Dialogs.h"

namespace rq {

namespace {

QString ToQString(const std::string& cp1252)
{
    return QString::fromStdString(Utf8FromCp1252(cp1252));
}

} // namespace

ChartListBox::ChartListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::Text, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    // itemChanged also fires for changes made by code, hence the syncing_ check in the slot.
    connect(this, &QListWidget::itemChanged, this, &ChartListBox::onItemChanged);
    timer_.setInterval(SyncIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &ChartListBox::sync);
    timer_.start();
}

void ChartListBox::setChart(ChartModel* chart)
{
    chart_ = chart;
    syncing_ = true;
    clear();
    syncing_ = false;
    // Forgets the last revision, so that the sync() below refills the list even if the new chart
    // has the same revision as the old one.
    syncedRevision_ = ~std::uint64_t{0};
    sync();
}

void ChartListBox::sync()
{
    if (!chart_ || chart_->seriesRevision() == syncedRevision_)
        return;
    syncing_ = true;
    const int n = static_cast<int>(chart_->seriesCount());
    // takeItem() hands over ownership, so the entry must be deleted here.
    while (count() > n)
        delete takeItem(count() - 1);
    for (int i = 0; i < n; ++i) {
        const ChartSeries& s = chart_->series(static_cast<std::size_t>(i));
        QListWidgetItem* it = item(i);
        // Rows are visited in ascending order, so a missing item is appended exactly at row i:
        // with 3 entries and 5 series, rows 3 and 4 are created.
        if (!it) {
            it = new QListWidgetItem(this);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            it->setForeground(QColor(0xC0, 0xC0, 0xC0));
        }
        const QString title = ToQString(s.title());
        // Writing just the differences avoids needless change signals and repaints.
        if (it->text() != title)
            it->setText(title);
        // A new item has no check state yet (it would read as unchecked), so it always gets one.
        const Qt::CheckState state = s.active() ? Qt::Checked : Qt::Unchecked;
        if (!it->data(Qt::CheckStateRole).isValid() || it->checkState() != state)
            it->setCheckState(state);
    }
    syncing_ = false;
    syncedRevision_ = chart_->seriesRevision();
}

void ChartListBox::onItemChanged(QListWidgetItem* item)
{
    if (syncing_ || !chart_)
        return;
    const int i = row(item);
    // The list can lag behind the chart until the next sync, so a row may no longer have a series.
    if (i < 0 || static_cast<std::size_t>(i) >= chart_->seriesCount())
        return;
    ChartSeries& s = chart_->series(static_cast<std::size_t>(i));
    const bool active = item->checkState() == Qt::Checked;
    // itemChanged does not tell which property changed, so the model is touched only if the check
    // mark really differs.
    if (s.active() != active)
        s.setActive(active);
}

bool ChartListBox::renameSelected()
{
    QListWidgetItem* it = currentItem();
    // In an extended selection the current item can be deselected, for example by a Ctrl+click,
    // and is then not renamed.
    if (!chart_ || !it || !it->isSelected())
        return false;
    const int i = row(it);
    if (i < 0 || static_cast<std::size_t>(i) >= chart_->seriesCount())
        return false;
    ChartSeries& s = chart_->series(static_cast<std::size_t>(i));
    static const std::string caption = "Change Series Title";
    static const std::string prompt = "New Series Title:";
    std::optional<std::string> text;
    if (dialogs_) {
        text = dialogs_->inputBox(caption, prompt, s.title());
    } else {
        bool ok = false;
        const QString v = QInputDialog::getText(this, ToQString(caption), ToQString(prompt), QLineEdit::Normal,
                                                ToQString(s.title()), &ok);
        if (ok)
            text = Cp1252FromUtf8(v.toStdString());
    }
    // A cancelled dialog leaves text unset; an empty title is refused in the same way.
    if (!text || text->empty())
        return false;
    s.setTitle(*text);
    // Shows the new title at once instead of at the next timer tick.
    sync();
    return true;
}

void ChartListBox::keyPressEvent(QKeyEvent* event)
{
    // F2 is consumed even when nothing was renamed, so the base class does not see it.
    if (event->key() == Qt::Key_F2) {
        renameSelected();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void ChartListBox::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first, so that listeners find the selection and check marks already
    // updated.
    QListWidget::mouseReleaseEvent(event);
    emit otherItemsChange();
}

void ChartListBox::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    emit exited();
}

} // namespace rq
