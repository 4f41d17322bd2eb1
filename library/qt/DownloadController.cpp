/*
 * Takes a video from a result row or the favourites and downloads it by the route its source
 * names. On the tool's route it asks for quality and file name, adds a line to the shared queue
 * and then follows the list's signals to update the panel and show the closing box. On the site's
 * route it leads the Web3 view to the player page, then to the file, and hands the resulting
 * download to a DownloadSaver. That route holds one next step at a time, so it relies on the guard
 * to give Web3 to one download at once.
 */
#include "library/qt/DownloadController.h"

#include <QTimer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <algorithm>
#include <cstring>

#include "library/DownloadChoice.h"
#include "library/DownloadTool.h"
#include "library/FavoritesStore.h"
#include "library/FileErrorText.h"
#include "library/SafeVideoFileName.h"
#include "library/qt/DownloadChooser.h"
#include "library/qt/DownloadList.h"
#include "library/qt/DownloadPanel.h"
#include "library/qt/DownloadSaver.h"
#include "library/qt/DownloadsPage.h"
#include "search/ResultTable.h"
#include "search/Sources.h"
#include "search/qt/Web3Guard.h"
#include "settings/Language.h"
#include "settings/qt/Dialogs.h"
#include "settings/qt/QtText.h"
#include "settings/qt/WebView.h"

namespace pelorin {
namespace {

// The most file requests kept in requested_ while they wait for their download to show up; a 17th
// pushes out the oldest.
constexpr std::size_t kRememberedFiles = 16;

// A file name made of the identifier; the identifier may hold anything.
QString FileNameFor(const std::string& video) {
    QString name = ToQString(video);
    // A slash would make a folder of part of the name, and a NUL would end it early: "a/b" becomes
    // "a_b.flv". An empty name, "." and ".." become "video.flv".
    name.replace(u'/', u'_').replace(QChar(0), u'_');
    if (name.isEmpty() || name == u"." || name == u"..") name = QStringLiteral("video");
    return name + QStringLiteral(".flv");
}

}  // namespace

DownloadController::DownloadController(Context context, QObject* parent)
    : QObject(parent), context_(std::move(context)), limit_(new QTimer(this)) {
    limit_->setSingleShot(true);
    connect(limit_, &QTimer::timeout, this, [this] {
        // Without a next step no load is being waited for, and Web3 must not be stopped.
        if (!next_) return;
        // The wait ends here as if the load had ended: the player address
        // is read as it stands, and Web3 is given back.
        context_.web3->stop();
        LoadEnded();
    });
    // The signal belongs to the profile, which other pages may share, so TakeRequest has to check
    // which page each request came from.
    connect(context_.web3->page()->profile(), &QWebEngineProfile::downloadRequested, this,
            &DownloadController::TakeRequest);
    connect(context_.list, &DownloadList::lineChanged, this, &DownloadController::LineChanged);
    connect(context_.list, &DownloadList::listChanged, this, &DownloadController::ShowListProgress);
    connect(context_.list, &DownloadList::ended, this, &DownloadController::ToolEnded);
}

DownloadController::~DownloadController() = default;

void DownloadController::Start(const ResultTable& tv) {
    Start({tv.AsString(ResultField::VIDEO), tv.AsString(ResultField::SOURCE),
           tv.AsString(ResultField::BASLIK), tv.AsString(ResultField::IZLE)});
}

void DownloadController::Start(const FavoritesStore& store) {
    // With no current favourite there is no row to read, and nothing happens.
    if (!store.HasCurrent()) return;
    const Favorite& row = store.CurrentRow();
    Start({row.video, row.source, row.caption, row.watch});
}

// Both other overloads end here. The source alone decides the route; an unknown source counts as
// one without a route and gets the general refusal, while a known one may carry a refusal text of
// its own.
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
    // Counted from the moment of queueing, not from when the guard runs the step; LoadFile's last
    // step counts it down again and releases the guard.
    ++pending_;
    // The row and host are captured by value because the step may run after this call has
    // returned, when the caller's row is gone.
    context_.guard->Enqueue([this, row, host] { LoadPlayer(row, host); });
}

// Nothing runs until the tool is found and the user has chosen the file.
QString DownloadController::StartFolder() const {
    return DownloadStartFolder(ToQString(context_.settings->Lookup("DOWNLOAD", "Folder")));
}

