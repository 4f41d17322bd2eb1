#include "library/qt/FlvPlayerPage.h"

#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>
#include <numeric>
#include <vector>

#include "library/FlvPage.h"
#include "library/qt/FolderList.h"
#include "library/qt/LocalDrives.h"
#include "library/qt/LocalPlayer.h"
#include "settings/Codec.h"
#include "settings/qt/Guarded.h"
#include "settings/qt/QtText.h"
#include "settings/qt/WebView.h"

namespace pelorin {
namespace {

constexpr int kLeftWidth = 185;
constexpr int kDriveHeight = 22;
constexpr int kFileListHeight = 201;
constexpr int kFileItemHeight = 13;
// A folder that changes all the time is listed again at most this often.
constexpr int kRelistMs = 300;

std::filesystem::path PathOf(const QString& text) {
    return std::filesystem::path(text.toStdString());
}

// Names as a person orders them: letters of either case together, the
// language's own letters in their places, numbers by their value ("2" before
// "10"). Names the collation finds equal keep the file system's byte order.
QCollator NameOrder(const std::string& langCode) {
    QCollator collator(langCode == "ENG" ? QLocale(QLocale::English, QLocale::UnitedStates)
                                         : QLocale(QLocale::Turkish, QLocale::Turkey));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

// The folder's video files in File1's order, the first `limit` of them, and
// how many there are. Runs on a thread of the pool: each sort key is made
// once, so that even 100,000 names sort in a fraction of a second.
QStringList ListAndSort(const std::filesystem::path& folder, const std::string& langCode,
                        std::size_t limit, qsizetype& total) {
    const std::vector<std::string> files = ListVideoFiles(folder);  // in byte order
    total = static_cast<qsizetype>(files.size());
    std::vector<QString> names;
    names.reserve(files.size());
    for (const std::string& file : files) names.push_back(QString::fromStdString(file));
    const QCollator order = NameOrder(langCode);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(names.size());
    for (const QString& name : names) keys.push_back(order.sortKey(name));
    std::vector<std::size_t> at(names.size());
    std::iota(at.begin(), at.end(), std::size_t{0});
    const auto before = [&keys](std::size_t a, std::size_t b) {
        const int c = keys[a].compare(keys[b]);
        return c != 0 ? c < 0 : a < b;  // names the collation finds equal: byte order
    };
    const std::size_t shown = std::min(limit, at.size());
    std::partial_sort(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(shown), at.end(),
                      before);
    QStringList sorted;
    sorted.reserve(static_cast<qsizetype>(shown));
    for (std::size_t i = 0; i < shown; ++i) sorted << names[at[i]];
    return sorted;
}

QString MoreNotShown(const std::string& langCode, qsizetype more) {
    return langCode == "ENG" ? QStringLiteral("(%1 more files are not shown)").arg(more)
                             : QStringLiteral("(%1 dosya daha gösterilmiyor)").arg(more);
}

}  // namespace

// The listings' way back to the page: a listing that comes in after the page
// has gone finds no page and is dropped.
struct FlvPlayerPage::Mailbox {
    std::mutex lock;
    FlvPlayerPage* page = nullptr;
};

FlvPlayerPage::FlvPlayerPage(WebView* web4, std::filesystem::path exeDir,
                             std::filesystem::path modules, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      web4_(web4),
      dialogs_(dialogs),
      exeDir_(std::move(exeDir)),
      modules_(std::move(modules)) {
    setObjectName(QStringLiteral("Tab4Contents"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(BuildLeftColumn());
    layout->addWidget(BuildRightColumn(), 1);

    // File1 follows what is added to its folder, renamed or deleted there,
    // while the page is shown; the changes of a busy folder are merged.
    mailbox_ = std::make_shared<Mailbox>();
    mailbox_->page = this;
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& folder) {
        if (folder == fileFolder_) FolderChanged();
    });
    relist_ = new QTimer(this);
    relist_->setSingleShot(true);
    relist_->setInterval(kRelistMs);
    connect(relist_, &QTimer::timeout, this, [this] { ListFiles(); });
    // The lists show the process's current folder at first, on its drive.
    ShowDrives();
    path1_->SetDrive(dir1_->currentText());
    path1_->SetDirectory(QDir::currentPath());
    Path1Change();
    connect(dir1_, &QComboBox::currentIndexChanged, this, [this] { Dir1Change(); });
    connect(path1_, &FolderList::directoryChanged, this, [this] { Path1Change(); });
    file1_->viewport()->installEventFilter(this);
    file1_->installEventFilter(this);
}

QWidget* FlvPlayerPage::BuildLeftColumn() {
    auto* column = new QWidget(this);
    column->setFixedWidth(kLeftWidth);
    dir1_ = new QComboBox(column);
    dir1_->setObjectName(QStringLiteral("Dir1"));
    dir1_->setFixedHeight(kDriveHeight);
    dir1_->setEditable(false);  // typing still jumps to a matching drive
    path1_ = new FolderList(column);
    memo1_ = new QPlainTextEdit(column);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->setVisible(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(dir1_);
    layout->addWidget(path1_, 1);
    layout->addWidget(memo1_);
    return column;
}

QWidget* FlvPlayerPage::BuildRightColumn() {
    auto* column = new QWidget(this);
    file1_ = new QListWidget(column);
    file1_->setObjectName(QStringLiteral("File1"));
    file1_->setFixedHeight(kFileListHeight);
    file1_->setSelectionMode(QAbstractItemView::SingleSelection);
    file1_->setUniformItemSizes(true);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(file1_);
    layout->addWidget(web4_, 1);  // taken from wherever it was
    right_ = column;
    // Web4 sent elsewhere (by the tree, say) takes its place back.
    connect(web4_, &WebView::readyStateChanged, this, [this](int state) {
        if (state == 1 && web4_->Navigations() != ownNavigation_) ClosePlayer();
    });
    return column;
}

void FlvPlayerPage::ShowDrives() {
    const QStringList drives = LocalDrives();
    dir1_->clear();
    dir1_->addItems(drives);
    dir1_->setCurrentIndex(static_cast<int>(drives.indexOf(DriveOf(QDir::currentPath(), drives))));
}

void FlvPlayerPage::Dir1Change() {
    if (dir1_->currentIndex() < 0) return;
    path1_->SetDrive(dir1_->currentText());
}

void FlvPlayerPage::Path1Change() {
    fileFolder_ = path1_->Directory();
    file1_->clear();
    playWhenListed_.clear();
    if (isVisible()) Watch(true);
    ListFiles();
}

// A folder that cannot be watched is listed all the same.
void FlvPlayerPage::Watch(bool on) {
    const QString folder = on ? fileFolder_ : QString();
    if (folder == watched_) return;
    if (!watched_.isEmpty()) watcher_->removePath(watched_);
    watched_ = folder;
    if (!watched_.isEmpty()) watcher_->addPath(watched_);
}

void FlvPlayerPage::FolderChanged() {
    // One listing at a time for the folder: a change while it runs is
    // listed once it is in.
    if (listingRuns_) {
        changedMeanwhile_ = true;
        return;
    }
    if (!relist_->isActive()) relist_->start();
}

bool FlvPlayerPage::Listing() const { return listingRuns_ || relist_->isActive(); }

void FlvPlayerPage::ListFiles() {
    relist_->stop();
    const int listing = ++listing_;
    listingRuns_ = true;
    changedMeanwhile_ = false;
    QThreadPool::globalInstance()->start(
        [mailbox = mailbox_, listing, folder = PathOf(fileFolder_), langCode = langCode_] {
            qsizetype total = 0;
            const QStringList names = ListAndSort(folder, langCode, kMaxListed, total);
            const std::lock_guard held(mailbox->lock);
            if (!mailbox->page) return;
            QMetaObject::invokeMethod(
                mailbox->page,
                [page = mailbox->page, listing, names, total] {
                    page->ListingIn(listing, names, total);
                },
                Qt::QueuedConnection);
        });
}

// File1 anew, the selection kept; a listing asked for before the latest one
// is dropped.
void FlvPlayerPage::ListingIn(int listing, const QStringList& names, qsizetype total) {
    if (listing != listing_) return;
    listingRuns_ = false;
    const QListWidgetItem* current = file1_->currentItem();
    const QString chosen = current && current->isSelected() ? current->text() : QString();
    // In one insertion, not one for each name: 10,000 names take a few
    // milliseconds. Every line is as high as the first (uniform sizes).
    file1_->setUpdatesEnabled(false);
    file1_->clear();
    file1_->addItems(names);
    if (total > names.size()) {
        auto* more = new QListWidgetItem(MoreNotShown(langCode_, total - names.size()), file1_);
        more->setFlags(Qt::NoItemFlags);  // no file: it cannot be chosen
    }
    if (file1_->count() > 0) file1_->item(0)->setSizeHint(QSize(0, kFileItemHeight + 3));
    if (const qsizetype at = chosen.isEmpty() ? -1 : names.indexOf(chosen); at >= 0) {
        QListWidgetItem* selected = file1_->item(static_cast<int>(at));
        file1_->setCurrentItem(selected);
        selected->setSelected(true);
    }
    file1_->setUpdatesEnabled(true);
    if (changedMeanwhile_) relist_->start();
    emit filesListed();
    if (!playWhenListed_.isEmpty()) {
        const QString name = std::exchange(playWhenListed_, QString());
        const auto items = file1_->findItems(name, Qt::MatchExactly);
        if (items.isEmpty()) return;
        file1_->setCurrentItem(items.first());
        items.first()->setSelected(true);
        Guarded(dialogs_, this, [this] { File1DblClick(); });
    }
}

std::string FlvPlayerPage::FileName() const {
    const QListWidgetItem* item = file1_->currentItem();
    if (!item || !item->isSelected()) return {};
    return codec::Cp1254FromUtf8(QDir(fileFolder_).filePath(item->text()).toStdString());
}

void FlvPlayerPage::File1DblClick() {
    QDir::setCurrent(QString::fromStdString(exeDir_.string()));  // outcome not looked at
    const std::string page = FlvPageText(FileName());
    memo1_->setPlainText(ToQString(page));
    const std::filesystem::path file = exeDir_ / "Tarvesk.htm";
    WriteFlvPage(file, page);
    // What Web4 showed before the page's own page (the page's welcome text,
    // where the tree sent it) comes back when the player is closed.
    if (web4_->Navigations() != ownNavigation_) welcome_ = web4_->LocationURL();
    web4_->Navigate(codec::Cp1254FromUtf8(file.string()));
    ownNavigation_ = web4_->Navigations();
    const QListWidgetItem* item = file1_->currentItem();
    if (item && item->isSelected()) Play(QDir(fileFolder_).filePath(item->text()));
}

// The player is made with the first file played.
void FlvPlayerPage::Play(const QString& file) {
    if (!player_) {
        player_ = NewLocalPlayer(modules_, right_);
        player_->hide();
        player_->SetTexts(PlayerTexts::For(langCode_));
        player_->onClose = [this] { CloseByUser(); };
        static_cast<QVBoxLayout*>(right_->layout())->addWidget(player_, 1);
    }
    if (beforePlay) beforePlay();
    web4_->hide();
    player_->show();
    player_->Play(file);
}

// A player in full screen is a window of its own, no child of the page: it
// goes with the page all the same.
FlvPlayerPage::~FlvPlayerPage() {
    {
        const std::lock_guard held(mailbox_->lock);
        mailbox_->page = nullptr;
    }
    if (player_ && !isAncestorOf(player_)) delete player_;
}

void FlvPlayerPage::ClosePlayer() {
    if (!player_ || player_->isHidden()) return;
    player_->Stop();
    player_->hide();
    web4_->show();
}

void FlvPlayerPage::ShowFolder(const QString& folder) {
    path1_->SetDirectory(folder);
    Path1Change();
}

// "Kapat": the page written for the file is a black box without the flash
// player, so Web4 shows again what it showed before it.
void FlvPlayerPage::CloseByUser() {
    ClosePlayer();
    if (web4_->Navigations() != ownNavigation_) return;  // sent elsewhere meanwhile
    if (!welcome_.empty() && welcome_.rfind("http", 0) == 0) {
        web4_->Navigate(welcome_);
    } else if (showWelcome) {
        showWelcome();
    }
}

// A page shown with nothing in Web4 (the program started on it) shows its
// welcome text, as a click on its node does.
// Shown: the folder is watched (and listed anew) again, and an empty Web4
// gets the welcome text.
void FlvPlayerPage::showEvent(QShowEvent* event) {
    // The folder is watched only while the page shows.
    if (!event->spontaneous() && watched_ != fileFolder_) {
        Watch(true);
        ListFiles();
    }
    QWidget::showEvent(event);
    const std::string shown = web4_->LocationURL();
    if (showWelcome && (shown.empty() || shown == "about:blank") && web4_->Navigations() == 0) {
        showWelcome();
    }
}

void FlvPlayerPage::PlayFile(const QString& file) {
    const QFileInfo info(file);
    path1_->SetDirectory(info.absolutePath());
    Path1Change();
    playWhenListed_ = info.fileName();
}

void FlvPlayerPage::SetLanguage(const std::string& langCode) {
    langCode_ = langCode;
    ListFiles();
    if (player_) player_->SetTexts(PlayerTexts::For(langCode_));
}

// A double-click anywhere in File1, on a file or on the empty list; Enter
// on a file.
bool FlvPlayerPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == file1_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Guarded(dialogs_, this, [this] { File1DblClick(); });
    }
    if (watched == file1_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QListWidgetItem* item = file1_->currentItem();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && item && item->isSelected()) {
            Guarded(dialogs_, this, [this] { File1DblClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Another page of the tree, or the window closing: the video stops and its
// decoder goes. A minimised window plays on.
void FlvPlayerPage::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        ClosePlayer();
        Watch(false);
        relist_->stop();
    }
    QWidget::hideEvent(event);
}

// Shown again: what changed meanwhile is listed, and followed from now on.

}  // namespace pelorin
