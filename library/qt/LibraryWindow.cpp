/*
 * Runs the three library pages (watch history, watch queue, channel subscriptions) over one
 * database and ties them to the video player. Every change goes to a store first, and the matching
 * Show method then rebuilds its list from that store. The player is polled by a timer: WatchPlayer
 * notices a new video, resumes it, saves its position and decides whether it belongs to the queue.
 * Channels are refreshed on a thread of their own, whose results are queued back to the window's
 * thread and stored there. When the database does not open, the stores stay null and the pages are
 * built all the same, with empty lists.
 */
#include "library/qt/LibraryWindow.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "library/LibraryTexts.h"
#include "library/feeds/ChannelFiles.h"
#include "library/feeds/FeedRows.h"
#include "library/qt/LocalPlayer.h"
#include "search/ApiFields.h"
#include "search/qt/GridLook.h"
#include "settings/IniFile.h"
#include "settings/SettingsTable.h"
#include "settings/qt/Dialogs.h"
#include "settings/qt/QtText.h"
#include "settings/text/Codec.h"

namespace pelorin {

// Rows of texts for a grid; each row knows what it stands for by its id.
class LibraryListModel : public QAbstractTableModel {
  public:
    // Used for rows handed over complete through SetRows; lazy rows have no Row at all.
    struct Row {
        std::int64_t id = 0;
        QStringList cells;
        bool marked = false;  // shown bold: an unseen video
    };
    using QAbstractTableModel::QAbstractTableModel;

    // The headers also decide the column count, and headerDataChanged does not announce a new
    // count. A view learns of it from the reset in the next SetRows or SetLazyRows, so the headers
    // are set before the rows are filled.
    void SetHeaders(QStringList headers) {
        headers_ = std::move(headers);
        emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(headers_.size()) - 1);
    }
    void SetRows(std::vector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        // A count of -1 means the rows are in `rows_`. Zero or more means lazy rows, so an empty
        // lazy list is still a lazy one.
        lazyCount_ = -1;
        endResetModel();
    }
    // Rows made only as the view shows them: a long list costs its reset
    // alone. Their ids are their indexes.
    using Cell = std::function<QString(int row, int column)>;
    using Marked = std::function<bool(int row)>;
    // Both functions are called whenever the view paints, long after this returns. What they read
    // must stay in step with `count` until the next reset; ShowFeed calls this again each time it
    // has refilled `feedRows_`.
    void SetLazyRows(int count, Cell cell, Marked marked) {
        beginResetModel();
        rows_.clear();
        lazyCount_ = count;
        cell_ = std::move(cell);
        marked_ = std::move(marked);
        endResetModel();
    }
    std::int64_t IdAt(int row) const {
        return lazyCount_ >= 0 ? row : rows_[static_cast<std::size_t>(row)].id;
    }
    // Only for rows set with SetRows: in lazy mode `rows_` is empty and no index is valid. IdAt
    // works in both modes.
    const Row& At(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    int rowCount(const QModelIndex& parent = {}) const override {
        if (parent.isValid()) return 0;
        return lazyCount_ >= 0 ? lazyCount_ : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(headers_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        if (lazyCount_ >= 0) {
            if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
                return cell_(index.row(), index.column());
            if (role == Qt::FontRole) return SmallTahoma(marked_(index.row()));
            return {};
        }
        const Row& row = At(index.row());
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return index.column() < row.cells.size() ? row.cells[index.column()] : QString();
        if (role == Qt::FontRole && row.marked) {
            QFont font = SmallTahoma(true);
            return font;
        }
        if (role == Qt::FontRole) return SmallTahoma(false);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < headers_.size())
            return headers_[section];
        return {};
    }

  private:
    QStringList headers_;
    std::vector<Row> rows_;
    int lazyCount_ = -1;
    Cell cell_;
    Marked marked_;
};

namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }
std::string Utf8(const QString& text) { return text.toStdString(); }

// Gives local time. Zero or less stands for a time that is not known and shows as an empty cell
// rather than as 1970.
QString When(std::int64_t seconds) {
    if (seconds <= 0) return {};
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QTableView* NewGrid(QWidget* parent, LibraryListModel* model, const char* name) {
    auto* view = new QTableView(parent);
    view->setObjectName(QLatin1String(name));
    view->setModel(model);
    ApplyGridLook(view, view->horizontalHeader());
    view->setItemDelegate(new GridDelegate(-1, view));
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setWordWrap(false);
    return view;
}

// The button is also appended to `all`, and SetLanguage gives out the texts by position in that
// list. The order in which a page makes its buttons must therefore match the order of its text
// keys there.
QPushButton* NewButton(QWidget* parent, const char* name, std::vector<QPushButton*>& all) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    // The pages share the window's width: their rows of buttons take what
    // there is, never more.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    all.push_back(button);
    return button;
}

bool IsLocal(const LibraryVideo& video) { return video.source == kLocalFileSource; }

}  // namespace

