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

#include <curl/curl.h>

#include <memory>
#include <string>

#include "settings/qt/WebView.h"

class QWebEngineProfile;

namespace pelorin::test {

// The answer's body of a plain GET, bytes as they came; empty on failure.
inline std::string HttpGetBytes(const std::string& url) {
    std::string body;
    CURL* curl = curl_easy_init();
    if (!curl) return body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
            static_cast<std::string*>(out)->append(data, size * count);
            return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(curl) != CURLE_OK) body.clear();
    curl_easy_cleanup(curl);
    return body;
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
