#include "platform/widgets/ChartScrollBar.h"

namespace rq {

ChartScrollBar::ChartScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent)
{
    setSingleStep(SmallChange);
    setPageStep(LargeChange);
    connect(this, &QAbstractSlider::actionTriggered, this, &ChartScrollBar::onAction);
    timer_.setInterval(SyncIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &ChartScrollBar::sync);
    timer_.start();
}

void ChartScrollBar::setModel(ChartModel* model)
{
    model_ = model;
    shown_ = ChartScrollState{};
    shown_.min = 1; // differs from every real state, so the next sync writes all
    shown_.max = 0;
    sync();
}

void ChartScrollBar::sync()
{
    if (!model_ || isSliderDown())
        return;
    const ChartScrollState& s = model_->scrollBar();
    if (s == shown_)
        return;
    syncing_ = true;
    setRange(s.min, std::max(s.min, s.max));
    setValue(s.position);
    setEnabled(s.enabled);
    syncing_ = false;
    shown_ = s;
}

void ChartScrollBar::onAction(int)
{
    if (!model_ || syncing_)
        return;
    // The slider position already holds the target of the action.
    model_->scrollTo(sliderPosition());
    shown_ = model_->scrollBar();
}

} // namespace rq