// The order matters: the stores need the open database, the pages are built before anything fills
// them, and the "LibraryOff" labels exist before SetLanguage gives them their text. The Show
// methods at the end put in the first rows.
LibraryWindow::LibraryWindow(const std::filesystem::path& file, LibraryHost host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {
    const LibraryOpenResult result = db_.Open(file);
    openMessage_ = LibraryOpenMessage(result, file, host_.settings(), host_.langCode());
    // The stores exist only with an open database, so a null store is how the other methods tell
    // that there is no library.
    if (db_.IsOpen()) {
        history_ = std::make_unique<HistoryStore>(db_);
        queue_ = std::make_unique<WatchQueue>(db_);
        subs_ = std::make_unique<Subscriptions>(db_);
    }
    BuildHistoryPage();
    BuildQueuePage();
    BuildSubscriptionsPage();
    // Without the library, each page says so over its empty lists.
    if (!db_.IsOpen()) {
        for (QWidget* page : {historyPage_, queuePage_, subsPage_}) {
            auto* off = new QLabel(page);
            off->setObjectName(QStringLiteral("LibraryOff"));
            off->setWordWrap(true);
            // The cast holds because each of the three Build methods gives its page a QVBoxLayout;
            // a page with another kind of layout would break it.
            static_cast<QVBoxLayout*>(page->layout())->insertWidget(0, off);
        }
    }
    SetLanguage();

    watch_ = new QTimer(this);
    watch_->setInterval(250);
    connect(watch_, &QTimer::timeout, this, &LibraryWindow::WatchPlayer);
    // Without a library there is no position to keep, so the player is not polled at all.
    if (Available()) watch_->start();

    resumeTimer_ = new QTimer(this);
    resumeTimer_->setSingleShot(true);
    // The resume bar hides itself after five seconds; ShowResume starts this timer anew each time
    // it shows the bar.
    resumeTimer_->setInterval(5000);
    connect(resumeTimer_, &QTimer::timeout, this, [this] {
        if (resumeBar_) resumeBar_->hide();
    });

    refreshTimer_ = new QTimer(this);
    connect(refreshTimer_, &QTimer::timeout, this, &LibraryWindow::Refresh);
    if (Available()) {
        // Read without writing anything back: the window's start writes the
        // settings file in its own order.
        const long minutes = PeekNumber(host_.settings(), SettingRow("LIBRARY", "RefreshMinutes"));
        // With 30 minutes the timer runs every 1,800,000 ms. Zero or a negative number starts no
        // timer, which leaves the refresh at start, the button and newly followed channels.
        if (minutes > 0) refreshTimer_->start(static_cast<int>(minutes * 60 * 1000));
        // At start, once the window's own start is over.
        QTimer::singleShot(0, this, &LibraryWindow::Refresh);
    }
    ShowHistory();
    ShowQueue();
    ShowFeed();
}

LibraryWindow::~LibraryWindow() { Close(); }

QString LibraryWindow::Text(const char* key) const {
    return ToQString(LibraryText(host_.settings(), host_.langCode(), key));
}

// Read without writing anything back, as the refresh's minutes are.
bool LibraryWindow::Setting(const char* key) const {
    return PeekNumber(host_.settings(), SettingRow("LIBRARY", key)) != 0;
}

// A check box named as the setting `key` of [LIBRARY], which shows it and
// keeps each change.
QCheckBox* LibraryWindow::SettingBox(QWidget* page, const char* key) {
    // `key` is kept as a bare pointer by the toggled handler, so it must outlive the box; the
    // callers pass string literals. The state is set before the handler is connected, so that
    // building the page does not write the setting back.
    auto* box = new QCheckBox(page);
    box->setObjectName(QString::fromLatin1(key));
    box->setChecked(Setting(key));
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { SetSetting(key, on); });
    return box;
}

void LibraryWindow::SetSetting(const char* key, bool on) const {
    try {
        host_.settings().WriteIni("LIBRARY", key, on ? "1" : "0");
    } catch (const std::exception&) {
        // The setting holds for this session all the same.
    }
}

// Runs `work` at once and turns an exception into an error box, so none gets out into Qt's event
// handling. The caller goes on afterwards: a variable that `work` was to fill keeps its earlier
// value, and the callers start with an empty or false one. Without dialogs the error is dropped.
void LibraryWindow::Guard(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        if (host_.dialogs) host_.dialogs->Error(historyPage_->window(), ToQString(e.what()));
    }
}

// History

void LibraryWindow::BuildHistoryPage() {
    historyPage_ = new QWidget;
    historyPage_->setObjectName(QStringLiteral("HistoryPage"));
    auto* layout = new QVBoxLayout(historyPage_);
    layout->setContentsMargins(0, 0, 0, 0);
    historyFilter_ = new QLineEdit(historyPage_);
    historyFilter_->setObjectName(QStringLiteral("HistoryFilter"));
    historyFilter_->setClearButtonEnabled(true);
    layout->addWidget(historyFilter_);
    historyModel_ = new LibraryListModel(this);
    historyView_ = NewGrid(historyPage_, historyModel_, "HistoryGrid");
    layout->addWidget(historyView_, 1);
    auto* buttons = new QHBoxLayout;
    pauseHistory_ = SettingBox(historyPage_, "PauseHistory");
    buttons->addWidget(pauseHistory_, 2);
    QPushButton* play = NewButton(historyPage_, "HistoryPlay", historyButtons_);
    QPushButton* queue = NewButton(historyPage_, "HistoryQueue", historyButtons_);
    QPushButton* remove = NewButton(historyPage_, "HistoryDelete", historyButtons_);
    QPushButton* clear = NewButton(historyPage_, "HistoryClear", historyButtons_);
    // The buttons stand in the order they were made, which is the order SetLanguage counts on.
    for (QPushButton* b : historyButtons_) buttons->addWidget(b, 1);
    layout->addLayout(buttons);

    // The history is queried again at each change of the filter text.
    connect(historyFilter_, &QLineEdit::textChanged, this, &LibraryWindow::ShowHistory);
    // The selected row is matched to its entry by id, not by row number; null when no row is
    // selected or the id is not among the entries.
    const auto entry = [this]() -> const HistoryEntry* {
        const QModelIndex at = historyView_->currentIndex();
        if (!at.isValid()) return nullptr;
        const std::int64_t id = historyModel_->At(at.row()).id;
        for (const HistoryEntry& e : historyRows_)
            if (e.id == id) return &e;
        return nullptr;
    };
    const auto playCurrent = [this, entry] {
        if (const HistoryEntry* e = entry()) PlayEntry(e->video);
    };
    connect(historyView_, &QTableView::doubleClicked, this, playCurrent);
    connect(play, &QPushButton::clicked, this, playCurrent);
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), historyView_, nullptr, nullptr,
                                Qt::WidgetShortcut);
    connect(enter, &QShortcut::activated, this, playCurrent);
    // Qt::WidgetShortcut limits the key to the grid itself having the focus, so a "q" typed into
    // the filter box stays a letter.
    auto* q =
        new QShortcut(QKeySequence(Qt::Key_Q), historyView_, nullptr, nullptr, Qt::WidgetShortcut);
    const auto queueCurrent = [this, entry] {
        if (const HistoryEntry* e = entry()) AddToQueue(e->video);
    };
    connect(q, &QShortcut::activated, this, queueCurrent);
    connect(queue, &QPushButton::clicked, this, queueCurrent);
    // The same handler serves the key, the button and the context menu, which Qt builds from the
    // view's actions.
    historyQueueAction_ = new QAction(historyView_);
    connect(historyQueueAction_, &QAction::triggered, this, queueCurrent);
    historyView_->addAction(historyQueueAction_);
    historyView_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(remove, &QPushButton::clicked, this, [this, entry] {
        const HistoryEntry* e = entry();
        if (!e || !history_ || !host_.dialogs->Question(historyPage_, Text("libaskdelete"))) return;
        const std::int64_t id = e->id;
        Guard([&] { history_->Remove(id); });
        ShowHistory();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        if (!history_ || !host_.dialogs->Question(historyPage_, Text("libaskclear"))) return;
        Guard([&] { history_->Clear(); });
        ShowHistory();
    });
}

