#include "library/qt/DownloadController.h"

#include <QTimer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include "library/FavoritesStore.h"
#include "library/qt/DownloadSaver.h"
#include "search/ResultTable.h"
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

void DownloadController::cxButton1Click(const ResultTable& tv) {
    Start({tv.AsString(ResultField::VIDEO), tv.AsString(ResultField::SOURCE)});
}

void DownloadController::cxButton12Click(const FavoritesStore& store) {
    if (!store.HasCurrent()) return;
    const Favorite& row = store.CurrentRow();
    Start({row.video, row.source});
}

void DownloadController::Start(const DownloadRow& row) {
    const std::string lang = context_.langCode();
    context_.dialogs->Message(context_.dialogParent,
                              ToQString(ReadLangText(*context_.settings, lang, "downmes")));
    if (row.source != "Youtube") {
        context_.dialogs->Message(context_.dialogParent,
                                  ToQString(ReadLangText(*context_.settings, lang, "onlyyoutube")));
        return;
    }
    const std::string host = "http://" + context_.youtubeHost();
    ++pending_;
    context_.guard->Enqueue([this, video = row.video, host] { LoadPlayer(video, host); });
}

void DownloadController::LoadPlayer(const std::string& video, const std::string& host) {
    WhenLoaded(host + "/v/" + video, [this, video, host] { LoadFile(video, host); });
}

void DownloadController::LoadFile(const std::string& video, const std::string& host) {
    const std::string file =
        host + "/get_video?video_id=" + video + "&t=" + DownloadToken(context_.web3->LocationURL());
    requested_.emplace_back(ToQString(file), video);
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

// Only Web3's requests are ours; a request no one takes is cancelled.
void DownloadController::TakeRequest(QWebEngineDownloadRequest* request) {
    if (request->page() != context_.web3->page()) return;
    if (request->state() != QWebEngineDownloadRequest::DownloadRequested) return;
    auto* saver =
        new DownloadSaver(request, ProposedName(request), DownloadTexts::For(context_.langCode()),
                          *context_.dialogs, context_.dialogParent, context_.status);
    connect(saver, &DownloadSaver::done, this, &DownloadController::downloadDone);
}

QString DownloadController::ProposedName(QWebEngineDownloadRequest* request) const {
    for (auto it = requested_.rbegin(); it != requested_.rend(); ++it) {
        if (QUrl(it->first, QUrl::TolerantMode).toEncoded() == request->url().toEncoded()) {
            return FileNameFor(it->second);
        }
    }
    return request->downloadFileName();
}

}  // namespace pelorin
