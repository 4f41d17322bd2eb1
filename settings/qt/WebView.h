#pragma once
// A Qt WebEngine view that is also a Browser for the core: addresses and
// documents cross as code page 1254. All views of the program share one
// profile, passed in by whoever creates them.
#include <QWebEngineView>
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
    // re-serialised DOM), or nothing when no page has loaded.
    std::optional<std::string> Document() override;
    std::string LocationURL() const override;
    // Runs the event loop for at most `limit`, leaving early on a load change.
    void WaitForChange(std::chrono::milliseconds limit) override;

signals:
    void readyStateChanged(int state);

private:
    int readyState_ = 0;
};

// ProcessMessages handles the pending Qt events once.
class QtMessagePump : public MessagePump {
public:
    void ProcessMessages() override;
};

}  // namespace pelorin