// Reads the entries that match the filter and rebuilds the grid. With no library, or when the
// query fails, the grid ends up empty.
void LibraryWindow::ShowHistory() {
    std::vector<LibraryListModel::Row> rows;
    historyRows_.clear();
    if (history_) {
        Guard([&] { historyRows_ = history_->List(Utf8(historyFilter_->text())); });
    }
    for (const HistoryEntry& e : historyRows_) {
        // A video without a title is shown by its id, or by its path when it is a local file.
        const QString title = e.video.title.empty() ? U(e.video.video) : U(e.video.title);
        rows.push_back(
            {e.id,
             {title, U(e.video.channel), U(e.video.source),
              e.position > 0 ? U(ClockText(static_cast<std::uint64_t>(e.position))) : QString(),
              When(e.watched)},
             false});
    }
    historyModel_->SetRows(std::move(rows));
}

// Watch queue

void LibraryWindow::BuildQueuePage() {
    queuePage_ = new QWidget;
    queuePage_->setObjectName(QStringLiteral("QueuePage"));
    auto* layout = new QVBoxLayout(queuePage_);
    layout->setContentsMargins(0, 0, 0, 0);
    queueList_ = new QListWidget(queuePage_);
    queueList_->setObjectName(QStringLiteral("QueueList"));
    queueList_->setDragDropMode(QAbstractItemView::InternalMove);
    queueList_->setDefaultDropAction(Qt::MoveAction);
    QPalette palette = queueList_->palette();
    palette.setColor(QPalette::Base, grid::kBackground);
    palette.setColor(QPalette::AlternateBase, grid::kEvenRow);
    palette.setColor(QPalette::Text, grid::kText);
    // Both groups are set so that the selection keeps its colours when the focus moves out of the
    // list.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, grid::kSelection);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    queueList_->setPalette(palette);
    queueList_->setAlternatingRowColors(true);
    layout->addWidget(queueList_, 1);
    auto* buttons = new QHBoxLayout;
    playOn_ = SettingBox(queuePage_, "PlayOn");
    buttons->addWidget(playOn_, 2);
    QPushButton* previous = NewButton(queuePage_, "QueuePrevious", queueButtons_);
    QPushButton* play = NewButton(queuePage_, "QueuePlay", queueButtons_);
    QPushButton* next = NewButton(queuePage_, "QueueNext", queueButtons_);
    QPushButton* up = NewButton(queuePage_, "QueueUp", queueButtons_);
    QPushButton* down = NewButton(queuePage_, "QueueDown", queueButtons_);
    QPushButton* remove = NewButton(queuePage_, "QueueRemove", queueButtons_);
    for (QPushButton* b : queueButtons_) buttons->addWidget(b, 1);
    layout->addLayout(buttons);

    // Each item holds its entry's id under UserRole. 0 means that no item is selected, and the
    // handlers below that change the queue do nothing on it.
    const auto currentId = [this]() -> std::int64_t {
        QListWidgetItem* item = queueList_->currentItem();
        return item ? item->data(Qt::UserRole).toLongLong() : 0;
    };
    // The list's items hold only ids and texts, so the full entry is looked up in the store.
    const auto playCurrent = [this, currentId] {
        if (!queue_) return;
        for (const QueueEntry& e : queue_->List())
            if (e.id == currentId()) PlayQueueEntry(e);
    };
    // `by` is -1 for one place up and 1 for one place down. The list is rebuilt afterwards, and
    // ShowQueue selects the same entry again, so repeated moves carry on with it.
    const auto move = [this, currentId](int by) {
        const std::int64_t id = currentId();
        if (!queue_ || !id) return;
        Guard([&] { queue_->Move(id, by); });
        ShowQueue();
    };
    connect(queueList_, &QListWidget::itemActivated, this, playCurrent);
    connect(play, &QPushButton::clicked, this, playCurrent);
    connect(previous, &QPushButton::clicked, this, [this] { PlayPrevious(); });
    connect(next, &QPushButton::clicked, this, [this] { PlayNext(); });
    connect(up, &QPushButton::clicked, this, [move] { move(-1); });
    connect(down, &QPushButton::clicked, this, [move] { move(1); });
    for (const auto& [keys, by] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Up), -1},
                                   std::pair{QKeySequence(Qt::CTRL | Qt::Key_Down), 1}}) {
        auto* shortcut = new QShortcut(keys, queueList_, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [move, by = by] { move(by); });
    }
    const auto removeCurrent = [this, currentId] {
        const std::int64_t id = currentId();
        if (!queue_ || !id) return;
        Guard([&] { queue_->Remove(id); });
        ShowQueue();
    };
    connect(remove, &QPushButton::clicked, this, removeCurrent);
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), queueList_, nullptr, nullptr,
                              Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, removeCurrent);
    // A drop: the list's new order is the queue's.
    connect(queueList_->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        if (!queue_) return;
        Guard([&] {
            for (int i = 0; i < queueList_->count(); ++i)
                queue_->MoveTo(queueList_->item(i)->data(Qt::UserRole).toLongLong(), i);
        });
    });
}