// Each check or question can end the download, and the queue is touched only after the last of
// them. The order spares the user: a missing tool or a refused address is reported before the form
// and the save dialogue appear.
void DownloadController::StartTool(const Source& source, const DownloadRow& row) {
    const std::string lang = context_.langCode();
    const auto say = [&](const QString& text) {
        context_.dialogs->Message(context_.dialogParent, text);
    };
    const std::string path = EnvironmentValue(context_.environment, "PATH");
    const std::string tool = FindDownloadTool(*context_.settings, path);
    if (tool.empty()) return say(ToQString(ReadLangText(*context_.settings, lang, "toolmissing")));
    const DownloadTexts texts = DownloadTexts::For(lang);
    const std::string address =
        ToolWatchAddress(source.player->watch(*context_.settings), row.video, row.watch);
    if (!WatchAddressAllowed(address)) return say(texts.failed.arg(ToQString(address)));

    // ffmpeg is looked for on the same PATH as the tool; without it the form still opens, with
    // sound only greyed out.
    const bool ffmpeg = !FindProgram("ffmpeg", path).empty();
    const std::optional<DownloadChoice> choice =
        AskDownloadChoice(*context_.dialogs, context_.dialogParent,
                          ReadDownloadChoice(*context_.settings), ffmpeg, lang);
    if (!choice) return;
    // Stored as soon as the form is accepted, so the choice is remembered even if the save
    // dialogue is then cancelled.
    StoreDownloadChoice(*context_.settings, *choice);
    std::filesystem::path proposed = VideoFilePath(StartFolder().toStdString(), row.title);
    // Done before FreeFileName, so that the search for a free name is made with the extension that
    // will be proposed.
    if (choice->soundOnly) proposed.replace_extension(".m4a");
    const QString target =
        AskSaveTarget(*context_.dialogs, context_.dialogParent, texts,
                      QString::fromStdString(FreeFileName(proposed).string()),
                      choice->soundOnly ? QStringLiteral("M4A, Opus (*.m4a *.opus)")
                                        : QStringLiteral("MP4 (*.mp4)"));
    if (target.isEmpty()) return;
    DownloadItem item;
    item.title = row.title;
    item.source = row.source;
    item.watch = address;
    item.choice = *choice;
    item.target = target.toStdString();
    context_.list->Queue().Add(std::move(item));
}

void DownloadController::Cancel() {
    // Acts only when exactly one tool download runs, the same condition under which
    // ShowListProgress offers the cancel button; with several running it does nothing.
    if (const DownloadItem* item = OnlyRunning()) context_.list->Queue().Cancel(item->id);
}

// The site's own files show in the panel by themselves (DownloadSaver): only the tool's
// lines count here.
int DownloadController::ToolLinesIn(DownloadState state) const {
    int n = 0;
    for (const DownloadItem& item : context_.list->Queue().Items()) {
        if (!item.external && item.state == state) ++n;
    }
    return n;
}

// Null both when no tool download runs and when two or more do. The pointer leads into the queue's
// own items, so use it at once and don't keep it across a change of the queue.
const DownloadItem* DownloadController::OnlyRunning() const {
    const DownloadItem* running = nullptr;
    for (const DownloadItem& item : context_.list->Queue().Items()) {
        if (item.external || item.state != DownloadState::Running) continue;
        if (running) return nullptr;
        running = &item;
    }
    return running;
}

// A cancelled download that leaves nothing running says so, as the end of the downloads.
void DownloadController::LineChanged(qint64 id) {
    const DownloadItem* item = context_.list->Queue().Find(id);
    if (item && item->external) return;
    // The cancel text is shown only when no other tool line is running or waiting. Otherwise, and
    // also when the line is no longer found, the progress of the rest is shown.
    if (item && item->state == DownloadState::Cancelled &&
        ToolLinesIn(DownloadState::Running) + ToolLinesIn(DownloadState::Waiting) == 0) {
        context_.panel->OfferDownloadCancel(false);
        context_.panel->ShowDownloadText(DownloadTexts::For(context_.langCode()).cancelled);
        context_.panel->DownloadEnded();
        return;
    }
    ShowListProgress();
}

