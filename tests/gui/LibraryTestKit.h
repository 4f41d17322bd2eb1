#pragma once
// Helpers of the favourites, player, download and FLV player tests.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <memory>

#include "settings/qt/WebView.h"

class QWebEngineProfile;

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

// Web3 as the main window has it: a window of its own, never on screen,
// still rendering.
inline std::unique_ptr<WebView> OffScreenView(QWebEngineProfile* profile) {
    auto view = std::make_unique<WebView>(profile);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(120, 90);
    view->show();
    return view;
}

}  // namespace pelorin::test
