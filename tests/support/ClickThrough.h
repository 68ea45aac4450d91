// Clicks a control the way a mouse does: at the control's centre, on its top-level window, so the
// click lands on whatever widget is really under that point (a covered control is not reached).
#pragma once
#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QTest>
#include <QWidget>

namespace rq::test {

// The widget that a mouse click at the centre of target would reach, found on target's window.
inline QWidget* widgetUnderCentre(QWidget* target)
{
    QWidget* top = target->window();
    const QPoint inTop = target->mapTo(top, target->rect().center());
    QWidget* hit = top->childAt(inTop);
    return hit ? hit : top;
}

// True when a click at target's centre reaches target itself (or one of its own children).
inline bool reachesUnderMouse(QWidget* target)
{
    QWidget* hit = widgetUnderCentre(target);
    return hit == target || target->isAncestorOf(hit);
}

// Clicks at target's centre on its top-level window: the press and release go to the widget that is
// really under that point. Returns that widget.
inline QWidget* clickUnderMouse(QWidget* target, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget* hit = widgetUnderCentre(target);
    const QPoint local = hit->mapFrom(target->window(), target->mapTo(target->window(), target->rect().center()));
    QTest::mouseClick(hit, button, Qt::NoModifier, local);
    QApplication::processEvents();
    return hit;
}

// A double click at target's centre (QTest's double click: the whole press/release sequence).
inline QWidget* doubleClickUnderMouse(QWidget* target)
{
    QWidget* hit = widgetUnderCentre(target);
    const QPoint local = hit->mapFrom(target->window(), target->mapTo(target->window(), target->rect().center()));
    QTest::mouseDClick(hit, Qt::LeftButton, Qt::NoModifier, local);
    QApplication::processEvents();
    return hit;
}

// Same as clickUnderMouse, at a point given in target's own coordinates (a row of a list, a tab).
inline QWidget* clickUnderMouseAt(QWidget* target, QPoint pointInTarget, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget* top = target->window();
    const QPoint inTop = target->mapTo(top, pointInTarget);
    QWidget* hit = top->childAt(inTop);
    if (!hit)
        hit = top;
    QTest::mouseClick(hit, button, Qt::NoModifier, hit->mapFrom(top, inTop));
    QApplication::processEvents();
    return hit;
}

}  // namespace rq::test