// One download running: its progress, as before; several, or some waiting: how many.
void DownloadController::ShowListProgress() {
    const DownloadQueue& queue = context_.list->Queue();
    const DownloadItem* only = OnlyRunning();
    const int running = ToolLinesIn(DownloadState::Running),
              waiting = ToolLinesIn(DownloadState::Waiting);
    // With nothing left to report the panel is left alone, so the closing text that LineChanged or
    // ToolEnded put there stays.
    if (running + waiting == 0) return;
    context_.panel->OfferDownloadCancel(only != nullptr);
    const std::string lang = context_.langCode();
    // One running with two waiting gets the summary; one running alone gets its own percentage,
    // speed and time left. The cancel button is offered in both cases, since `only` is set.
    if (!only || waiting > 0) {
        return context_.panel->ShowDownloadText(
            DownloadSummary(queue, DownloadListTexts::For(lang)));
    }
    const DownloadTexts texts = DownloadTexts::For(lang);
    const ToolProgress& progress = only->progress;
    QStringList parts;
    // A percentage not yet known shows as 0, and a fraction is cut off, not rounded. Speed and
    // time left are left out while empty.
    parts << texts.progress.arg(static_cast<int>(progress.percent.value_or(0)));
    if (!progress.speed.empty()) parts << ToQString(progress.speed);
    if (!progress.timeLeft.empty()) parts << texts.timeLeft.arg(ToQString(progress.timeLeft));
    context_.panel->ShowDownloadText(parts.join(QStringLiteral(" - ")));
}

// The panel first, then the boxes: a box waits for the user. "Play now?" only while the
// window is in front; behind it, the desktop's notification says the download ended.
void DownloadController::ToolEnded(qint64 id) {
    const DownloadItem* found = context_.list->Queue().Find(id);
    if (!found || found->external) return;
    // A copy, because `found` points into the queue, which may change while a box below waits for
    // the user.
    const DownloadItem item = *found;
    const QString text = ToolOutcomeText(item);
    const bool saved = item.state == DownloadState::Done;
    const QString savedPath = saved ? QString::fromStdString(item.saved.string()) : QString();
    if (ToolLinesIn(DownloadState::Running) + ToolLinesIn(DownloadState::Waiting) == 0) {
        context_.panel->OfferDownloadCancel(false);
        context_.panel->ShowDownloadText(text);
        context_.panel->DownloadEnded();
    } else {
        ShowListProgress();
    }
    QString boxText = text;
    // For a target "song.m4a" saved as "song.opus" the box adds a line naming OPUS: mid(1) drops
    // the dot. The panel keeps the shorter text.
    if (saved && item.saved.extension() != item.target.extension()) {
        // The chosen name's extension was not the container's: the box says so.
        const DownloadTexts texts = DownloadTexts::For(context_.langCode());
        boxText += QLatin1Char('\n') +
                   texts.renamed.arg(
                       QString::fromStdString(item.saved.extension().string()).mid(1).toUpper());
    }
    // Sent before any box, so listeners hear of the end without waiting for the user; downloadDone
    // follows once the box is closed. A failure gives an empty path and the text, a success the
    // path and an empty text.
    emit downloadEnded(savedPath, saved ? QString() : text);
    bool play = false;
    // When no inFront function is set, the window counts as being in front and the box is shown.
    if (context_.inFront && !context_.inFront()) {
        // Nothing waits for the user behind the window.
    } else if (saved) {
        const DownloadTexts texts = DownloadTexts::For(context_.langCode());
        play = context_.dialogs->Question(context_.dialogParent,
                                          boxText + QStringLiteral("\n\n") + texts.playNow);
    } else {
        context_.dialogs->Message(context_.dialogParent, boxText);
    }
    emit downloadDone(savedPath);
    if (play) emit playRequested(savedPath);
}

// What the user is told of the tool's end; the tool's own error line as it
// came, as plain text.
QString DownloadController::ToolOutcomeText(const DownloadItem& item) const {
    const DownloadTexts texts = DownloadTexts::For(context_.langCode());
    const QString reason = ToQString(FileErrorText(item.systemError, context_.langCode()));
    const QString target = QString::fromStdString(item.target.string());
    // Outcomes that break out of the switch share the last line, which gives the system error as
    // the reason. A bad address does so only when no refused peer was recorded.
    switch (item.outcome) {
        case ToolOutcome::kSaved:
            return texts.saved.arg(QString::fromStdString(item.saved.string()));
        case ToolOutcome::kCancelled:
        case ToolOutcome::kSuspended:
            return texts.cancelled;
        case ToolOutcome::kToolFailed:
        case ToolOutcome::kNoFile:
            return texts.failed.arg(item.error.empty() ? texts.toolEnded : ToQString(item.error));
        case ToolOutcome::kCannotWrite:
        case ToolOutcome::kNotPlaced:
            return texts.notSaved.arg(target, reason);
        case ToolOutcome::kBadAddress:
            if (!item.refusedPeer.empty()) {
                return texts.failed.arg(texts.otherUser + ToQString(item.refusedPeer));
            }
            break;
        case ToolOutcome::kNotStarted:
        case ToolOutcome::kRunning:
            break;
    }
    return texts.failed.arg(reason);
}

