#pragma once
// A Qt WebEngine view that is also a Browser for the core: addresses and
// documents cross as code page 1254. All views of the program share one
// profile, passed in by whoever creates them. A view goes only where its
// navigation rules allow (see ViewPage).
#include <QUrl>
#include <QWebEngineView>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "settings/Browser.h"
#include "settings/qt/ViewPage.h"

class QWebEngineLoadingInfo;
class QWebEngineProfile;

namespace pelorin {

class WebView : public QWebEngineView, public Browser {
    Q_OBJECT
  public:
    // Without rules, the view shows http and https pages only and links
    // that ask for a new window do nothing.
    explicit WebView(QWebEngineProfile* profile, QWidget* parent = nullptr,
                     std::shared_ptr<const NavigationRules> rules = nullptr);

    ViewPage* Page() const { return page_; }
    // How many times Navigate was called.
    int Navigations() const { return navigations_; }

    // An address the rules refuse is not loaded: the load ends at once with
    // no document, and the view keeps what it showed.
    void Navigate(const std::string& url) override;
    // Shows `html` (UTF-8) as the page at `base`, an http or https address,
    // in place of `address`, which the page frames: LocationURL then gives
    // `address` while the view shows that page. An `address` the rules
    // refuse ends at once, as Navigate does.
    void ShowFramed(const std::string& address, const std::string& base, const std::string& html);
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
    // The bookkeeping of a new load of `asked`, which shows as `target`;
    // false when it has ended at once (refused or unreadable).
    bool BeginLoad(const QUrl& asked, const QUrl& target);
    void SetReadyState(int state);
    void LoadingChanged(const QWebEngineLoadingInfo& info);

    ViewPage* page_;
    int navigations_ = 0;
    int readyState_ = 0;
    bool started_ = false;     // the engine has begun the load last asked for
    bool lastLoadOk_ = false;  // that load ended with success
    // The engine's own load as its signals tell it: running or not, and the
    // address it started with.
    bool engineLoading_ = false;
    QUrl engineUrl_;
    // What the last Navigate replaced: a load still running then, and its
    // address; and the address asked for.
    bool replacing_ = false;
    QUrl replacedUrl_;
    QUrl target_;
    // The address the page at target_ frames (ShowFramed); empty otherwise.
    QUrl framed_;
};

// ProcessMessages handles the pending Qt events once.
class QtMessagePump : public MessagePump {
  public:
    void ProcessMessages() override;
};

}  // namespace pelorin
