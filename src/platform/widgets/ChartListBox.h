// The series list beside the chart: one entry per series with a check mark for its visibility;
// F2 renames the selected series through an input box. Titles and check marks follow the series on
// their own, so binding the list again after a change of titles is not needed (it does no harm).
#pragma once
#include <QListWidget>
#include <QTimer>
#include <cstdint>

#include "platform/ChartModel.h"

namespace rq {

class Dialogs;

class ChartListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int SyncIntervalMs = 100;

    explicit ChartListBox(QWidget* parent = nullptr);
    // Binds the list to a chart (nullptr detaches it) and lists its series.
    void setChart(ChartModel* chart);
    ChartModel* chart() const { return chart_; }
    // The input box of the rename; without one a Qt input dialog is used.
    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    // Brings titles and check marks up to date with the series (also done on a timer).
    void sync();
    // The rename of F2 for the selected entry: "Change Series Title" / "New Series Title:",
    // filled with the title; OK with a text sets it. Returns whether a title changed.
    bool renameSelected();

signals:
    // After each mouse click in the list (OnOtherItemsChange).
    void otherItemsChange();
    // The list lost the focus (OnExit).
    void exited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void onItemChanged(QListWidgetItem* item);
    ChartModel* chart_ = nullptr;
    Dialogs* dialogs_ = nullptr;
    QTimer timer_;
    std::uint64_t syncedRevision_ = ~std::uint64_t{0};
    bool syncing_ = false;
};

} // namespace rq
