// The window's part of the library: its three pages and tree nodes, the
// search page's "Listeye ekle" and "Kanala abone ol", and the plays the
// window starts, which the history records.
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include "app/Pictures.h"
#include "app/TfMain.h"
#include "library/FavoritesStore.h"
#include "library/FileLayout.h"
#include "library/LibraryTexts.h"
#include "library/db/DownloadListStore.h"
#include "library/db/LibraryDb.h"
#include "library/feeds/FeedRefresh.h"
#include "library/feeds/FeedRows.h"
#include "library/qt/FavoritesPage.h"
#include "library/qt/FlvPlayerPage.h"
#include "library/qt/LibraryWindow.h"
#include "library/qt/LocalPlayer.h"
#include "library/qt/TfBrowser.h"
#include "search/Sources.h"
#include "search/qt/ResultGrid.h"
#include "settings/Codec.h"
#include "settings/qt/Guarded.h"
#include "settings/qt/QtText.h"

namespace pelorin {

namespace {

// These numbers are the identity of the three tree nodes, not their images: AddLibraryNodes gives
// all three menu icon 1. PickLibraryNode switches on them and LibraryTexts finds the nodes by
// them, so each must differ from the number of every other node in the tree.
constexpr int kHistoryPicture = 11, kQueuePicture = 12, kSubscriptionsPicture = 13;

// The favourites store holds its text in code page 1254 and the library takes UTF-8, so each field
// is converted here. The other fields of LibraryVideo keep their defaults.
LibraryVideo FavouriteVideo(const Favorite& f) {
    LibraryVideo v;
    v.source = codec::Utf8FromCp1254(f.source);
    v.video = codec::Utf8FromCp1254(f.video);
    v.title = codec::Utf8FromCp1254(f.caption);
    return v;
}

}  // namespace

// BuildWindow calls this first, before the tree, the tabs and the check boxes exist. The callbacks
// therefore capture only `this` and read the members when they are called. AddLibraryPages needs
// library_ to be set by then.
void TfMain::BuildLibrary() {
    LibraryHost host;
    host.settings = [this]() -> const IniFile& { return session_->Settings(); };
    host.langCode = [this] { return session_->LangCode(); };
    host.dialogs = &dialogs_;
    host.play = [this](const LibraryVideo& video) {
        // The way back from FavouriteVideo: the session takes code page 1254, so the library's
        // UTF-8 is converted. The fourth field is left empty.
        PlayedVideo played{codec::Cp1254FromUtf8(video.video),
                           codec::Cp1254FromUtf8(video.source),
                           codec::Cp1254FromUtf8(video.title),
                           {},
                           codec::Cp1254FromUtf8(video.watch)};
        session_->PlayVideo(ch2_->isChecked(), played);
    };
    host.playFile = [this](const QString& file) {
        // StartEngine creates flv_, which is null until then, so it must come before PlayFile. It
        // returns at once when the engine already runs.
        StartEngine();
        ShowPage(Tab(4));
        // Counted in the order BuildTree adds the nodes: the search node is 0, the sources follow,
        // then the favourites, then "FLV Player". With 5 sources that is node 7.
        tree1_->setCurrentItem(Node(static_cast<int>(Sources().size()) + 2));
        Guarded(dialogs_, this, [&] { flv_->PlayFile(file); });
    };
    // Whichever of the program's players shows a video now.
    host.player = [this]() -> LocalPlayer* {
        // The browser window and the FLV page exist only after StartEngine, hence the null checks.
        // The order is the precedence when more than one player qualifies.
        LocalPlayer* const players[] = {innerPlayer_, fBrowser_ ? fBrowser_->Player() : nullptr,
                                        flv_ ? flv_->Player() : nullptr};
        for (LocalPlayer* player : players) {
            // A player that is on screen but has no file loaded is passed over.
            if (player && player->isVisible() && !player->File().isEmpty()) return player;
        }
        return nullptr;
    };
    host.openFile = [](QWidget* parent, const QString& caption) {
        return QFileDialog::getOpenFileName(parent, caption, {},
                                            QStringLiteral("OPML, CSV (*.opml *.xml *.csv);;*"));
    };
    host.saveFile = [this](QWidget* parent, const QString& caption) {
        return dialogs_.SaveFileName(parent, caption, QStringLiteral("subscriptions.opml"),
                                     QStringLiteral("OPML (*.opml)"));
    };
    FileLayout layout;
    layout.filesFolder = filesDir_;
    // The host is moved from here, so every callback has to be set above this line.
    library_ = std::make_unique<LibraryWindow>(LibraryFileIn(layout), std::move(host), this);
    // The downloads list is kept in the library too, while it is open.
    if (library_->Available()) {
        // Without an open library the session keeps the store it has. BuildPages hands the
        // session's download list to DownloadsPage later, so the page is built after the store has
        // been chosen.
        session_->UseDownloadStore(std::make_unique<DownloadListStore>(library_->Db()));
    }
    // The count in the signal is ignored, because LibraryTexts asks the library for it again.
    connect(library_.get(), &LibraryWindow::unseenChanged, this, [this](int) { LibraryTexts(); });
    if (!library_->OpenMessage().empty()) {
        // The window is still being built here; the zero timer holds the message back until the
        // event loop runs.
        QTimer::singleShot(0, this,
                           [this] { dialogs_.Message(this, ToQString(library_->OpenMessage())); });
    }
}

// The tabs get no titles until LibraryTexts sets them. It counts on from the history page's index,
// so the three must stay side by side and in this order.
void TfMain::AddLibraryPages() {
    for (QWidget* page :
         {library_->HistoryPage(), library_->QueuePage(), library_->SubscriptionsPage()}) {
        page1_->addTab(page, QString());
    }
}

// The captions stand until LibraryTexts replaces them. BuildTree counts these three nodes in the 9
// from which it sets the tree's fixed height, so a node added here must raise that number too.
void TfMain::AddLibraryNodes(const std::function<QTreeWidgetItem*(const char*, int)>& page) {
    page("Geçmiş", kHistoryPicture)->setIcon(0, pictures::MenuIcon(1));
    page("İzleme listesi", kQueuePicture)->setIcon(0, pictures::MenuIcon(1));
    page("Abonelikler", kSubscriptionsPicture)->setIcon(0, pictures::MenuIcon(1));
}

// False means the number is not one of the library's and nothing was shown, which leaves the
// choice to the caller.
bool TfMain::PickLibraryNode(int picture) {
    switch (picture) {
        case kHistoryPicture:
            ShowPage(library_->HistoryPage());
            return true;
        case kQueuePicture:
            ShowPage(library_->QueuePage());
            return true;
        case kSubscriptionsPicture:
            ShowPage(library_->SubscriptionsPage());
            return true;
        default:
            return false;
    }
}

void TfMain::AddLibraryButtons(QHBoxLayout* buttons, QWidget* page) {
    queueButton_ = new QPushButton(page);
    queueButton_->setObjectName(QStringLiteral("QueueAdd"));
    followButton_ = new QPushButton(page);
    followButton_->setObjectName(QStringLiteral("FollowChannel"));
    // They take the room the row has to spare, never more: the window's
    // width stays what the other controls make it.
    int at = 0;
    // Inserting at 0 and 1 puts both buttons ahead of the row's own stretch, which the search page
    // adds before this call. All three have factor 1 and share the spare width.
    for (QPushButton* button : {queueButton_, followButton_}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        buttons->insertWidget(at++, button, 1);
    }
}

// Each of the three lambdas serves a button and a menu action, and the two queueing ones the Q key
// as well, so every way in does the same and does nothing without a current row. The buttons and
// both grids must exist before this runs.
void TfMain::ConnectLibrary() {
    const auto queueResult = [this] {
        if (!session_->Results().HasCurrent()) return;
        library_->AddToQueue(LibraryVideoOf(session_->Results().CurrentRow()));
    };
    const auto followResult = [this] {
        if (!session_->Results().HasCurrent()) return;
        const ResultRow& row = session_->Results().CurrentRow();
        library_->Follow(codec::Utf8FromCp1254(row.SOURCE), codec::Utf8FromCp1254(row.KANALID),
                         codec::Utf8FromCp1254(row.KANAL));
    };
    const auto queueFavourite = [this] {
        FavoritesStore& store = favourites_->Store();
        if (store.HasCurrent()) library_->AddToQueue(FavouriteVideo(store.CurrentRow()));
    };
    // "Kanala abone ol" only for a row whose source lists its channels and
    // that names its channel.
    connect(cxlist_, &ResultGrid::focusedRowChanged, this, [this] {
        // HasCurrent comes first, since the two tests after it read the current row.
        const bool followable = session_->Results().HasCurrent() &&
                                FollowsChannels(session_->Results().CurrentRow().SOURCE) &&
                                !session_->Results().CurrentRow().KANALID.empty();
        followButton_->setEnabled(followable);
        followAction_->setEnabled(followable);
    });
    // The favourites' "Listeye ekle", beside their download button, taking
    // only the room the row has to spare.
    if (auto* panel = favourites_->findChild<QWidget*>(QStringLiteral("FavButtons"))) {
        queueFavouriteButton_ = new QPushButton(panel);
        queueFavouriteButton_->setObjectName(QStringLiteral("FavouriteQueueAdd"));
        queueFavouriteButton_->setFocusPolicy(Qt::NoFocus);
        queueFavouriteButton_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Index 1 is the place after the panel's first item. The cast is unchecked, so the panel's
        // layout must be a QHBoxLayout.
        static_cast<QHBoxLayout*>(panel->layout())->insertWidget(1, queueFavouriteButton_, 1);
        connect(queueFavouriteButton_, &QPushButton::clicked, this, queueFavourite);
    }
    connect(queueButton_, &QPushButton::clicked, this, queueResult);
    connect(followButton_, &QPushButton::clicked, this, followResult);
    // With WidgetShortcut the key works only while the grid itself has the focus, so a "q" typed
    // into the search box stays a letter.
    auto* q = new QShortcut(QKeySequence(Qt::Key_Q), cxlist_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(q, &QShortcut::activated, this, queueResult);
    auto* qFav = new QShortcut(QKeySequence(Qt::Key_Q), favourites_->Grid(), nullptr, nullptr,
                               Qt::WidgetShortcut);
    connect(qFav, &QShortcut::activated, this, queueFavourite);
    queueAction_ = new QAction(this);
    followAction_ = new QAction(this);
    queueFavouriteAction_ = new QAction(this);
    connect(queueAction_, &QAction::triggered, this, queueResult);
    connect(followAction_, &QAction::triggered, this, followResult);
    connect(queueFavouriteAction_, &QAction::triggered, this, queueFavourite);
    cxlist_->addAction(queueAction_);
    cxlist_->addAction(followAction_);
    // Qt builds the context menu from the grid's own actions, in the order they were added;
    // another action added to the grid would appear there too.
    cxlist_->setContextMenuPolicy(Qt::ActionsContextMenu);
    favourites_->Grid()->addAction(queueFavouriteAction_);
    favourites_->Grid()->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// The current row is taken as the video played, so call this before the focus moves to another
// row.
void TfMain::RecordResultPlay() {
    if (session_->Results().HasCurrent())
        library_->Played(LibraryVideoOf(session_->Results().CurrentRow()));
}

void TfMain::RecordFavouritePlay() {
    FavoritesStore& store = favourites_->Store();
    if (store.HasCurrent()) library_->Played(FavouriteVideo(store.CurrentRow()));
}

// Needs AddLibraryPages, AddLibraryButtons and ConnectLibrary to have run: of the buttons and
// actions, only queueFavouriteButton_ is checked for null, as it exists only when the favourites
// page has its button panel.
void TfMain::LibraryTexts() {
    const auto text = [this](const char* key) {
        return ToQString(LibraryText(session_->Settings(), session_->LangCode(), key));
    };
    queueButton_->setText(text("libaddqueue"));
    followButton_->setText(text("libfollow"));
    queueAction_->setText(text("libaddqueue"));
    followAction_->setText(text("libfollow"));
    queueFavouriteAction_->setText(text("libaddqueue"));
    if (queueFavouriteButton_) queueFavouriteButton_->setText(text("libaddqueue"));
    // With 3 unseen the subscriptions caption ends in " (3)"; with 0 it has no suffix. The same
    // caption goes to the node and the tab.
    const int unseen = library_->Unseen();
    const std::pair<int, QString> nodes[] = {
        {kHistoryPicture, text("libHistory")},
        {kQueuePicture, text("libQueue")},
        {kSubscriptionsPicture,
         text("libSubscriptions") + (unseen > 0 ? QStringLiteral(" (%1)").arg(unseen) : QString())},
    };
    for (const auto& [picture, caption] : nodes) {
        if (QTreeWidgetItem* node = NodeNamed(QStringLiteral("#%1").arg(picture)))
            node->setText(0, caption);
    }
    // indexOf gives -1 when the page is not in the tab widget, and the loop then renames nothing.
    // With the history page at 6, tabs 6, 7 and 8 take the captions in the order of `nodes`, which
    // must match AddLibraryPages.
    const int first = page1_->indexOf(library_->HistoryPage());
    for (int i = 0; i < 3 && first >= 0; ++i) page1_->setTabText(first + i, nodes[i].second);
}

}  // namespace pelorin