// First half of the site's route: the player page has to load first, because LoadFile takes the
// token from the address Web3 has reached by then.
void DownloadController::LoadPlayer(const DownloadRow& row, const std::string& host) {
    WhenLoaded(host + "/v/" + row.video, [this, row, host] { LoadFile(row, host); });
}

void DownloadController::LoadFile(const DownloadRow& row, const std::string& host) {
    const std::string file = host + "/get_video?video_id=" + row.video +
                             "&t=" + DownloadToken(context_.web3->LocationURL());
    // Recorded before WhenLoaded navigates, so that TakeRequest can find the entry as soon as the
    // download appears. The number is the one the coming navigation will have: after 7 navigations
    // the entry carries 8.
    requested_.push_back(
        {ToQString(file), row.video, context_.web3->Navigations() + 1, row.title, row.source});
    if (requested_.size() > kRememberedFiles) requested_.pop_front();
    // Runs when the load ends or the time limit passes, whether or not a download came of it, so
    // the guard is released either way. The entry stays in requested_ until it is taken or pushed
    // out.
    WhenLoaded(file, [this] {
        --pending_;
        context_.guard->Release();
    });
}

// Navigates Web3 and calls `next` when the load has ended or the time limit
// has passed.
void DownloadController::WhenLoaded(const std::string& address, std::function<void()> next) {
    // The step, the connection and the timer are all in place before Navigate, so a state change
    // sent during that call already finds them.
    next_ = std::move(next);
    watch_ = connect(context_.web3, &WebView::readyStateChanged, this, [this](int state) {
        // States 1 to 3 are still under way and are passed over.
        if (state == 0 || state >= 4) LoadEnded();
    });
    // The limit is started anew for each load, so the player page and the file each get the full
    // time.
    limit_->start(context_.timeLimit());
    context_.web3->Navigate(address);
}

void DownloadController::LoadEnded() {
    // The watch and the timer are stopped first, so that later state changes of the same load
    // can't start the next step too early.
    disconnect(watch_);
    limit_->stop();
    // The step is moved out and next_ cleared before the call, because the step may itself call
    // WhenLoaded, as LoadPlayer's does through LoadFile. Clearing next_ afterwards would wipe out
    // the step just set.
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
    // The saver gets the title and source kept with the request, since the row itself is long gone
    // from this path. Its signals are passed on as the controller's own, so listeners hear of both
    // routes in the same way.
    auto* saver = new DownloadSaver(request, FileNameFor(requested->video),
                                    DownloadTexts::For(context_.langCode()), *context_.dialogs,
                                    context_.dialogParent, *context_.panel, StartFolder(),
                                    context_.list, requested->title, requested->source);
    connect(saver, &DownloadSaver::done, this, &DownloadController::downloadDone);
    connect(saver, &DownloadSaver::playRequested, this, &DownloadController::playRequested);
    connect(saver, &DownloadSaver::ended, this, &DownloadController::downloadEnded);
}

// By its address, or, when the server sent the file from another address,
// as the answer to Web3's latest navigation when that asked for a file.
std::optional<DownloadController::Requested> DownloadController::TakeRequested(
    QWebEngineDownloadRequest* request) {
    // Both addresses are compared in encoded form, as the stored one was put together from plain
    // text and may hold characters that QUrl writes as percent codes.
    const QByteArray url = request->url().toEncoded();
    auto it = std::find_if(requested_.begin(), requested_.end(), [&](const Requested& r) {
        return QUrl(r.address, QUrl::TolerantMode).toEncoded() == url;
    });
    if (it == requested_.end()) {
        // This second search only matches while Web3's navigation count is still that of the file
        // request; once Web3 has moved on, only the address can match.
        it = std::find_if(requested_.begin(), requested_.end(), [&](const Requested& r) {
            return r.navigation == context_.web3->Navigations();
        });
    }
    if (it == requested_.end()) return std::nullopt;
    // Taken out of the list, so one entry answers for one download. Of two entries with the same
    // address, the older is used first.
    Requested taken = std::move(*it);
    requested_.erase(it);
    return taken;
}

}  // namespace pelorin
