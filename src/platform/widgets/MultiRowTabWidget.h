// A page control whose tabs wrap into as many rows as the width needs, each row stretched to the
// full width and the selected tab's row next to the page; otherwise a QTabWidget (pages, captions,
// tab hints, hidden tabs).
#pragma once
#include <QTabWidget>
#include <vector>

namespace rq {

class MultiRowTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit MultiRowTabWidget(QWidget* parent = nullptr);

    // Where tab i is drawn in the tab bar (empty for a hidden tab), and the number of tab rows.
    QRect tabArea(int index) const;
    int rowCount() const;
    // Every tab this many pixels wide (0: as wide as its caption needs).
    void setTabWidth(int pixels);
};

} // namespace rq
