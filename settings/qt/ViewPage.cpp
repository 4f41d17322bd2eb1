#include "settings/qt/ViewPage.h"

#include <QTimer>
#include <QUrl>
#include <QWebEngineNewWindowRequest>

namespace pelorin {

bool IsWebUrl(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool NavigationRules::Allows(const QUrl& url) const {
    if (IsWebUrl(url)) return true;
    if (!url.isLocalFile()) return false;
    const std::filesystem::path file =
        std::filesystem::path(url.toLocalFile().toStdString()).lexically_normal();
    for (const auto& page : localPages) {
        if (page.lexically_normal() == file) return true;
    }
    return false;
}

ViewPage::ViewPage(QWebEngineProfile* profile, std::shared_ptr<const NavigationRules> rules,
                   QObject* parent)
    : QWebEnginePage(profile, parent), rules_(std::move(rules)) {
    connect(this, &QWebEnginePage::newWindowRequested, this, &ViewPage::NewWindowRequested);
}

bool ViewPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    if (isMainFrame && ownHtml_) {
        ownHtml_ = false;
        if (url.scheme() == u"data") return true;
    }
    if (rules_->Allows(url)) return true;
    // A frame's empty document can read nothing: it is the frame's page's own.
    if (!isMainFrame && url.scheme() == u"about") {
        return url.path() == u"blank" || url.path() == u"srcdoc";
    }
    return false;
}

// No page is ever made for a new window: a page made for it runs what the
// opener writes into it (the engine builds its document with the opener's
// settings before this page hears of it), and could later navigate with no
// click at all. Without a page the engine drops the window at once.
QWebEnginePage* ViewPage::createWindow(WebWindowType) { return nullptr; }

// The new window's address comes from the request alone: it opens in the
// default browser when it is a web address and the user's gesture in this
// page asked for it. A window opened empty, to be written into or sent on
// by a script, opens nothing.
void ViewPage::NewWindowRequested(QWebEngineNewWindowRequest& request) {
    const QUrl url = request.requestedUrl();
    if (!request.isUserInitiated() || !IsWebUrl(url) || !rules_->openOutside) return;
    // From the event loop, not inside the engine's question: opening may
    // show a message box.
    QTimer::singleShot(0, this, [rules = rules_, address = url.toEncoded().toStdString()] {
        rules->openOutside(address);
    });
}

}  // namespace pelorin
