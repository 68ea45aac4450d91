// A bar graph of a few signed values: each bar a column of segments lit from the bottom up to its
// position, in three colour zones (dark and lit colour each).
#pragma once
#include <QColor>
#include <QWidget>
#include <vector>

namespace rq {

class SpectrumBars : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int barCount READ barCount WRITE setBarCount)
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int barWidth READ barWidth WRITE setBarWidth)
    Q_PROPERTY(int spacing READ spacing WRITE setSpacing)
public:
    // One colour zone: the segments from the zone's lower bound (a fraction of the height) upward.
    struct Zone {
        double from; // 0 = bottom, 1 = top
        QColor dark;
        QColor lit;
    };

    static constexpr int SegmentHeight = 3;
    static constexpr int SegmentGap = 1;

    explicit SpectrumBars(QWidget* parent = nullptr);

    int barCount() const { return static_cast<int>(positions_.size()); }
    void setBarCount(int count);
    int minimum() const { return minimum_; }
    void setMinimum(int value);
    int maximum() const { return maximum_; }
    void setMaximum(int value);
    int barWidth() const { return barWidth_; }
    void setBarWidth(int width);
    int spacing() const { return spacing_; }
    void setSpacing(int spacing);
    // Zones from the bottom up; the first starts at 0.
    void setZones(std::vector<Zone> zones);

    // A position outside the range shows as the nearer bound.
    void setPosition(int bar, int value);
    int position(int bar) const;

    QRect barRect(int bar) const;
    // Number of segments of a bar and how many of them the bar's position lights.
    int segmentCount() const;
    int litSegments(int bar) const;
    // The colour of segment s (0 = bottom) of a lit or dark bar.
    QColor segmentColour(int segment, bool lit) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<int> positions_;
    std::vector<Zone> zones_;
    int minimum_ = 0;
    int maximum_ = 100;
    int barWidth_ = 20;
    int spacing_ = 5;
};

} // namespace rq
