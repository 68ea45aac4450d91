// The scope chart widget: paints a ChartModel with QPainter (black plot, bottom axis with the x
// window, right axis for the channels, optional left axis, legend), repaints at most about 30 times
// a second however fast points arrive, and reports the cursor position and double clicks.
#pragma once
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "platform/ChartModel.h"

namespace rq {

// One label of an axis: its value and its text.
struct ChartLabel {
    double value;
    QString text;
};

class ScopeChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int RepaintIntervalMs = 33;
    static constexpr int LegendColourWidth = 15;

    explicit ScopeChart(QWidget* parent = nullptr);

    void setModel(ChartModel* model);
    ChartModel* model() const { return model_; }
    // Asks for a repaint at the next tick (changes of the model are noticed without it).
    void markDirty();

    // Paints the whole chart into rect of any paint device (the widget, an image).
    void paintChart(QPainter& painter, const QRect& rect) const;
    // The plot rectangle for the widget's current size.
    QRect plotRect() const;
    // Axis values of series 0 (bottom axis, its vertical axis) at a pixel of the plot rectangle;
    // false when there is no series or the pixel lies outside the plot.
    bool valuesAt(const QPoint& pixel, double& x, double& y) const;
    // The caption text of the cursor read-out: both values truncated toward zero.
    static QString cursorCaption(double x, double y);
    // The labels of an axis from min to max at multiples of step, in the user's locale: fixed with the
    // decimals the step needs, or compact with a power of ten ("2.5E38", "1E-7") for extreme values.
    static QStringList axisLabelTexts(double min, double max, double step);

signals:
    // The mouse moved to a new pixel inside the plot (Chart1MouseMove).
    void cursorReadout(const QString& caption);
    // Chart1DblClick.
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct AxisScale {
        double min = 0;
        double max = 1;
        double pixelFrom = 0; // pixel of min
        double pixelTo = 1;   // pixel of max
        double toPixel(double v) const;
        double fromPixel(double p) const;
    };
    struct Layout {
        QRect plot;
        QRect legend;
        AxisScale bottom;
        AxisScale right;
        AxisScale left;
        bool leftShown = false;
        double bottomStep = 0;
        double rightStep = 0;
        double leftStep = 0;
        std::vector<ChartLabel> bottomLabels, rightLabels, leftLabels;
        std::vector<std::size_t> legendSeries; // in legend order
        int legendRowHeight = 0;
    };
    Layout computeLayout(const QRect& rect) const;
    void paintSeries(QPainter& painter, const Layout& layout) const;
    void onTick();

    ChartModel* model_ = nullptr;
    QTimer repaintTimer_;
    bool dirty_ = true;
    mutable std::uint64_t paintedRevision_ = ~std::uint64_t{0};
    mutable std::vector<ChartBucket> buckets_;
    QPoint lastCursor_{-1, -1};
};

} // namespace rq
