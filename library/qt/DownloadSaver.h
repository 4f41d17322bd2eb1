#pragma once
// One file that Web3 received, from the engine's download request to the
// file in the folder the user chose. The download is taken at once into a
// private temporary folder, and the save dialogue is asked afterwards, from
// the event loop: a dialogue held open inside the engine's request signal
// would stall every page of the engine until it closed. The file is moved to
// the chosen name when both the download and the dialogue are done; an
// existing file is replaced only after the user confirmed it. Cancelling the
// dialogue cancels the download. The saver deletes itself at the end.
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <functional>

class QWebEngineDownloadRequest;
class QWidget;

namespace pelorin {

class Dialogs;

// The user's texts of a download, in the interface language.
struct DownloadTexts {
    QString dialogueCaption;
    QString exists;    // %1: path
    QString progress;  // %1: percent
    QString received;  // %1: kilobytes, while the size is unknown
    QString saved;     // %1: path
    QString playNow;   // the question after it
    QString notSaved;  // %1: path, %2: reason
    QString failed;    // %1: reason
    QString cancelled;

    static DownloadTexts For(const std::string& langCode);
};

class DownloadSaver : public QObject {
    Q_OBJECT
  public:
    using StatusSink = std::function<void(const QString&)>;

    // Takes `request` (still Requested) and proposes `proposedName` in
    // `startFolder`, or in the user's Downloads folder when that is empty or
    // no folder. `status` receives progress texts.
    DownloadSaver(QWebEngineDownloadRequest* request, const QString& proposedName,
                  DownloadTexts texts, Dialogs& dialogs, QWidget* dialogParent, StatusSink status,
                  QString startFolder = {});

  signals:
    // At the end: the saved file's path, or empty when nothing was saved.
    void done(const QString& savedPath);
    // The user chose to play the saved file now.
    void playRequested(const QString& savedPath);

  private:
    void AskTarget();
    void ShowProgress();
    void DownloadFinished();
    void Complete();
    void Cancel();
    void End(const QString& savedPath, const QString& message);

    QWebEngineDownloadRequest* request_;
    QString proposedName_;
    DownloadTexts texts_;
    Dialogs& dialogs_;
    QWidget* dialogParent_;
    StatusSink status_;
    QString startFolder_;
    QTemporaryDir scratch_;
    QString target_;
    bool asked_ = false;
    bool ended_ = false;
};

}  // namespace pelorin
