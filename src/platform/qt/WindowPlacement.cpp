#include "platform/qt/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace rq {

bool LiesOnScreens(const QRect& window, const QList<QRect>& screenAreas)
{
    const int width = std::min(window.width(), MinVisibleWidth);
    const int height = std::min(window.height(), MinVisibleHeight);
    return std::any_of(screenAreas.begin(), screenAreas.end(), [&](const QRect& area) {
        const QRect shown = window.intersected(area);
        return !shown.isEmpty() && shown.top() == window.top() && shown.width() >= width && shown.height() >= height;
    });
}

QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen* s : QGuiApplication::screens())
        areas.append(s->availableGeometry());
    return areas;
}

void PlaceWindow(QWidget& window, std::optional<QPoint> stored)
{
    if (stored && LiesOnScreens(QRect(*stored, window.frameGeometry().size()), AvailableScreenAreas())) {
        window.move(*stored);
    } else if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        window.move(r.center() - QPoint(window.width() / 2, window.height() / 2));
    }
}

}  // namespace rq
