#pragma once
// A browser page that hands the messages its scripts write to the console to
// one listener: the thumbnail capture learns through it that fresh frames
// have been drawn.
#include <QWebEnginePage>
#include <functional>

namespace pelorin {

class FencePage : public QWebEnginePage {
    Q_OBJECT
  public:
    FencePage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

    void SetConsoleListener(std::function<void(const QString&)> listener) {
        listener_ = std::move(listener);
    }

  protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        if (listener_) listener_(message);
    }

  private:
    std::function<void(const QString&)> listener_;
};

}  // namespace pelorin