void LibraryWindow::ShowQueue() {
    // The selected entry's id is taken before the list is cleared, and its new item is selected
    // below. An entry that has left the queue leaves nothing selected.
    const std::int64_t keep =
        queueList_->currentItem() ? queueList_->currentItem()->data(Qt::UserRole).toLongLong() : 0;
    queueList_->clear();
    if (!queue_) return;
    std::vector<QueueEntry> entries;
    std::optional<QueueEntry> current;
    Guard([&] {
        entries = queue_->List();
        current = queue_->Current();
    });
    for (const QueueEntry& e : entries) {
        QString text = e.video.title.empty() ? U(e.video.video) : U(e.video.title);
        if (!e.video.channel.empty()) text += QStringLiteral(" \u2014 ") + U(e.video.channel);
        text += QStringLiteral("  (") + U(e.video.source) + QStringLiteral(")");
        auto* item = new QListWidgetItem(text, queueList_);
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(e.id));
        // The queue's current entry is shown bold. That is the one set by PlayQueueEntry, not the
        // one selected in the list.
        if (current && current->id == e.id) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
        if (e.id == keep) queueList_->setCurrentItem(item);
    }
}

// The one way into the queue for the history and feed pages. Without a library, or for a video
// with an empty id, it does nothing.
void LibraryWindow::AddToQueue(const LibraryVideo& video) {
    if (!queue_ || video.video.empty()) return;
    Guard([&] { queue_->Add(video); });
    ShowQueue();
}

bool LibraryWindow::HasNext() const { return queue_ && queue_->HasNext(); }
bool LibraryWindow::HasPrevious() const { return queue_ && queue_->HasPrevious(); }

// Returns false at the queue's end, without a library, and when the store fails, since Guard then
// leaves `next` empty. The store's current entry is changed only by PlayQueueEntry.
bool LibraryWindow::PlayNext() {
    if (!queue_) return false;
    std::optional<QueueEntry> next;
    Guard([&] { next = queue_->Next(); });
    if (!next) return false;
    PlayQueueEntry(*next);
    return true;
}

bool LibraryWindow::PlayPrevious() {
    if (!queue_) return false;
    std::optional<QueueEntry> previous;
    Guard([&] { previous = queue_->Previous(); });
    if (!previous) return false;
    PlayQueueEntry(*previous);
    return true;
}

// Makes the entry current and notes how the player is going to name it, before playback begins.
// Started compares the player's file with these two values to tell a video of the queue from one
// started elsewhere, so they must be set before PlayEntry.
void LibraryWindow::PlayQueueEntry(const QueueEntry& entry) {
    Guard([&] { queue_->SetCurrent(entry.id); });
    // A local file is known by its path alone. A remote video is known by its watch address or,
    // should the player's address differ, by the id it contains.
    queueKey_ = IsLocal(entry.video) ? U(entry.video.video) : U(entry.video.watch);
    queueId_ = IsLocal(entry.video) ? QString() : U(entry.video.video);
    ShowQueue();
    PlayEntry(entry.video);
}

void LibraryWindow::PlayEntry(const LibraryVideo& video) {
    // A local file does not go through Played. It enters the history when WatchPlayer sees it in
    // the player and Started builds its entry from the path.
    if (IsLocal(video)) {
        if (host_.playFile) host_.playFile(U(video.video));
        return;
    }
    Played(video);
    if (host_.play) host_.play(video);
}

// Subscriptions

