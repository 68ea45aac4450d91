// Where a top-level window starts: at its stored position when that still lies on a screen,
// otherwise centred on the primary screen.
#pragma once
#include <QList>
#include <QPoint>
#include <QRect>
#include <optional>

class QWidget;

namespace rq {

// A window whose top band shows this much on a screen can be seen and dragged by its title bar.
inline constexpr int MinVisibleWidth = 100;
inline constexpr int MinVisibleHeight = 50;

// True when the window rectangle lies enough on one of the screen areas: on one area its top edge
// shows, at least MinVisibleWidth pixels wide and MinVisibleHeight pixels high (all of a smaller
// window). The sign of the coordinates does not matter: screens left of or above the primary one
// have negative ones.
bool LiesOnScreens(const QRect& window, const QList<QRect>& screenAreas);

// The available areas (without task bars) of the screens, in desktop coordinates.
QList<QRect> AvailableScreenAreas();

// Moves the window to its stored top-left corner when the window lies enough on a screen there,
// otherwise centres it on the primary screen's available area.
void PlaceWindow(QWidget& window, std::optional<QPoint> stored);

}  // namespace rq
