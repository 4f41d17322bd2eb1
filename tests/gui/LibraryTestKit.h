#pragma once
// Helpers of the favourites, player, download and FLV player tests.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace pelorin::test {

// A double-click as a user makes it: press, release, double-click, release.
// (QTest's own leaves the button down before the double-click, which item
// views take for a drag.)
inline void DoubleClick(QWidget* widget, QPoint at) {
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &twice);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

}  // namespace pelorin::test
