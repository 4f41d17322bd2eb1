#include "library/qt/DownloadSaver.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <cstring>

#include "settings/SafeFile.h"
#include "settings/qt/Dialogs.h"

namespace pelorin {

DownloadTexts DownloadTexts::For(const std::string& langCode) {
    if (langCode == "ENG") {
        return {QStringLiteral("Save Video"),
                QStringLiteral("%1 already exists. Replace it?"),
                QStringLiteral("Downloading: %1%"),
                QStringLiteral("Downloading: %1 KB"),
                QStringLiteral("Video saved: %1"),
                QStringLiteral("Play it now?"),
                QStringLiteral("The video could not be saved as %1: %2"),
                QStringLiteral("The video could not be downloaded: %1"),
                QStringLiteral("Download cancelled")};
    }
    return {QStringLiteral("Videoyu Kaydet"),
            QStringLiteral("%1 zaten var. Üzerine yazılsın mı?"),
            QStringLiteral("İndiriliyor: %1%"),
            QStringLiteral("İndiriliyor: %1 KB"),
            QStringLiteral("Video kaydedildi: %1"),
            QStringLiteral("Şimdi oynatılsın mı?"),
            QStringLiteral("Video %1 olarak kaydedilemedi: %2"),
            QStringLiteral("Video indirilemedi: %1"),
            QStringLiteral("İndirme iptal edildi")};
}

DownloadSaver::DownloadSaver(QWebEngineDownloadRequest* request, const QString& proposedName,
                             DownloadTexts texts, Dialogs& dialogs, QWidget* dialogParent,
                             StatusSink status, QString startFolder)
    : QObject(request),  // goes with the request, should the profile end first
      request_(request),
      proposedName_(proposedName),
      texts_(std::move(texts)),
      dialogs_(dialogs),
      dialogParent_(dialogParent),
      status_(std::move(status)),
      startFolder_(std::move(startFolder)),
      scratch_(QDir::tempPath() + QStringLiteral("/pelorin-download-XXXXXX")) {
    if (!scratch_.isValid()) {
        request_->cancel();
        QTimer::singleShot(0, this, [this] { End({}, texts_.failed.arg(scratch_.errorString())); });
        return;
    }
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
    QString folder = startFolder_;
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Without a Downloads folder the dialogue would open in the current folder.
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    const QString path =
        dialogs_.SaveFileName(dialogParent_, texts_.dialogueCaption,
                              QDir(folder).filePath(proposedName_), QStringLiteral("FLV (*.flv)"));
    if (ended_) return;
    if (path.isEmpty()) return Cancel();
    if (QFileInfo::exists(path) && !dialogs_.Question(dialogParent_, texts_.exists.arg(path))) {
        return Cancel();
    }
    target_ = path;
    asked_ = true;
    if (request_->isFinished()) Complete();
}

void DownloadSaver::ShowProgress() {
    if (ended_ || !status_) return;
    const qint64 total = request_->totalBytes();
    const qint64 received = request_->receivedBytes();
    status_(total > 0 ? texts_.progress.arg(received * 100 / total)
                      : texts_.received.arg(received / 1024));
}

void DownloadSaver::DownloadFinished() {
    if (!request_->isFinished()) return;
    QTimer::singleShot(0, this, [this] {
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
        return End({}, texts_.notSaved.arg(target_, QString::fromLocal8Bit(std::strerror(error))));
    }
    End(target_, texts_.saved.arg(target_));
}

void DownloadSaver::Cancel() {
    request_->cancel();
    End({}, {});
}

// A saved video is offered to play at once, in the FLV Player page.
void DownloadSaver::End(const QString& savedPath, const QString& message) {
    ended_ = true;
    status_(message.isEmpty() ? texts_.cancelled : message);
    bool play = false;
    if (!savedPath.isEmpty()) {
        play = dialogs_.Question(dialogParent_, message + QStringLiteral("\n\n") + texts_.playNow);
    } else if (!message.isEmpty()) {
        dialogs_.Message(dialogParent_, message);
    }
    emit done(savedPath);
    if (play) emit playRequested(savedPath);
    deleteLater();
}

}  // namespace pelorin
