// The main window's controls and their places.
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/CaptionBar.h"
#include "app/LiveChoices.h"
#include "app/Pictures.h"
#include "app/SettingsPage.h"
#include "app/StatusBar.h"
#include "app/TextFit.h"
#include "app/TfMain.h"
#include "library/PlayerAddress.h"
#include "library/qt/DownloadsPage.h"
#include "library/qt/FavoritesPage.h"
#include "library/qt/FlvPlayerPage.h"
#include "library/qt/LocalPlayer.h"
#include "library/qt/TfBrowser.h"
#include "search/Sources.h"
#include "search/qt/GridLook.h"
#include "search/qt/ResultGrid.h"
#include "search/qt/ResultModel.h"
#include "settings/Language.h"
#include "settings/qt/ClickLabel.h"
#include "settings/qt/Guarded.h"
#include "settings/qt/QtText.h"

namespace pelorin {
namespace {

constexpr int kLeftColumnWidth = 203;

template <class Widget>
Widget* Named(Widget* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

QVBoxLayout* Column(QWidget* owner, int margin, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

void TfMain::BuildWindow() {
    BuildLibrary();
    caption_ = new CaptionBar(this);
    status_ = Named(new StatusBar(this), QStringLiteral("Status1"));

    auto* body = Named(new QWidget(this), QStringLiteral("Body"));
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(6, 6, 6, 4);
    bodyLayout->setSpacing(6);
    bodyLayout->addWidget(BuildLeftColumn());
    bodyLayout->addWidget(BuildPages(), 1);

    // One pixel left free all round for the window's border.
    auto* layout = Column(this, 1, 0);
    layout->addWidget(caption_);
    layout->addWidget(body, 1);
    layout->addWidget(status_);
    BuildTabOrder();
}

// From the top: the tree, the search strip, the options, the grid (one stop;
// the arrows move in it), the buttons under it, the description box, and the
// language buttons. The stop picture stands where the search picture does.
void TfMain::BuildTabOrder() {
    const std::array<QWidget*, 12> order = {tree1_,     edit1_,     btnara_,    btndurdur_,
                                            ch1_,       ch2_,       cxlist_,    cxButton4_,
                                            cxButton1_, cxDBMemo1_, cxButton5_, cxButton22_};
    cxDBMemo1_->setTabChangesFocus(true);
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

QWidget* TfMain::BuildLeftColumn() {
    auto* column = Named(new QWidget(this), QStringLiteral("LeftColumn"));
    column->setFixedWidth(kLeftColumnWidth);
    auto* layout = Column(column, 0, 5);

    BuildTree();
    layout->addWidget(tree1_);

    lblUpdate_ = Named(new ClickLabel(column), QStringLiteral("lblUpdate"));
    lblUpdate_->setWordWrap(true);
    lblUpdate_->hide();
    layout->addWidget(lblUpdate_);

    web6Slot_ = new QWidget(column);  // Web6 comes with the browser engine
    layout->addWidget(web6Slot_, 1);

    cxButton5_ =
        Named(new QPushButton(QStringLiteral("Türkçe"), column), QStringLiteral("cxButton5"));
    cxButton5_->setIcon(pictures::Icon(QStringLiteral("flag-tr")));
    cxButton22_ =
        Named(new QPushButton(QStringLiteral("English"), column), QStringLiteral("cxButton22"));
    cxButton22_->setIcon(pictures::Icon(QStringLiteral("flag-uk")));
    auto* languages = new QHBoxLayout;
    languages->setSpacing(4);
    for (QPushButton* button : {cxButton5_, cxButton22_}) {
        button->setIconSize(QSize(21, 14));
        button->setFocusPolicy(Qt::TabFocus);
        languages->addWidget(button);
    }
    layout->addLayout(languages);
    return column;
}

void TfMain::BuildTree() {
    tree1_ = Named(new QTreeWidget(this), QStringLiteral("Tree1"));
    tree1_->setHeaderHidden(true);
    tree1_->setColumnCount(1);
    tree1_->setIndentation(16);
    tree1_->setIconSize(QSize(18, 18));
    tree1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree1_->setRootIsDecorated(false);
    tree1_->setItemsExpandable(false);

    // "Video Ara" with a node for each source under it, then the three
    // pages; the picture number of a node (Qt::UserRole) chooses what a
    // click shows.
    const auto add = [this](QTreeWidgetItem* group, const QString& text, const QIcon& icon) {
        auto* item = group ? new QTreeWidgetItem(group) : new QTreeWidgetItem(tree1_);
        item->setText(0, text);
        item->setIcon(0, icon);
        item->setSizeHint(0, QSize(0, 23));
        return item;
    };
    const auto page = [&](QTreeWidgetItem* group, const char* text, int picture) {
        QTreeWidgetItem* item = add(group, QString::fromUtf8(text), pictures::MenuIcon(picture));
        item->setData(0, Qt::UserRole, picture);
        return item;
    };
    QTreeWidgetItem* search = page(nullptr, "Video Arama", 0);
    const auto utf8 = [](std::string_view text) {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    };
    search->setData(0, kSourceRole, utf8(DefaultSource().name));
    for (const Source& source : Sources()) {
        // A caption that follows the language shows its default until the
        // interface texts are read.
        const QString caption = ToQString(NodeCaption(source, &LangDefault));
        QTreeWidgetItem* item = add(search, caption, pictures::Icon(utf8(source.node.icon)));
        item->setData(0, kSourceRole, utf8(source.name));
    }
    page(nullptr, "Favoriler", 1);
    page(nullptr, "FLV Player", 2);
    page(nullptr, "Yardım", 8);
    AddLibraryNodes([&](const char* text, int picture) { return page(nullptr, text, picture); });
    QTreeWidgetItem* downloads = page(nullptr, "İndirilenler", kDownloadsPicture);
    downloads->setIcon(0, pictures::Icon(QStringLiteral("download")));
    QTreeWidgetItem* settings = page(nullptr, "Ayarlar", kSettingsPicture);
    settings->setIcon(0, pictures::Icon(QStringLiteral("menu10-settings")));
    settings->setText(0, ToQString(LangDefault("SettingsNode")));
    const int nodes = 9 + static_cast<int>(Sources().size());
    tree1_->setFixedHeight(nodes * 23 + 10);
    tree1_->expandAll();

    // The selection stays marked while the tree has no focus.
    QPalette palette = tree1_->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, grid::kSelection);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    tree1_->setPalette(palette);
}

QWidget* TfMain::BuildPages() {
    page1_ = Named(new QTabWidget(this), QStringLiteral("Page1"));
    page1_->setDocumentMode(true);
    page1_->tabBar()->hide();
    // The tree chooses the pages; the hidden tab bar takes no focus.
    page1_->setFocusPolicy(Qt::NoFocus);
    page1_->tabBar()->setFocusPolicy(Qt::NoFocus);
    const std::array<std::pair<QWidget*, QString>, 6> pages = {{
        {BuildSearchPage(), QStringLiteral("Video Arama")},
        {BuildPlayerPage(), QStringLiteral("Video İzle")},
        {BuildFavouritesPage(), QStringLiteral("Favoriler")},
        {BuildFlvPage(), QStringLiteral("FLV Player")},
        {BuildHelpPage(), QStringLiteral("Yardım")},
        {BuildSettingsPage(), QStringLiteral("Ayarlar")},
    }};
    for (int i = 0; i < 6; ++i) {
        tabs_[i] = pages[i].first;
        tabs_[i]->setObjectName(QStringLiteral("Tab%1").arg(i + 1));
        page1_->addTab(tabs_[i], pages[i].second);
    }
    AddLibraryPages();
    downloads_ = new DownloadsPage(session_->DownloadsList(),
                                   [this](const QString& folder) { OpenFolder(folder); });
    connect(downloads_, &DownloadsPage::playRequested, this, &TfMain::PlayLocalFile);
    page1_->addTab(downloads_, QStringLiteral("İndirilenler"));
    return page1_;
}

QWidget* TfMain::BuildSearchPage() {
    auto* page = new QWidget;
    auto* layout = Column(page, 0, 5);

    label1_ = Named(new QLabel(QStringLiteral("Aranacak Metin"), page), QStringLiteral("Label1"));
    edit1_ = Named(new QLineEdit(page), QStringLiteral("Edit1"));
    edit1_->installEventFilter(this);
    btnara_ = Named(new QToolButton(page), QStringLiteral("btnara"));
    btnara_->setIcon(pictures::Icon(QStringLiteral("search")));
    btnara_->installEventFilter(this);
    btndurdur_ = Named(new QToolButton(page), QStringLiteral("btndurdur"));
    btndurdur_->setIcon(pictures::Icon(QStringLiteral("stop")));
    btndurdur_->hide();
    auto* strip = new QHBoxLayout;
    strip->setSpacing(6);
    strip->addWidget(label1_);
    strip->addWidget(edit1_, 1);
    // Search and stop pictures share one place; only one is ever shown.
    for (QToolButton* button : {btnara_, btndurdur_}) {
        button->setIconSize(QSize(26, 26));
        button->setFixedSize(30, 30);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        strip->addWidget(button);
    }
    layout->addLayout(strip);

    // The layout's captions, until the interface texts replace them.
    ch1_ = Named(new QCheckBox(QStringLiteral("Arama yaparken Resimde yükle"), page),
                 QStringLiteral("Ch1"));
    ch2_ = Named(new QCheckBox(QStringLiteral("Videoları dahili pencerede yürüt"), page),
                 QStringLiteral("Ch2"));
    auto* options = new QHBoxLayout;
    options->setSpacing(16);
    options->addWidget(ch1_);
    options->addWidget(ch2_);
    options->addStretch(1);
    layout->addLayout(options);
    liveChoices_ = Named(new LiveChoices(page), QStringLiteral("LiveChoices"));
    liveChoices_->hide();
    layout->addWidget(liveChoices_);

    layout->addWidget(BuildKeyBar(page));

    model_ = new ResultModel(session_->Results(), this);
    cxlist_ = Named(new ResultGrid(model_, page), QStringLiteral("cxlist"));
    layout->addWidget(cxlist_, 1);
    moreButton_ = Named(new QPushButton(QStringLiteral("Daha fazla sonuç"), page),
                        QStringLiteral("MoreResults"));
    moreButton_->hide();
    auto* more = new QHBoxLayout;
    more->addStretch(1);
    more->addWidget(moreButton_);
    more->addStretch(1);
    layout->addLayout(more);

    cxDBMemo1_ = Named(new QPlainTextEdit(page), QStringLiteral("cxDBMemo1"));
    cxDBMemo1_->setReadOnly(true);
    cxDBMemo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cxDBMemo1_->setFixedHeight(64);
    QPalette memo = cxDBMemo1_->palette();
    memo.setColor(QPalette::Base, grid::kEvenRow);
    memo.setColor(QPalette::Text, grid::kText);
    cxDBMemo1_->setPalette(memo);
    layout->addWidget(cxDBMemo1_);

    cxButton4_ = Named(new QPushButton(QStringLiteral("Favorilere Ekle"), page),
                       QStringLiteral("cxButton4"));
    cxButton4_->setIcon(pictures::Icon(QStringLiteral("menu1-favourites")));
    cxButton1_ = Named(new QPushButton(QStringLiteral("İndir"), page), QStringLiteral("cxButton1"));
    cxButton1_->setIcon(pictures::Icon(QStringLiteral("download")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {cxButton4_, cxButton1_}) {
        button->setIconSize(QSize(16, 16));
        button->setMinimumWidth(120);
        buttons->addWidget(button);
    }
    AddLibraryButtons(buttons, page);
    layout->addLayout(buttons);
    for (QWidget* control :
         std::initializer_list<QWidget*>{label1_, ch1_, ch2_, cxButton4_, cxButton1_}) {
        KeepTextWidth(control);
    }
    return page;
}

QWidget* TfMain::BuildPlayerPage() {
    auto* page = new QWidget;
    auto* layout = Column(page, 0, 4);
    web2Slot_ = new QWidget(page);  // Web2 comes with the browser engine
    layout->addWidget(web2Slot_, 1);
    label4_ = Named(new ClickLabel(page), QStringLiteral("Label4"));
    label4_->setAlignment(Qt::AlignCenter);
    KeepTextWidth(label4_);
    layout->addWidget(label4_);
    return page;
}

QWidget* TfMain::BuildFavouritesPage() {
    auto* page = new QWidget;
    auto* layout = Column(page, 0, 0);
    favourites_ =
        new FavoritesPage(session_->Favourites(), dialogs_, page, [this](std::string_view key) {
            return PeekLangText(session_->Settings(), session_->LangCode(), key);
        });
    layout->addWidget(favourites_);
    // The favourites' buttons look like those of the search page.
    for (const auto& [name, picture] :
         {std::pair{"cxButton12", "download"}, std::pair{"cxButton3", "delete"}}) {
        auto* button = favourites_->findChild<QPushButton*>(QLatin1String(name));
        button->setIcon(pictures::Icon(QLatin1String(picture)));
        button->setIconSize(QSize(16, 16));
    }
    // Sil keeps the fixed width the page gives it.
    favourites_->findChild<QPushButton*>(QStringLiteral("cxButton12"))->setMinimumWidth(120);
    for (const char* name : {"cxButton12", "cxButton3"}) {
        KeepTextWidth(favourites_->findChild<QPushButton*>(QLatin1String(name)));
    }
    return page;
}

QWidget* TfMain::BuildFlvPage() {
    auto* page = new QWidget;
    auto* layout = Column(page, 0, 0);
    flvSlot_ = new QWidget(page);  // the FLV page comes with the browser engine
    layout->addWidget(flvSlot_);
    return page;
}

// One line over the grid while the chosen source lacks its key, with a
// button to the key's field on the settings page.
QWidget* TfMain::BuildKeyBar(QWidget* page) {
    keyBar_ = Named(new QFrame(page), QStringLiteral("KeyBar"));
    keyBar_->setStyleSheet(QStringLiteral("#KeyBar { background: #FFF4CE; }"));
    auto* row = new QHBoxLayout(keyBar_);
    row->setContentsMargins(6, 3, 6, 3);
    keyBarText_ = Named(new QLabel(ToQString(LangDefault("setneedkey")), keyBar_),
                        QStringLiteral("KeyBarText"));
    keyBarButton_ = Named(new QPushButton(ToQString(LangDefault("setopenkey")), keyBar_),
                          QStringLiteral("KeyBarButton"));
    row->addWidget(keyBarText_, 1);
    row->addWidget(keyBarButton_);
    keyBar_->hide();
    return keyBar_;
}

QWidget* TfMain::BuildSettingsPage() {
    auto* page = new QWidget;
    auto* layout = Column(page, 0, 0);
    settings_ =
        new SettingsPage(SettingsPage::Context{
                             &session_->Settings(),
                             [this] { return session_->LangCode(); },
                             [this](const std::string& address) { Browse(address); },
                             [this] { Guarded(dialogs_, this, [this] { SettingsChanged(); }); },
                             demoAddress_,
                         },
                         page);
    layout->addWidget(settings_);
    return page;
}

QWidget* TfMain::BuildHelpPage() {
    auto* page = new QWidget;
    auto* layout = Column(page, 0, 0);
    web5Slot_ = new QWidget(page);  // Web5 comes with the browser engine
    layout->addWidget(web5Slot_);
    return page;
}

namespace {

// Puts `widget` where `slot` stands in its parent's layout, and drops the slot.
template <class Widget>
Widget* Replace(QWidget*& slot, Widget* widget) {
    delete slot->parentWidget()->layout()->replaceWidget(slot, widget);
    delete slot;
    slot = nullptr;
    return widget;
}

}  // namespace

void TfMain::StartEngine() {
    if (web2_) return;
    QWebEngineProfile* profile = profile_();
    // The views show web pages and the program's own two pages; a link that
    // asks for a new window opens in the default browser.
    const auto rules = std::make_shared<const NavigationRules>(NavigationRules{
        {filesDir_ / "Bos.htm", filesDir_ / "Tarvesk.htm"},
        [this](const std::string& address) { Guarded(dialogs_, this, [&] { Browse(address); }); },
    });
    const auto view = [profile, rules](const char* name) {
        return Named(new WebView(profile, nullptr, rules), QLatin1String(name));
    };
    web6_ = Replace(web6Slot_, view("Web6"));
    web2_ = Replace(web2Slot_, view("Web2"));
    web5_ = Replace(web5Slot_, view("Web5"));
    // One Web4: the tree's player page and the FLV player's page both show
    // there; the FLV page takes it into its right column.
    web4_ = view("Web4");
    flv_ = Replace(flvSlot_, new FlvPlayerPage(web4_, filesDir_, modules_, dialogs_));
    flv_->SetLanguage(session_->LangCode());
    flv_->beforePlay = [this] { StopOthers(flv_->Player()); };
    // The welcome text, as a click on the page's node sends Web4 to it.
    flv_->showWelcome = [this] {
        session_->Texts().WhenArrived(
            [this] { web4_->Navigate(session_->Texts().PlayerPageURL() + "?YER=PLAYER"); });
    };
    RestoreFlvFolder();
    session_->Web3();  // and the parts that use it
    // A saved video that the user chose to play now: the FLV Player page on it.
    connect(&session_->Downloads(), &DownloadController::playRequested, this,
            &TfMain::PlayLocalFile);
    fBrowser_ = std::make_unique<TfBrowser>(
        profile, rules, filesDir_, ToQString(miniBrowserCaption_), [this](const std::string& url) {
            Guarded(dialogs_, fBrowser_.get(),
                    [&] { Browse(WatchAddress(url, session_->Settings()), fBrowser_.get()); });
        });
    if (startupNavigations_) Guarded(dialogs_, this, [this] { NavigateStartupPages(); });
    // The update check waits for the maker's server; it runs from the event
    // loop, so the window never waits for it.
    QTimer::singleShot(0, this, [this] { Guarded(dialogs_, this, [this] { Update(); }); });
    emit engineStarted();
}

void TfMain::PlayLocalFile(const QString& file) {
    StartEngine();
    Guarded(dialogs_, this, [&] {
        ShowPage(Tab(4));
        // The tree says where the window is: on "FLV Player".
        tree1_->setCurrentItem(Node(static_cast<int>(Sources().size()) + 2));
        flv_->PlayFile(file);
    });
}

}  // namespace pelorin
