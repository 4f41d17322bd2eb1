#include "library/qt/DownloadController.h"

#include <QTimer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <algorithm>
#include <cstring>

#include "library/DownloadTool.h"
#include "library/FavoritesStore.h"
#include "library/FileErrorText.h"
#include "library/SafeVideoFileName.h"
#include "library/qt/DownloadPanel.h"
#include "library/qt/DownloadSaver.h"
#include "library/qt/ToolDownloader.h"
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

DownloadController::~DownloadController() = default;

void DownloadController::Start(const ResultTable& tv) {
    Start({tv.AsString(ResultField::VIDEO), tv.AsString(ResultField::SOURCE),
           tv.AsString(ResultField::BASLIK), tv.AsString(ResultField::IZLE)});
}

void DownloadController::Start(const FavoritesStore& store) {
    if (!store.HasCurrent()) return;
    const Favorite& row = store.CurrentRow();
    Start({row.video, row.source, row.caption, row.watch});
}

void DownloadController::Start(const DownloadRow& row) {
    const std::string lang = context_.langCode();
    const auto say = [&](std::string_view key) {
        context_.dialogs->Message(context_.dialogParent,
                                  ToQString(ReadLangText(*context_.settings, lang, key)));
    };
    const Source* source = FindSource(row.source);
    const DownloadRoute route = source ? source->download.route : DownloadRoute::None;
    switch (route) {
        case DownloadRoute::None:
            // Refused before anything is promised.
            say(source && !source->download.refusal.empty() ? source->download.refusal
                                                            : "onlyyoutube");
            return;
        case DownloadRoute::ToolAtWatchPage:
            return StartTool(*source, row);
        case DownloadRoute::SiteFiles:
            break;
    }
    say("downmes");
    const std::string host = "http://" + context_.siteHost(source->name);
    ++pending_;
    context_.guard->Enqueue([this, video = row.video, host] { LoadPlayer(video, host); });
}

// Nothing runs until the tool is found and the user has chosen the file.
QString DownloadController::StartFolder() const {
    return DownloadStartFolder(ToQString(context_.settings->Lookup("DOWNLOAD", "Folder")));
}

void DownloadController::StartTool(const Source& source, const DownloadRow& row) {
    const std::string lang = context_.langCode();
    const auto say = [&](const QString& text) {
        context_.dialogs->Message(context_.dialogParent, text);
    };
    if (toolBusy_) return say(ToQString(ReadLangText(*context_.settings, lang, "onedownload")));
    const std::string tool =
        FindDownloadTool(*context_.settings, EnvironmentValue(context_.environment, "PATH"));
    if (tool.empty()) return say(ToQString(ReadLangText(*context_.settings, lang, "toolmissing")));
    const DownloadTexts texts = DownloadTexts::For(lang);
    const std::string address =
        ToolWatchAddress(source.player->watch(*context_.settings), row.video, row.watch);
    if (!WatchAddressAllowed(address)) return say(texts.failed.arg(ToQString(address)));

    toolBusy_ = true;
    const std::filesystem::path proposed = VideoFilePath(StartFolder().toStdString(), row.title);
    const QString target =
        AskSaveTarget(*context_.dialogs, context_.dialogParent, texts,
                      QString::fromStdString(proposed.string()), QStringLiteral("MP4 (*.mp4)"));
    if (target.isEmpty()) {
        toolBusy_ = false;
        return;
    }
    toolTarget_ = target;
    tool_ = new ToolDownloader({tool, address, target.toStdString(), context_.environment}, this);
    connect(tool_, &ToolDownloader::progressed, this, &DownloadController::ToolProgressed);
    connect(tool_, &ToolDownloader::finished, this, &DownloadController::ToolFinished);
    context_.panel->ShowDownloadText(texts.progress.arg(0));
    context_.panel->OfferDownloadCancel(true);
}

void DownloadController::Cancel() {
    if (tool_) tool_->Cancel();
}

void DownloadController::ToolProgressed() {
    const std::optional<ToolProgress>& progress = tool_->Run().Progress();
    if (!progress) return;
    const DownloadTexts texts = DownloadTexts::For(context_.langCode());
    QStringList parts;
    parts << texts.progress.arg(static_cast<int>(progress->percent.value_or(0)));
    if (!progress->speed.empty()) parts << ToQString(progress->speed);
    if (!progress->timeLeft.empty()) parts << texts.timeLeft.arg(ToQString(progress->timeLeft));
    context_.panel->ShowDownloadText(parts.join(QStringLiteral(" - ")));
}

// The panel first, then the boxes: a box waits for the user.
void DownloadController::ToolFinished() {
    const ToolOutcome outcome = tool_->Run().Outcome();
    const QString text = ToolOutcomeText();
    QString boxText = text;
    if (outcome == ToolOutcome::kSaved && tool_->Run().Renamed()) {
        // The chosen name's extension was not the container's: the box says so.
        const DownloadTexts texts = DownloadTexts::For(context_.langCode());
        boxText +=
            QLatin1Char('\n') +
            texts.renamed.arg(QString::fromStdString(tool_->Run().SavedAs().extension().string())
                                  .mid(1)
                                  .toUpper());
    }
    const QString saved = outcome == ToolOutcome::kSaved
                              ? QString::fromStdString(tool_->Run().SavedAs().string())
                              : QString();
    tool_->deleteLater();
    tool_ = nullptr;
    toolBusy_ = false;
    context_.panel->OfferDownloadCancel(false);
    context_.panel->ShowDownloadText(text);
    context_.panel->DownloadEnded();
    const DownloadTexts texts = DownloadTexts::For(context_.langCode());
    bool play = false;
    if (!saved.isEmpty()) {
        play = context_.dialogs->Question(context_.dialogParent,
                                          boxText + QStringLiteral("\n\n") + texts.playNow);
    } else if (outcome != ToolOutcome::kCancelled) {
        context_.dialogs->Message(context_.dialogParent, boxText);
    }
    emit downloadDone(saved);
    if (play) emit playRequested(saved);
}

// What the user is told of the tool's end; the tool's own error line as it
// came, as plain text.
QString DownloadController::ToolOutcomeText() const {
    const ToolDownload& run = tool_->Run();
    const DownloadTexts texts = DownloadTexts::For(context_.langCode());
    const QString reason = ToQString(FileErrorText(run.Error(), context_.langCode()));
    const QString savedAs = QString::fromStdString(run.SavedAs().string());
    switch (run.Outcome()) {
        case ToolOutcome::kSaved:
            return texts.saved.arg(savedAs);
        case ToolOutcome::kCancelled:
            return texts.cancelled;
        case ToolOutcome::kToolFailed:
        case ToolOutcome::kNoFile:
            return texts.failed.arg(run.ErrorLine().empty() ? texts.toolEnded
                                                            : ToQString(run.ErrorLine()));
        case ToolOutcome::kCannotWrite:
        case ToolOutcome::kNotPlaced:
            return texts.notSaved.arg(
                run.Outcome() == ToolOutcome::kNotPlaced ? savedAs : toolTarget_, reason);
        case ToolOutcome::kBadAddress:
            if (!run.RefusedPeer().empty()) {
                return texts.failed.arg(texts.otherUser + ToQString(run.RefusedPeer()));
            }
            break;
        case ToolOutcome::kNotStarted:
        case ToolOutcome::kRunning:
            break;
    }
    return texts.failed.arg(reason);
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
                                    context_.dialogParent, *context_.panel, StartFolder());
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