void LibraryWindow::BuildSubscriptionsPage() {
    subsPage_ = new QWidget;
    subsPage_->setObjectName(QStringLiteral("SubscriptionsPage"));
    auto* layout = new QVBoxLayout(subsPage_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, subsPage_);
    // The feed uses lazy rows, so its row ids are indexes into `feedRows_`.
    feedModel_ = new LibraryListModel(this);
    feedView_ = NewGrid(split, feedModel_, "FeedGrid");
    // The four columns are source, channel, title and last error, filled by ShowFeed. The unfollow
    // button reads the first two back to learn which channel is meant.
    channelList_ = new QTableWidget(0, 4, split);
    channelList_->setObjectName(QStringLiteral("ChannelList"));
    ApplyGridLook(channelList_, channelList_->horizontalHeader());
    channelList_->setSelectionMode(QAbstractItemView::SingleSelection);
    channelList_->verticalHeader()->hide();
    channelList_->horizontalHeader()->setStretchLastSection(true);
    split->addWidget(feedView_);
    split->addWidget(channelList_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    auto* buttons = new QHBoxLayout;
    subsStatus_ = new QLabel(subsPage_);
    subsStatus_->setObjectName(QStringLiteral("SubscriptionsStatus"));
    // A long status text is cut off rather than making the page wider.
    subsStatus_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    buttons->addWidget(subsStatus_, 1);
    QPushButton* refresh = NewButton(subsPage_, "FeedRefresh", subsButtons_);
    QPushButton* seen = NewButton(subsPage_, "FeedMarkSeen", subsButtons_);
    QPushButton* queue = NewButton(subsPage_, "FeedQueue", subsButtons_);
    QPushButton* import = NewButton(subsPage_, "FeedImport", subsButtons_);
    QPushButton* exportButton = NewButton(subsPage_, "FeedExport", subsButtons_);
    QPushButton* unfollow = NewButton(subsPage_, "ChannelDelete", subsButtons_);
    for (QPushButton* b : subsButtons_) buttons->addWidget(b, 1);
    layout->addLayout(buttons);

    const auto video = [this]() -> const FeedVideo* {
        const QModelIndex at = feedView_->currentIndex();
        if (!at.isValid()) return nullptr;
        const auto index = static_cast<std::size_t>(feedModel_->IdAt(at.row()));
        // The index is checked against the rows now held, and null is returned when it is past
        // their end.
        return index < feedRows_.size() ? &feedRows_[index] : nullptr;
    };
    const auto playCurrent = [this, video] {
        const FeedVideo* v = video();
        if (!v) return;
        // A copy, because what follows can call ShowFeed, which refills `feedRows_` and would
        // leave the pointer dangling. `subs_` needs no check here: without it the feed has no
        // rows.
        const FeedVideo chosen = *v;
        Guard([&] { subs_->MarkSeen(chosen.source, chosen.video); });
        PlayEntry(LibraryVideoOf(chosen));
        ShowFeed();
    };
    connect(feedView_, &QTableView::doubleClicked, this, playCurrent);
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), feedView_, nullptr, nullptr,
                                Qt::WidgetShortcut);
    connect(enter, &QShortcut::activated, this, playCurrent);
    const auto queueCurrent = [this, video] {
        if (const FeedVideo* v = video()) {
            AddToQueue(LibraryVideoOf(*v));
        }
    };
    auto* q =
        new QShortcut(QKeySequence(Qt::Key_Q), feedView_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(q, &QShortcut::activated, this, queueCurrent);
    connect(queue, &QPushButton::clicked, this, queueCurrent);
    feedQueueAction_ = new QAction(feedView_);
    connect(feedQueueAction_, &QAction::triggered, this, queueCurrent);
    feedView_->addAction(feedQueueAction_);
    feedView_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(refresh, &QPushButton::clicked, this, &LibraryWindow::Refresh);
    connect(seen, &QPushButton::clicked, this, [this] {
        if (!subs_) return;
        Guard([&] { subs_->MarkAllSeen(); });
        ShowFeed();
    });
    // Reads a channel file and follows all its usable channels in one call to the store. Entries
    // from a source that cannot be followed, or whose channel gives no feed address, are passed
    // over; the status shows how many were added. A refresh follows only when that number is above
    // zero.
    connect(import, &QPushButton::clicked, this, [this] {
        if (!subs_ || !host_.openFile) return;
        const QString name = host_.openFile(subsPage_, Text("libimport"));
        if (name.isEmpty()) return;
        const ChannelFile file = ReadChannelFile(name.toStdString());
        if (!file.error.empty()) {
            host_.dialogs->Error(subsPage_, name + QStringLiteral(": ") + U(file.error));
            return;
        }
        std::vector<Subscriptions::Wanted> wanted;
        for (const ChannelRef& c : file.channels) {
            if (FollowsChannels(c.source) && FeedAddress(FeedSettings{}, c.source, c.channel).ok)
                wanted.push_back({c.source, c.channel, c.title});
        }
        int added = 0;
        Guard([&] { added = subs_->FollowAll(wanted, host_.now()); });
        subsStatus_->setText(Text("libimported") + QStringLiteral(" %1").arg(added));
        ShowFeed();
        if (added > 0) Refresh();
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        if (!subs_ || !host_.saveFile) return;
        const QString name = host_.saveFile(subsPage_, Text("libexport"));
        if (name.isEmpty()) return;
        std::vector<ChannelRef> channels;
        for (const Channel& c : subs_->List()) channels.push_back({c.source, c.channel, c.title});
        QFile out(name);
        const std::string opml = ChannelsOpml(channels);
        // A write that takes fewer bytes than the text has counts as failed, just as an open that
        // fails does.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(opml.data(), static_cast<qint64>(opml.size())) !=
                static_cast<qint64>(opml.size())) {
            host_.dialogs->Error(subsPage_, name + QStringLiteral(": ") + out.errorString());
            return;
        }
        subsStatus_->setText(Text("libexported") +
                             QStringLiteral(" %1").arg(static_cast<int>(channels.size())));
    });
    connect(unfollow, &QPushButton::clicked, this, [this] {
        const int row = channelList_->currentRow();
        if (!subs_ || row < 0 || !channelList_->item(row, 0)) return;
        // Source and channel are copied out before the question is asked, so the answer applies to
        // the channel that was selected then, even if a refresh refills the table while the
        // question is open.
        const std::string source = Utf8(channelList_->item(row, 0)->text());
        const std::string channel = Utf8(channelList_->item(row, 1)->text());
        if (!host_.dialogs->Question(subsPage_, Text("libaskunfollow"))) return;
        Guard([&] { subs_->Unfollow(source, channel); });
        ShowFeed();
    });
}

// Reloads feed and channels, resets the grid, refills the channel table and reports the number of
// unseen videos. It serves every change to the subscriptions, to what has been seen and to the
// language.
void LibraryWindow::ShowFeed() {
    feedRows_.clear();
    std::vector<Channel> channels;
    if (subs_) {
        Guard([&] {
            feedRows_ = subs_->Feed();
            channels = subs_->List();
        });
    }
    int unseen = 0;
    for (const FeedVideo& v : feedRows_) unseen += v.seen ? 0 : 1;
    feedModel_->SetLazyRows(
        static_cast<int>(feedRows_.size()),
        [this, fresh = Text("libnew")](int row, int column) -> QString {
            const FeedVideo& v = feedRows_[static_cast<std::size_t>(row)];
            // The column numbers follow the headers SetLanguage gives this model: new, title,
            // channel, duration (which has no heading), published, source.
            switch (column) {
                case 0:
                    return v.seen ? QString() : fresh;
                case 1:
                    return U(v.title);
                case 2:
                    return U(v.channelTitle);
                case 3:
                    return U(v.duration);
                case 4:
                    return When(v.at);
                default:
                    return U(v.source);
            }
        },
        [this](int row) { return !feedRows_[static_cast<std::size_t>(row)].seen; });
    channelList_->setRowCount(static_cast<int>(channels.size()));
    for (int r = 0; r < static_cast<int>(channels.size()); ++r) {
        const Channel& c = channels[static_cast<std::size_t>(r)];
        const QStringList cells = {U(c.source), U(c.channel), U(c.title), U(c.error)};
        for (int col = 0; col < cells.size(); ++col)
            channelList_->setItem(r, col, new QTableWidgetItem(cells[col]));
    }
    emit unseenChanged(unseen);
}

std::vector<FeedVideo> LibraryWindow::UnseenVideos() const {
    std::vector<FeedVideo> unseen;
    for (const FeedVideo& v : feedRows_) {
        if (!v.seen) unseen.push_back(v);
    }
    return unseen;
}

int LibraryWindow::Unseen() const {
    int unseen = 0;
    for (const FeedVideo& v : feedRows_) unseen += v.seen ? 0 : 1;
    return unseen;
}

