/*
 * Takes an engine download into a temporary folder while the user picks a name, then moves the
 * file to that name. The arriving bytes and the dialogue run side by side, and whichever finishes
 * last leads to Complete; asked_ and ended_ tell each side how far the other has come. Success,
 * failure and cancelling all meet in End, which closes the list's line, writes the panel, emits
 * the signals and shows the box. The functions for the texts, the start folder and the save
 * dialogue need no saver.
 */
#include "library/qt/DownloadSaver.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <cstring>

#include "library/FileErrorText.h"
#include "library/qt/DownloadList.h"
#include "library/qt/DownloadPanel.h"
#include "settings/SafeFile.h"
#include "settings/qt/Dialogs.h"
#include "settings/qt/QtText.h"

namespace pelorin {

DownloadTexts DownloadTexts::For(const std::string& langCode) {
    DownloadTexts texts = Worded(langCode);
    texts.renamed =
        langCode == "ENG"
            ? QStringLiteral("The video is in %1 format, so the name's extension changed.")
            : QStringLiteral("Video %1 biçiminde olduğu için adının uzantısı değişti.");
    texts.langCode = langCode;
    return texts;
}

DownloadTexts DownloadTexts::Worded(const std::string& langCode) {
    if (langCode == "ENG") {
        // The texts go by position, so their order must follow the members of DownloadTexts in
        // both languages. The two empty ones at the end are renamed and langCode, which For fills
        // in.
        return {QStringLiteral("Save Video"),
                QStringLiteral("%1 already exists. Replace it?"),
                QStringLiteral("Downloading: %1%"),
                QStringLiteral("Downloading: %1 KB"),
                QStringLiteral("Video saved: %1"),
                QStringLiteral("Play it now?"),
                QStringLiteral("The video could not be saved as %1: %2"),
                QStringLiteral("The video could not be downloaded: %1"),
                QStringLiteral("Download cancelled"),
                QStringLiteral("%1 left"),
                QStringLiteral("the download program ended without success"),
                QStringLiteral("Another user's program listens on this address; not connected: "),
                {},
                {}};
    }
    // Any code other than "ENG" gets the Turkish texts, an empty or unknown one included.
    return {QStringLiteral("Videoyu Kaydet"),
            QStringLiteral("%1 zaten var. Üzerine yazılsın mı?"),
            QStringLiteral("İndiriliyor: %1%"),
            QStringLiteral("İndiriliyor: %1 KB"),
            QStringLiteral("Video kaydedildi: %1"),
            QStringLiteral("Şimdi oynatılsın mı?"),
            QStringLiteral("Video %1 olarak kaydedilemedi: %2"),
            QStringLiteral("Video indirilemedi: %1"),
            QStringLiteral("İndirme iptal edildi"),
            QStringLiteral("kalan %1"),
            QStringLiteral("indirme programı başarısız oldu"),
            QStringLiteral("Bu adresi başka bir kullanıcının programı dinliyor, bağlanılmadı: "),
            {},
            {}};
}

QString DownloadStartFolder(const QString& chosen) {
    // Emptiness needs its own test: QDir takes an empty path as the current folder, which would
    // pass as existing.
    if (!chosen.isEmpty() && QDir(chosen).exists()) return chosen;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Without a Downloads folder the dialogue would open in the current folder.
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    return folder;
}

QString AskSaveTarget(Dialogs& dialogs, QWidget* parent, const DownloadTexts& texts,
                      const QString& proposed, const QString& filter) {
    QString path = proposed;
    // A refused replacement asks again with the refused path as the proposal, so the user can edit
    // it. The loop ends on an empty path, an unused name or a confirmed one.
    for (;;) {
        path = dialogs.SaveFileName(parent, texts.dialogueCaption, path, filter);
        if (path.isEmpty() || !QFileInfo::exists(path)) return path;
        if (dialogs.DeleteQuestion(parent, texts.exists.arg(path))) return path;
    }
}

DownloadSaver::DownloadSaver(QWebEngineDownloadRequest* request, const QString& proposedName,
                             DownloadTexts texts, Dialogs& dialogs, QWidget* dialogParent,
                             DownloadPanel& panel, QString startFolder, DownloadList* list,
                             std::string title, std::string source)
    : QObject(request),  // goes with the request, should the profile end first
      request_(request),
      proposedName_(proposedName),
      texts_(std::move(texts)),
      dialogs_(dialogs),
      dialogParent_(dialogParent),
      panel_(panel),
      startFolder_(std::move(startFolder)),
      list_(list),
      title_(std::move(title)),
      source_(std::move(source)),
      scratch_(QDir::tempPath() + QStringLiteral("/pelorin-download-XXXXXX")) {
    if (!scratch_.isValid()) {
        request_->cancel();
        // End waits for the event loop so that the creator can connect to the signals first;
        // emitted from the constructor, they would reach nobody.
        QTimer::singleShot(0, this, [this] { End({}, texts_.failed.arg(scratch_.errorString())); });
        return;
    }
    // Folder and name must be set before accept(), after which the request no longer takes them.
    request_->setDownloadDirectory(scratch_.path());
    request_->setDownloadFileName(proposedName_);
    request_->accept();
    connect(request_, &QWebEngineDownloadRequest::receivedBytesChanged, this,
            &DownloadSaver::ShowProgress);
    connect(request_, &QWebEngineDownloadRequest::totalBytesChanged, this,
            &DownloadSaver::ShowProgress);
    connect(request_, &QWebEngineDownloadRequest::isFinishedChanged, this,
            &DownloadSaver::DownloadFinished);
    // Dialogues and boxes only from the event loop, never inside the
    // engine's own signals.
    QTimer::singleShot(0, this, &DownloadSaver::AskTarget);
}

void DownloadSaver::AskTarget() {
    const QString path =
        AskSaveTarget(dialogs_, dialogParent_, texts_, QDir(startFolder_).filePath(proposedName_),
                      QStringLiteral("FLV (*.flv)"));
    if (ended_) return;
    if (path.isEmpty()) return Cancel();
    target_ = path;
    asked_ = true;
    if (list_) {
        DownloadItem item;
        item.title = title_;
        item.source = source_;
        item.target = target_.toStdString();
        // The callback may be called after the saver has deleted itself; the QPointer is null by
        // then and the cancel does nothing.
        QPointer<DownloadSaver> self(this);
        line_ = list_->Queue().AddExternal(std::move(item), [self] {
            if (self) self->Cancel();
        });
    }
    // A short download can finish while the dialogue is still open. DownloadFinished did nothing
    // then, as asked_ was false, so the file is completed here.
    if (request_->isFinished()) return Complete();
    ShowProgress();
}

// Only once the file's name is chosen: before that the download is the
// program's business, not yet the user's.
void DownloadSaver::ShowProgress() {
    if (ended_ || !asked_) return;
    const qint64 total = request_->totalBytes();
    const qint64 received = request_->receivedBytes();
    // Whole numbers for the panel: 5 of 8 MiB gives 62 (%), while the list's line below gets 62.5.
    // Without a known total, 1536 bytes show as 1 KB.
    panel_.ShowDownloadText(total > 0 ? texts_.progress.arg(received * 100 / total)
                                      : texts_.received.arg(received / 1024));
    if (line_) {
        ToolProgress progress;
        if (total > 0) progress.percent = static_cast<double>(received) * 100 / total;
        // With an unknown total the larger value is what has arrived so far: total 0 and 204800
        // received give "200KiB".
        progress.size = (QString::number(std::max(total, received) / 1024) + "KiB").toStdString();
        list_->Queue().ExternalProgress(line_, progress);
    }
}

void DownloadSaver::DownloadFinished() {
    if (!request_->isFinished()) return;
    QTimer::singleShot(0, this, [this] {
        // Tested when the timer fires, not when it is set: AskTarget may have completed the
        // download in between, and ended_ then prevents a second move of the same file.
        if (asked_ && !ended_) Complete();
    });
}

void DownloadSaver::Complete() {
    if (request_->state() != QWebEngineDownloadRequest::DownloadCompleted) {
        return End({}, texts_.failed.arg(request_->interruptReasonString()));
    }
    // A file being replaced stays until the new one is whole in its place.
    const QString file = QDir(request_->downloadDirectory()).filePath(request_->downloadFileName());
    if (const int error = MoveIntoPlace(file.toStdString(), target_.toStdString()); error != 0) {
        return End({},
                   texts_.notSaved.arg(target_, ToQString(FileErrorText(error, texts_.langCode))));
    }
    End(target_, texts_.saved.arg(target_));
}

void DownloadSaver::Cancel() {
    request_->cancel();
    End({}, {});
}

// A saved video is offered to play at once, in the FLV Player page.
void DownloadSaver::End(const QString& savedPath, const QString& message) {
    // Set before the signals and boxes below, so that progress or a queued completion arriving
    // meanwhile finds the download closed.
    ended_ = true;
    if (line_) {
        // The two arguments carry the outcome: a path means saved, neither path nor message means
        // cancelled (as Cancel calls it), and a message alone means failed.
        const ToolOutcome outcome = !savedPath.isEmpty() ? ToolOutcome::kSaved
                                    : message.isEmpty()  ? ToolOutcome::kCancelled
                                                         : ToolOutcome::kToolFailed;
        list_->Queue().ExternalEnded(line_, outcome, savedPath.toStdString(), FromQString(message));
    }
    panel_.ShowDownloadText(message.isEmpty() ? texts_.cancelled : message);
    panel_.DownloadEnded();
    emit ended(savedPath, savedPath.isEmpty() ? message : QString());
    bool play = false;
    if (!savedPath.isEmpty()) {
        play = dialogs_.Question(dialogParent_, message + QStringLiteral("\n\n") + texts_.playNow);
    } else if (!message.isEmpty()) {
        dialogs_.Message(dialogParent_, message);
    }
    // Sent once the box is closed, and before playRequested, so a listener hears that the download
    // is over before it is asked to play the file.
    emit done(savedPath);
    if (play) emit playRequested(savedPath);
    // scratch_ goes with the saver, and the temporary folder with whatever is left in it.
    deleteLater();
}

}  // namespace pelorin
