#pragma once
// A Qt WebEngine view that is also a Browser for the core: addresses and
// documents cross as code page 1254. All views of the program share one
// profile, passed in by whoever creates them.
#include <QWebEngineView>
#include <chrono>
#include <optional>
#include <string>

#include "settings/Browser.h"

class QWebEngineProfile;

namespace pelorin {

class WebView : public QWebEngineView, public Browser {
    Q_OBJECT
  public:
    WebView(QWebEngineProfile* profile, QWidget* parent = nullptr);

    void Navigate(const std::string& url) override;
    int ReadyState() const override;
    // The main document's source exactly as the server sent it (not the
    // re-serialised DOM), converted as the result-page loader converts it;
    // nothing when no page has loaded, the last load failed, or the page is
    // not an http(s) page.
    std::optional<std::string> Document() override;
    std::string LocationURL() const override;
    // Runs the event loop for at most `limit`, leaving early on a load change.
    void WaitForChange(std::chrono::milliseconds limit) override;

  signals:
    void readyStateChanged(int state);

  private:
    void SetReadyState(int state);

    int readyState_ = 0;
    bool started_ = false;     // the engine has begun the load last asked for
    bool lastLoadOk_ = false;  // that load ended with success
};

// ProcessMessages handles the pending Qt events once.
class QtMessagePump : public MessagePump {
  public:
    void ProcessMessages() override;
};

}  // namespace pelorin