// Returns true only when the channel was added. A source or channel that gives no feed address
// gets a message instead; a store failure is shown by Guard and leaves `added` false. The refresh
// that follows an addition fetches the new channel's videos.
bool LibraryWindow::Follow(const std::string& source, const std::string& channel,
                           const std::string& title) {
    if (!subs_) return false;
    if (!FollowsChannels(source) || channel.empty() ||
        !FeedAddress(FeedSettings{}, source, channel).ok) {
        host_.dialogs->Message(subsPage_->window(), Text("libnofollow"));
        return false;
    }
    bool added = false;
    Guard([&] { added = subs_->Follow(source, channel, title, host_.now()); });
    ShowFeed();
    if (added) Refresh();
    return added;
}

// Starts one refresh of all followed channels and returns at once. A call while one is running is
// ignored, and with no channels no thread is started.
void LibraryWindow::Refresh() {
    if (!subs_ || Refreshing()) return;
    std::vector<Channel> channels;
    Guard([&] { channels = subs_->List(); });
    if (channels.empty()) return;
    const IniFile& ini = host_.settings();
    const std::string lang = host_.langCode();
    // Settings and texts are read here, on the window's thread, and moved into the new one, so the
    // refresh does not touch the settings file while the window may be using it.
    const auto text = [&](std::string_view key) {
        return codec::Utf8FromCp1254(LibraryText(ini, lang, key));
    };
    FeedTexts texts{text("libfeedstatus"), text("libfeedreach"), text("libfeedbad"),
                    text("libfeedbadid")};
    FeedSettings settings = FeedSettings::Read(ini);
    subsStatus_->setText(Text("librefreshing"));
    // Cleared before the thread starts; Close sets it to make a running refresh stop.
    stopRefresh_ = false;
    pendingOutcomes_ = 0;
    // The outcomes come back to this thread one at a time and are stored
    // there: each is one short transaction.
    QPointer<LibraryWindow> self(this);
    refreshThread_ = std::thread([this, self, channels = std::move(channels),
                                  settings = std::move(settings), texts = std::move(texts)] {
        FeedRefresh(settings, texts)
            .Run(
                channels,
                [this, self](FeedOutcome& outcome) {
                    // Called on the refresh side; the queued call moves the outcome to the
                    // window's thread, where the database is used.
                    QMetaObject::invokeMethod(
                        this,
                        [this, outcome = std::move(outcome)]() mutable {
                            StoreOutcome(std::move(outcome));
                        },
                        Qt::QueuedConnection);
                },
                &stopRefresh_);
        // Queued after Run has returned. Qt delivers queued calls to one object in the order they
        // were posted, so the outcomes posted before this are stored by the time RefreshEnded
        // rebuilds the feed.
        QMetaObject::invokeMethod(
            this, [this] { RefreshEnded(); }, Qt::QueuedConnection);
    });
}

// Stores a channel's videos when its page was read, otherwise its error, which ShowFeed puts in
// the channel table's last column. Guard is not used here, as it would open an error box for each
// channel that fails.
void LibraryWindow::StoreOutcome(FeedOutcome outcome) {
    if (!subs_) return;
    try {
        if (outcome.page) {
            subs_->StoreVideos(outcome.channel.id, outcome.page->videos, outcome.page->channelTitle,
                               host_.now());
        } else {
            subs_->StoreError(outcome.channel.id, outcome.error, host_.now());
        }
    } catch (const std::exception&) {
        // The library refused: the channel shows its last videos.
    }
}

void LibraryWindow::RefreshEnded() {
    // The thread's last act was to post this call, so the wait is short. Close may have joined it
    // already, hence the check.
    if (refreshThread_.joinable()) refreshThread_.join();
    subsStatus_->clear();
    ShowFeed();
    emit refreshed();
}

// The player

void LibraryWindow::Played(const LibraryVideo& video) {
    // Kept even while the history is paused: Started needs it to find the title and channel behind
    // the address the player reports.
    lastPlayed_ = video;
    // Played from anywhere, a followed channel's video counts as seen.
    if (subs_ && !video.video.empty()) {
        // The loaded rows are searched first, so the store is written and the feed rebuilt only
        // when there is an unseen video to mark.
        bool unseen = false;
        for (const FeedVideo& v : feedRows_)
            unseen |= !v.seen && v.source == video.source && v.video == video.video;
        if (unseen) {
            Guard([&] { subs_->MarkSeen(video.source, video.video); });
            ShowFeed();
        }
    }
    if (!history_ || pauseHistory_->isChecked() || video.video.empty()) return;
    Guard([&] { history_->Played(video, host_.now()); });
    ShowHistory();
}

void LibraryWindow::Attach(LocalPlayer* player) {
    // Set on each call, even for a player that is already hooked up, since the bars and
    // PlayerClosed work on the player used last.
    attached_ = player;
    // Each player is followed once, whichever of them plays now.
    if (player->property("pelorinLibrary").toBool()) return;
    player->setProperty("pelorinLibrary", true);
    // The player's own handlers stay; the library's run after them.
    auto ended = std::move(player->onEnded);
    // The player's own handler is moved into the new one and called from it. The QPointer covers a
    // player that outlives this object: the library's part is then left out.
    player->onEnded = [this, ended = std::move(ended), self = QPointer<LibraryWindow>(this)] {
        if (ended) ended();
        if (self) PlayerEnded();
    };
    auto close = std::move(player->onClose);
    // Here the library's part comes first: the position is saved and the bars are hidden before
    // the player's own handler runs, which on the FLV page stops and hides the player.
    player->onClose = [this, close = std::move(close), self = QPointer<LibraryWindow>(this)] {
        if (self) PlayerClosed();
        if (close) close();
    };
    // "Önceki" and "Sonraki" over the picture's top right corner, while a
    // video of the queue plays.
    auto* bar = new QFrame(player);
    bar->setObjectName(QStringLiteral("QueueBar"));
    bar->setStyleSheet(
        QStringLiteral("#QueueBar { background: rgba(0,0,0,140); border-radius: 4px; }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    for (const auto& [name, step] :
         {std::pair{"QueueBarPrevious", -1}, std::pair{"QueueBarNext", 1}}) {
        auto* button = new QPushButton(bar);
        button->setObjectName(QLatin1String(name));
        // Clicking a button leaves the keyboard focus where it was, so the player's keys go on
        // working.
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, step = step] {
            if (step > 0) {
                PlayNext();
            } else {
                PlayPrevious();
            }
        });
    }
    bar->hide();
    for (const auto& [key, step] : {std::pair{Qt::Key_N, 1}, std::pair{Qt::Key_P, -1}}) {
        // Unlike the grids' shortcuts, these also work while a child widget of the player has the
        // focus.
        auto* shortcut = new QShortcut(QKeySequence(key), player, nullptr, nullptr,
                                       Qt::WidgetWithChildrenShortcut);
        shortcut->setObjectName(step > 0 ? QStringLiteral("PlayerNext")
                                         : QStringLiteral("PlayerPrevious"));
        connect(shortcut, &QShortcut::activated, this, [this, step = step] {
            if (step > 0) {
                PlayNext();
            } else {
                PlayPrevious();
            }
        });
    }
}

