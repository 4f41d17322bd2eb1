#pragma once
// One file that Web3 received, from the engine's download request to the
// file in the folder the user chose. The download is taken at once into a
// private temporary folder, and the save dialogue is asked afterwards, from
// the event loop: a dialogue held open inside the engine's request signal
// would stall every page of the engine until it closed. The file is moved to
// the chosen name when both the download and the dialogue are done; an
// existing file is replaced only after the user confirmed it. Cancelling the
// dialogue cancels the download. Nothing of its progress shows before the
// file's name is chosen. The saver deletes itself at the end.
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <string>

class QWebEngineDownloadRequest;
class QWidget;

namespace pelorin {

class Dialogs;
class DownloadList;
class DownloadPanel;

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
    QString timeLeft;   // %1: the tool's estimate
    QString toolEnded;  // the tool ended without success, and said nothing
    QString otherUser;  // another user's program listens at the page's address
    // The file took its container's extension: %1 the extension ("FLV").
    QString renamed;
    std::string langCode;  // the file system's errors are worded in it (FileErrorText)

    static DownloadTexts For(const std::string& langCode);

  private:
    static DownloadTexts Worded(const std::string& langCode);
};

// The folder the save dialogue starts in: `chosen` (the setting [DOWNLOAD]
// Folder) when it names a folder, else the user's Downloads folder, else the
// home folder.
QString DownloadStartFolder(const QString& chosen);

// The save dialogue on `proposed` (a path); an existing file chosen is
// replaced only when the user says so, and "no" opens the dialogue again.
// The chosen path, or empty when the user cancelled.
QString AskSaveTarget(Dialogs& dialogs, QWidget* parent, const DownloadTexts& texts,
                      const QString& proposed, const QString& filter);

class DownloadSaver : public QObject {
    Q_OBJECT
  public:
    // Takes `request` (still Requested) and proposes `proposedName` in
    // `startFolder` (as DownloadStartFolder gives it). The panel shows its
    // progress and outcome.
    // Once its name is chosen, the download is a line of `list` too (when given), with
    // `title` and `source`.
    DownloadSaver(QWebEngineDownloadRequest* request, const QString& proposedName,
                  DownloadTexts texts, Dialogs& dialogs, QWidget* dialogParent,
                  DownloadPanel& panel, QString startFolder, DownloadList* list = nullptr,
                  std::string title = {}, std::string source = {});

  signals:
    // At the end: the saved file's path, or empty when nothing was saved.
    void done(const QString& savedPath);
    // The user chose to play the saved file now.
    void playRequested(const QString& savedPath);
    // At the end, before any box: the saved file's path, or why it failed
    // (both empty when the user cancelled).
    void ended(const QString& savedPath, const QString& failure);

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
    DownloadPanel& panel_;
    QString startFolder_;
    DownloadList* list_;
    std::string title_, source_;
    QTemporaryDir scratch_;
    QString target_;
    std::int64_t line_ = 0;  // the list's line, once there is one
    bool asked_ = false;
    bool ended_ = false;
};

}  // namespace pelorin
