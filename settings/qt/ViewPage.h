#pragma once
// The page inside every view of the program. It keeps the view to the
// addresses the program may show, sends links that ask for a new window to
// the default browser, and hands the messages its scripts write to the
// console to one listener (the thumbnail capture learns through it that
// fresh frames have been drawn).
#include <QWebEnginePage>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWebEngineNewWindowRequest;

namespace pelorin {

// Where a view may go. Every view shows http and https pages; of the local
// files, only `localPages` (the program's own blank and player pages), and
// nothing else at all: no other scheme is loaded or handed to the desktop.
// A link that asks for a new window opens in the default browser through
// `openOutside` when it is an http or https address and the user clicked
// it; without `openOutside`, such a link does nothing.
struct NavigationRules {
    std::vector<std::filesystem::path> localPages;
    std::function<void(const std::string& address)> openOutside;

    // For the view's own page and for a page's frames alike.
    bool Allows(const QUrl& url) const;
};

// True for an absolute http or https address with a host.
bool IsWebUrl(const QUrl& url);

class ViewPage : public QWebEnginePage {
    Q_OBJECT
  public:
    ViewPage(QWebEngineProfile* profile, std::shared_ptr<const NavigationRules> rules,
             QObject* parent);

    const NavigationRules& Rules() const { return *rules_; }

    // The next main-frame load of a data: address is allowed, once: the
    // program's own page given with setHtml (see WebView::ShowFramed).
    void AllowOwnHtmlOnce() { ownHtml_ = true; }

    void SetConsoleListener(std::function<void(const QString&)> listener) {
        listener_ = std::move(listener);
    }

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        if (listener_) listener_(message);
    }

  private:
    void NewWindowRequested(QWebEngineNewWindowRequest& request);

    std::shared_ptr<const NavigationRules> rules_;
    std::function<void(const QString&)> listener_;
    bool ownHtml_ = false;
};

}  // namespace pelorin