// One step of the 250 ms poll. It finds the player, notices a start or a close, carries out a
// pending resume, follows the position and saves it from time to time. The steps build on each
// other: after the call to Started, `current_` is set and the rest may use it.
void LibraryWindow::WatchPlayer() {
    LocalPlayer* player = host_.player ? host_.player() : nullptr;
    if (!player) player = attached_;  // the one that played, now closed
    if (!player || !history_) return;
    if (player != attached_) Attach(player);
    const bool visible = player->isVisible() && !player->File().isEmpty();
    if (!visible) {
        // Covers a player that was hidden or emptied without its close handler. After PlayerClosed
        // `current_` is empty, so this happens once for each video.
        if (current_) PlayerClosed();
        wasVisible_ = false;
        return;
    }
    const QString key = player->File();
    // A new start is a first video, another file in the same player, or a player that comes back
    // after being out of sight.
    if (!current_ || current_->key != key || !wasVisible_) Started(player, key);
    wasVisible_ = true;
    Playing& now = *current_;
    const qint64 length = player->Length();
    if (length > 0) now.duration = length / 1000;
    // The length stays 0 until the player knows it, and the jump waits for that. Clearing
    // `resumeAt` makes it happen once. The player counts in milliseconds and the library in
    // seconds: a resume at 90 seeks to 90,000.
    if (now.resumeAt > 0 && length > 0) {
        player->Seek(now.resumeAt * 1000);
        ShowResume(player, now.resumeAt);
        now.position = now.resumeAt;
        now.resumeAt = 0;
    } else if (now.resumeAt == 0) {
        now.position = player->Position() / 1000;
    }
    const bool playing = player->Playing();
    const auto clock = std::chrono::steady_clock::now();
    // Saved at the moment playing turns into a pause, and every five seconds while it plays. A
    // video that stays paused is not written again and again.
    if ((now.playing && !playing) || (playing && clock - now.saved >= std::chrono::seconds(5))) {
        SavePosition();
    }
    now.playing = playing;
    // Called on every tick, so the bar follows the player's size, the language and changes to the
    // queue without signals of its own.
    ShowQueueBar(player, now.fromQueue);
}

void LibraryWindow::ShowQueueBar(LocalPlayer* player, bool shown) {
    auto* bar = player->findChild<QFrame*>(QStringLiteral("QueueBar"));
    if (!bar) return;
    if (!shown) {
        bar->hide();
        return;
    }
    bar->findChild<QPushButton*>(QStringLiteral("QueueBarPrevious"))->setText(Text("libprevious"));
    bar->findChild<QPushButton*>(QStringLiteral("QueueBarNext"))->setText(Text("libnext"));
    bar->findChild<QPushButton*>(QStringLiteral("QueueBarPrevious"))->setEnabled(HasPrevious());
    bar->findChild<QPushButton*>(QStringLiteral("QueueBarNext"))->setEnabled(HasNext());
    bar->adjustSize();
    // Ten pixels from the right edge: a bar 200 wide in a player 800 wide goes to x = 590. In a
    // player too narrow for it, the bar starts at 0.
    bar->move(std::max(0, player->width() - bar->width() - 10), 10);
    bar->show();
    bar->raise();
}

// Works out which video the player is showing and makes it `current_`. The previous video's
// position is saved first, while `current_` still describes it, as the player may have gone from
// one file to the next without closing.
void LibraryWindow::Started(LocalPlayer* player, const QString& key) {
    if (current_) SavePosition();
    Playing started;
    started.key = key;
    started.saved = std::chrono::steady_clock::now();
    // A name without "://" is a file's path. Otherwise the video handed to Played last is taken if
    // its address or id fits, and failing that the address itself serves as both id and address,
    // with no source or title.
    if (!key.contains(QStringLiteral("://"))) {
        started.video = {
            kLocalFileSource, Utf8(key), "", Utf8(QFileInfo(key).fileName()), "", "", 0};
    } else if (lastPlayed_ &&
               (U(lastPlayed_->watch) == key ||
                (!lastPlayed_->video.empty() && key.contains(U(lastPlayed_->video))))) {
        started.video = *lastPlayed_;
    } else {
        started.video = {"", Utf8(key), Utf8(key), "", "", "", 0};
    }
    // The player names a remote video by the watch page it reads, which the
    // settings make: the entry's own address, or one that holds its id.
    started.fromQueue = !queueKey_.isEmpty() &&
                        (key == queueKey_ || (!queueId_.isEmpty() && key.contains(queueId_)));
    // Something else is playing, so the queue's video is forgotten. Otherwise, coming back to that
    // video from another place would count as playing the queue again.
    if (!started.fromQueue) {
        queueKey_.clear();
        queueId_.clear();
    }
    // While the history is paused, nothing is resumed and nothing is written.
    if (!pauseHistory_->isChecked()) {
        Guard([&] {
            // Looked up before the new play is entered, so that the resume point comes from the
            // entry as it stood until now. A video not found there starts from the beginning.
            const auto before = history_->Find(started.video.source, started.video.video);
            if (before) started.resumeAt = ResumePosition(before->position, before->video.duration);
            history_->Played(started.video, host_.now());
        });
    }
    current_ = std::move(started);
    (void)player;
    ShowHistory();
}

