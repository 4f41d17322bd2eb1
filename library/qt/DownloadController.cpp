#include "library/qt/DownloadController.h"

#include <QTimer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <algorithm>

#include "library/FavoritesStore.h"
#include "library/qt/DownloadSaver.h"
#include "search/ResultTable.h"
#include "search/Sources.h"
#include "search/qt/Web3Guard.h"
#include "settings/Language.h"
#include "settings/qt/Dialogs.h"
#include "settings/qt/QtText.h"
#include "settings/qt/WebView.h"

namespace pelorin {
namespace {

constexpr std::size_t kRememberedFiles = 16;

// A file name made of the identifier; the identifier may hold anything.
QString FileNameFor(const std::string& video) {
    QString name = ToQString(video);
    name.replace(u'/', u'_').replace(QChar(0), u'_');
    if (name.isEmpty() || name == u"." || name == u"..") name = QStringLiteral("video");
    return name + QStringLiteral(".flv");
}

}  // namespace

DownloadController::DownloadController(Context context, QObject* parent)
    : QObject(parent), context_(std::move(context)), limit_(new QTimer(this)) {
    limit_->setSingleShot(true);
    connect(limit_, &QTimer::timeout, this, [this] {
        if (!next_) return;
        // The wait ends here as if the load had ended: the player address
        // is read as it stands, and Web3 is given back.
        context_.web3->stop();
        LoadEnded();
    });
    connect(context_.web3->page()->profile(), &QWebEngineProfile::downloadRequested, this,
            &DownloadController::TakeRequest);
}

void DownloadController::Start(const ResultTable& tv) {
    Start({tv.AsString(ResultField::VIDEO), tv.AsString(ResultField::SOURCE)});
}

void DownloadController::Start(const FavoritesStore& store) {
    if (!store.HasCurrent()) return;
    const Favorite& row = store.CurrentRow();
    Start({row.video, row.source});
}

void DownloadController::Start(const DownloadRow& row) {
    const std::string lang = context_.langCode();
    const Source* source = FindSource(row.source);
    // A source that says why it offers no download says only that.
    if (source && !source->download.works && !source->download.refusal.empty()) {
        context_.dialogs->Message(
            context_.dialogParent,
            ToQString(ReadLangText(*context_.settings, lang, source->download.refusal)));
        return;
    }
    context_.dialogs->Message(context_.dialogParent,
                              ToQString(ReadLangText(*context_.settings, lang, "downmes")));
    if (!source || !source->download.works) {
        context_.dialogs->Message(context_.dialogParent,
                                  ToQString(ReadLangText(*context_.settings, lang, "onlyyoutube")));
        return;
    }
    const std::string host = "http://" + context_.siteHost(source->name);
    ++pending_;
    context_.guard->Enqueue([this, video = row.video, host] { LoadPlayer(video, host); });
}

void DownloadController::LoadPlayer(const std::string& video, const std::string& host) {
    WhenLoaded(host + "/v/" + video, [this, video, host] { LoadFile(video, host); });
}

void DownloadController::LoadFile(const std::string& video, const std::string& host) {
    const std::string file =
        host + "/get_video?video_id=" + video + "&t=" + DownloadToken(context_.web3->LocationURL());
    requested_.push_back({ToQString(file), video, context_.web3->Navigations() + 1});
    if (requested_.size() > kRememberedFiles) requested_.pop_front();
    WhenLoaded(file, [this] {
        --pending_;
        context_.guard->Release();
    });
}

// Navigates Web3 and calls `next` when the load has ended or the time limit
// has passed.
void DownloadController::WhenLoaded(const std::string& address, std::function<void()> next) {
    next_ = std::move(next);
    watch_ = connect(context_.web3, &WebView::readyStateChanged, this, [this](int state) {
        if (state == 0 || state >= 4) LoadEnded();
    });
    limit_->start(context_.timeLimit());
    context_.web3->Navigate(address);
}

void DownloadController::LoadEnded() {
    disconnect(watch_);
    limit_->stop();
    std::function<void()> next = std::move(next_);
    next_ = nullptr;
    if (next) next();
}

// Only the files that the user's downloads asked for are taken; whatever
// else a page in Web3 starts to download (a picture page during a capture,
// say) is refused before a byte of it is stored.
void DownloadController::TakeRequest(QWebEngineDownloadRequest* request) {
    if (request->page() != context_.web3->page()) return;  // another view's: refused by the engine
    if (request->state() != QWebEngineDownloadRequest::DownloadRequested) return;
    const std::optional<Requested> requested = TakeRequested(request);
    if (!requested) {
        request->cancel();
        return;
    }
    auto* saver = new DownloadSaver(request, FileNameFor(requested->video),
                                    DownloadTexts::For(context_.langCode()), *context_.dialogs,
                                    context_.dialogParent, context_.status,
                                    ToQString(context_.settings->Lookup("DOWNLOAD", "Folder")));
    connect(saver, &DownloadSaver::done, this, &DownloadController::downloadDone);
    connect(saver, &DownloadSaver::playRequested, this, &DownloadController::playRequested);
}

// By its address, or, when the server sent the file from another address,
// as the answer to Web3's latest navigation when that asked for a file.
std::optional<DownloadController::Requested> DownloadController::TakeRequested(
    QWebEngineDownloadRequest* request) {
    const QByteArray url = request->url().toEncoded();
    auto it = std::find_if(requested_.begin(), requested_.end(), [&](const Requested& r) {
        return QUrl(r.address, QUrl::TolerantMode).toEncoded() == url;
    });
    if (it == requested_.end()) {
        it = std::find_if(requested_.begin(), requested_.end(), [&](const Requested& r) {
            return r.navigation == context_.web3->Navigations();
        });
    }
    if (it == requested_.end()) return std::nullopt;
    Requested taken = std::move(*it);
    requested_.erase(it);
    return taken;
}

}  // namespace pelorin
