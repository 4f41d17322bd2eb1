#pragma once
// The local FLV player, contents of Tab4: the drive box `Dir1` and folder
// list `Path1` on the left, the file list `File1` (the video files, sorted as
// the interface language sorts words, kept up with the folder) over the
// browser `Web4` on the right. File1 is listed and sorted off the window's
// thread (a listing for a folder or language no longer shown is dropped),
// holds at most kMaxListed files with a last line that says how many more
// there are, and follows its folder only while the page is shown, at most one
// new listing every 300 ms however busy the folder is. A double-click in File1, or Enter on a file,
// writes the player page "Tarvesk.htm" beside the executable for the chosen
// file and shows it in Web4; then the file plays in the native player, which
// takes Web4's place until it is closed, Web4 is sent elsewhere or the page
// is left. Closed with its "Kapat", Web4 shows again what it showed before
// the page's own page (the welcome text the tree sent it to). `Memo1`, never visible, holds the
// page's text.
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QTimer;
class QFileSystemWatcher;
class QListWidget;
class QPlainTextEdit;

namespace pelorin {

class Dialogs;
class FolderList;
class LocalPlayer;
class WebView;

class FlvPlayerPage : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kMaxListed = 10000;

    // Web4 is the main window's; the page takes it into its right column.
    // `modules` holds the video player's module.
    FlvPlayerPage(WebView* web4, std::filesystem::path exeDir, std::filesystem::path modules,
                  Dialogs& dialogs, QWidget* parent = nullptr);
    ~FlvPlayerPage() override;

    QComboBox* Dir1() const { return dir1_; }
    FolderList* Path1() const { return path1_; }
    QListWidget* File1() const { return file1_; }

    void Dir1Change();   // Path1 shows the chosen drive's current folder
    void Path1Change();  // File1 lists Path1's folder
    // Writes and shows the page for the selected file (an empty path when
    // none is selected). Throws PelorinError when the page cannot be saved;
    // Web4 is then not navigated.
    void File1DblClick();

    // File1's FileName: its folder and the selected file's name, or empty.
    std::string FileName() const;  // code page 1254

    // The folder File1 lists; ShowFolder lists another (as picking it in Path1).
    QString Folder() const { return fileFolder_; }
    void ShowFolder(const QString& folder);

    // Lists `file`'s folder, selects the file and double-clicks it, once
    // the listing is in.
    void PlayFile(const QString& file);
    // Whether File1's listing is under way or due (a change of the folder
    // waits for its re-listing); filesListed comes when one is in.
    bool Listing() const;
    // The player's texts and File1's order in the interface language.
    void SetLanguage(const std::string& langCode);
    // The native player, once something has played; null before.
    LocalPlayer* Player() const { return player_; }
    // Stops the player and gives its place back to Web4.
    void ClosePlayer();

    // Sends Web4 to the page's welcome text (the window knows where it is);
    // used when the page shows with Web4 empty, and after "Kapat" when
    // Web4 showed nothing else before the file's page.
    std::function<void()> showWelcome;
    // Called before a file starts to play here: whatever plays elsewhere stops.
    std::function<void()> beforePlay;

  signals:
    void filesListed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QWidget* BuildLeftColumn();
    QWidget* BuildRightColumn();
    void ShowDrives();
    struct Mailbox;
    void ListFiles();      // File1 anew from fileFolder_ (off the thread)
    void FolderChanged();  // the watched folder changed: listed again soon
    void ListingIn(int listing, const QStringList& names, qsizetype total);
    void Watch(bool on);  // follows fileFolder_'s changes, or stops

    void Play(const QString& file);
    void CloseByUser();  // the player's "Kapat"

    WebView* web4_;
    LocalPlayer* player_ = nullptr;
    QWidget* right_ = nullptr;  // the right column
    std::string langCode_ = "TR";
    int ownNavigation_ = -1;  // Web4's navigation to the page written here
    std::string welcome_;     // what Web4 showed before that page
    Dialogs& dialogs_;
    std::filesystem::path exeDir_;
    std::filesystem::path modules_;
    QString fileFolder_;                     // the folder File1 lists
    QFileSystemWatcher* watcher_ = nullptr;  // on fileFolder_, while shown
    QString watched_;                        // the folder watcher_ follows
    QTimer* relist_ = nullptr;               // merges a busy folder's changes
    int listing_ = 0;                        // the latest listing asked for
    bool listingRuns_ = false;               // and it has not come in yet
    bool changedMeanwhile_ = false;          // the folder changed while it ran
    QString playWhenListed_;                 // PlayFile's file, once listed
    std::shared_ptr<Mailbox> mailbox_;       // where listings are handed in
    QComboBox* dir1_ = nullptr;
    FolderList* path1_ = nullptr;
    QPlainTextEdit* memo1_ = nullptr;
    QListWidget* file1_ = nullptr;
};

}  // namespace pelorin