void LibraryWindow::SavePosition() {
    if (!current_ || !history_ || pauseHistory_->isChecked()) return;
    // Noted before the write, so a failed one is tried again after five seconds rather than on the
    // next tick. Failures show no error box, as it would keep coming back during playback. The
    // history grid is not rebuilt here; it shows the new position at the next ShowHistory.
    current_->saved = std::chrono::steady_clock::now();
    const Playing& now = *current_;
    try {
        history_->SavePosition(now.video.source, now.video.video, now.position, now.duration);
    } catch (const std::exception&) {
        // Kept the next time.
    }
}

void LibraryWindow::ShowResume(LocalPlayer* player, std::int64_t seconds) {
    // The bar is a child of the player it lies over, so another player needs a new one. For the
    // same player the old bar is used again with new texts.
    if (!resumeBar_ || resumeBar_->parent() != player) {
        delete resumeBar_;
        resumeBar_ = new QFrame(player);
        resumeBar_->setObjectName(QStringLiteral("ResumeBar"));
        resumeBar_->setStyleSheet(
            QStringLiteral("#ResumeBar { background: rgba(0,0,0,170); border-radius: 4px; }"
                           " QLabel { color: white; }"));
        auto* row = new QHBoxLayout(resumeBar_);
        row->setContentsMargins(8, 4, 8, 4);
        auto* label = new QLabel(resumeBar_);
        label->setObjectName(QStringLiteral("ResumeText"));
        auto* start = new QPushButton(resumeBar_);
        start->setObjectName(QStringLiteral("ResumeFromStart"));
        row->addWidget(label);
        row->addWidget(start);
        connect(start, &QPushButton::clicked, this, [this] {
            if (attached_) attached_->Seek(0);
            // Set at once, so that a save before the next poll does not put the old position back.
            if (current_) current_->position = 0;
            resumeBar_->hide();
        });
    }
    resumeBar_->findChild<QLabel*>(QStringLiteral("ResumeText"))
        ->setText(Text("libresumeat") + QStringLiteral(" ") +
                  U(ClockText(static_cast<std::uint64_t>(seconds))));
    resumeBar_->findChild<QPushButton*>(QStringLiteral("ResumeFromStart"))
        ->setText(Text("libfromstart"));
    resumeBar_->adjustSize();
    resumeBar_->move(10, 10);
    resumeBar_->show();
    resumeBar_->raise();
    // Starting a timer that is already running restarts it, so each showing gets its full five
    // seconds.
    resumeTimer_->start();
}

void LibraryWindow::PlayerEnded() {
    if (!current_) return;
    // Played to its end: the next play starts from the start.
    current_->position = current_->duration;
    SavePosition();
    // Read before `current_` is emptied on the next line.
    const bool fromQueue = current_->fromQueue;
    current_.reset();
    wasVisible_ = false;
    // The next video is started from the event loop, after the player's end handler has returned,
    // rather than from inside it.
    if (fromQueue && playOn_->isChecked()) QTimer::singleShot(0, this, [this] { PlayNext(); });
}

// Also reached with no current video; SavePosition then does nothing. The save has to come before
// the reset, since it reads `current_`.
void LibraryWindow::PlayerClosed() {
    if (attached_) ShowQueueBar(attached_, false);
    SavePosition();
    current_.reset();
    wasVisible_ = false;
    if (resumeBar_) resumeBar_->hide();
}

// Gives every fixed text in the current language and can be called again at any time after the
// pages are built. The history and queue rows hold no translated words and stay as they are. The
// feed's rows do, hence the ShowFeed at the end; the queue bar gets its texts from the poll.
void LibraryWindow::SetLanguage() {
    historyFilter_->setPlaceholderText(Text("libfilter"));
    historyModel_->SetHeaders({Text("libtitle"), Text("libchannel"), Text("libsource"),
                               Text("libposition"), Text("libwatched")});
    pauseHistory_->setText(Text("libpausehistory"));
    for (QWidget* page : {historyPage_, queuePage_, subsPage_}) {
        if (auto* off = page->findChild<QLabel*>(QStringLiteral("LibraryOff")))
            off->setText(Text("libnolibrary"));
    }
    historyQueueAction_->setText(Text("libaddqueue"));
    feedQueueAction_->setText(Text("libaddqueue"));
    // One key for each button, in the order BuildHistoryPage makes them. A button added there
    // needs its key at the same place here, or the loop reads past the array; the same goes for
    // the two arrays below.
    const char* historyKeys[] = {"libplay", "libaddqueue", "libunfollow", "libclearhistory"};
    for (std::size_t i = 0; i < historyButtons_.size(); ++i)
        historyButtons_[i]->setText(Text(historyKeys[i]));
    playOn_->setText(Text("libplayon"));
    const char* queueKeys[] = {"libprevious", "libplay",     "libnext",
                               "libmoveup",   "libmovedown", "libremove"};
    for (std::size_t i = 0; i < queueButtons_.size(); ++i)
        queueButtons_[i]->setText(Text(queueKeys[i]));
    feedModel_->SetHeaders({Text("libnew"), Text("libtitle"), Text("libchannel"), QString(),
                            Text("libpublished"), Text("libsource")});
    channelList_->setHorizontalHeaderLabels(
        {Text("libsource"), Text("libchannels"), Text("libtitle"), QString()});
    const char* subsKeys[] = {"librefresh", "libmarkseen", "libaddqueue",
                              "libimport",  "libexport",   "libunfollow"};
    for (std::size_t i = 0; i < subsButtons_.size(); ++i)
        subsButtons_[i]->setText(Text(subsKeys[i]));
    ShowFeed();
}

// Saves the position, ends the poll and waits for the refresh thread. The flag is set before the
// join, so the wait lasts only until the refresh notices it. The destructor depends on this: the
// thread uses this object, and destroying a std::thread that has not been joined ends the program.
// A second call does no harm.
void LibraryWindow::Close() {
    if (current_) SavePosition();
    if (watch_) watch_->stop();
    stopRefresh_ = true;
    if (refreshThread_.joinable()) refreshThread_.join();
    if (refreshTimer_) refreshTimer_->stop();
}

}  // namespace pelorin
