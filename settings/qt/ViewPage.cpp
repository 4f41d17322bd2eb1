#include "settings/qt/ViewPage.h"

#include <QTimer>
#include <QUrl>

namespace pelorin {
namespace {

// The page a link that asks for a new window gets: it never loads anything.
// The engine asks it first whether it may go to the link's address; that
// address goes to the default browser, and the page ends itself.
class OutsideLinkPage : public QWebEnginePage {
  public:
    OutsideLinkPage(QWebEngineProfile* profile, std::shared_ptr<const NavigationRules> rules,
                    QObject* parent)
        : QWebEnginePage(profile, parent), rules_(std::move(rules)) {}

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (!isMainFrame || handled_) return false;
        handled_ = true;
        deleteLater();
        if (IsWebUrl(url) && rules_->openOutside) {
            // From the event loop, not inside the engine's question: opening
            // may show a message box.
            QTimer::singleShot(0, parent(),
                               [rules = rules_, address = url.toEncoded().toStdString()] {
                                   rules->openOutside(address);
                               });
        }
        return false;
    }

  private:
    std::shared_ptr<const NavigationRules> rules_;
    bool handled_ = false;
};

}  // namespace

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
    : QWebEnginePage(profile, parent), rules_(std::move(rules)) {}

bool ViewPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    if (rules_->Allows(url)) return true;
    // A frame's empty document can read nothing: it is the frame's page's own.
    if (!isMainFrame && url.scheme() == u"about") {
        return url.path() == u"blank" || url.path() == u"srcdoc";
    }
    return false;
}

QWebEnginePage* ViewPage::createWindow(WebWindowType) {
    // Parented to this page, so that it goes with the view even when the
    // engine never asks it anything.
    return new OutsideLinkPage(profile(), rules_, this);
}

}  // namespace pelorin
