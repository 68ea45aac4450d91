// The scroll bar under the chart: shows the chart's scroll state and moves its x window.
#pragma once
#include <QScrollBar>
#include <QTimer>

#include "platform/ChartModel.h"

namespace rq {

class ChartScrollBar : public QScrollBar {
    Q_OBJECT
public:
    static constexpr int SmallChange = 1;
    static constexpr int LargeChange = 20;
    static constexpr int SyncIntervalMs = 33;

    explicit ChartScrollBar(QWidget* parent = nullptr);
    void setModel(ChartModel* model);
    // Takes over the scroll state that the chart's owner set (also done on a timer).
    void sync();

private:
    void onAction(int action);
    ChartModel* model_ = nullptr;
    QTimer timer_;
    ChartScrollState shown_;
    bool syncing_ = false;
};

} // namespace rq
