// The mouse entering and leaving a widget, sent to it directly.
#pragma once
#include <QApplication>
#include <QEnterEvent>
#include <QWidget>

namespace rq::test {

inline void enter(QWidget& w)
{
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&w, &e);
}

inline void leave(QWidget& w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}

}  // namespace rq::test
