#include "app/TfMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include "app/CaptionBar.h"
#include "app/SettingsPage.h"
#include "app/StatusBar.h"
#include "app/WindowStyle.h"
#include "library/DownloadTool.h"
#include "library/ProcessSpawn.h"
#include "library/qt/FavoritesPage.h"
#include "library/qt/LibraryWindow.h"
#include "library/qt/StreamFinding.h"
#include "library/qt/TfBrowser.h"
#include "search/qt/ResultGrid.h"
#include "search/qt/ResultModel.h"
#include "settings/Language.h"
#include "settings/qt/ClickLabel.h"
#include "settings/qt/Guarded.h"
#include "settings/qt/QtText.h"
#include "settings/transfer/LoopbackGuard.h"
#include "settings/transfer/RunRoutes.h"

namespace pelorin {

TfMain::TfMain(const ProgramSeams& seams, SearchSession& session)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      session_(&session),
      profile_(seams.profile),
      filesDir_(seams.files.filesFolder),
      modules_(seams.files.modulesFolder),
      dialogs_(seams.dialogs),
      launcher_(seams.launcher),
      path_(EnvironmentValue(seams.environment, "PATH")),
      qtTexts_(seams.qtTranslations),
      browser_(seams.desktop, seams.launcher),
      demoAddress_(seams.demoAddress.empty() ? std::string(Hosts::kDemoDefault)
                                             : seams.demoAddress),
      clock_(seams.clock),
      environment_(seams.environment) {
    session.Attach(*this);  // before anything the session shows
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("Pelorin"));
    setStyleSheet(WindowStyle());
    BuildWindow();
    ConnectHandlers();
    resize(762, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().topLeft());
    }

    BuildOpenAddress();
    FormCreate();
    edit1_->setFocus();
    // The mini browser's link keeps the language the program started with.
    miniBrowserCaption_ = browserLinkCaption_;
}

// The players go before the stream finder they use.
TfMain::~TfMain() {
    ReleasePlayers();
    // The library's database goes with the window; the session outlives it.
    session_->UseDownloadStore(nullptr);
}

template <class Sender, class Signal>
void TfMain::On(Sender* sender, Signal signal, void (TfMain::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { Guarded(dialogs_, this, [&] { (this->*handler)(); }); });
}

void TfMain::ConnectHandlers() {
    On(tree1_, &QTreeWidget::itemClicked, &TfMain::Tree1Click);
    On(btnara_, &QToolButton::clicked, &TfMain::btnaraClick);
    On(btndurdur_, &QToolButton::clicked, &TfMain::btndurdurClick);
    On(cxButton22_, &QPushButton::clicked, &TfMain::cxButton22Click);
    On(cxButton5_, &QPushButton::clicked, &TfMain::cxButton5Click);
    On(lblUpdate_, &ClickLabel::clicked, &TfMain::lblUpdateClick);
    On(cxButton4_, &QPushButton::clicked, &TfMain::cxButton2Click);
    On(cxButton1_, &QPushButton::clicked, &TfMain::cxButton1Click);
    On(cxlist_, &ResultGrid::doubleClicked, &TfMain::cxlistCellDblClick);
    On(cxlist_, &ResultGrid::playRequested, &TfMain::cxlistCellDblClick);
    connect(ch1_, &QCheckBox::toggled, this, &TfMain::ShowPictureColumn);
    On(label4_, &ClickLabel::clicked, &TfMain::Label4Click);
    On(keyBarButton_, &QPushButton::clicked, &TfMain::ShowKeySetting);
    On(favourites_, &FavoritesPage::downloadRequested, &TfMain::cxButton12Click);
    On(favourites_, &FavoritesPage::playRequested, &TfMain::cxFavCellDblClick);
    connect(cxlist_, &ResultGrid::focusedRowChanged, this, &TfMain::ShowDescription);
    ConnectLibrary();
    On(moreButton_, &QPushButton::clicked, &TfMain::MoreResultsClick);
    On(cxlist_, &ResultGrid::lastRowReached, &TfMain::MoreResultsClick);
    connect(status_, &StatusBar::downloadCancelRequested, this,
            [this] { Guarded(dialogs_, this, [this] { session_->CancelDownload(); }); });
}

std::string TfMain::FilesFolderFile(const std::string& name) const {
    return codec::Cp1254FromUtf8((filesDir_ / "").string()) + name;
}

void TfMain::ShowPage(QWidget* tab) { page1_->setCurrentWidget(tab); }

void TfMain::OpenFolder(const QString& folder) {
    const std::string opener = FindProgram("xdg-open", path_);
    if (opener.empty()) {
        dialogs_.Message(this, folder);
        return;
    }
    launcher_.Launch(opener, QUrl::fromLocalFile(folder).toEncoded().toStdString());
}

void TfMain::Browse(const std::string& address, QWidget* parent) {
    // The browser connects by itself: an address this run routes to the
    // program's own demo server goes there, and one where another user's
    // program listens is not opened.
    const std::string url = RoutedAddress(address);
    if (std::string where; AddressHeldByOtherUser(url, &where)) {
        const std::string text =
            PeekLangText(session_->Settings(), session_->LangCode(), "loopbackother");
        dialogs_.Error(parent ? parent : this, ToQString(text + where));
        return;
    }
    if (browser_.Open(url)) return;
    const std::string text = PeekLangText(session_->Settings(), session_->LangCode(), "nobrowser");
    dialogs_.Message(parent ? parent : this, ToQString(text + url));
}

// Closing during a run or a wait: the waits see the flags and return, and
// the window object itself lives on until the event loop has unwound them.
void TfMain::closeEvent(QCloseEvent* event) {
    SaveState();
    library_->Close();
    settings_->Close();
    session_->Close();
    QWidget::closeEvent(event);
    if (fBrowser_) fBrowser_->hide();  // made with the browser engine
    emit closed();
}

void TfMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) caption_->ShowWindowState();
}

// Edit1KeyDown: Enter starts a run, Escape stops it; the key still reaches
// the search box.
bool TfMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == btnara_ && SearchPictureEvent(event)) return true;
    if (watched == edit1_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded(dialogs_, this, [this] { btnaraClick(); });
        } else if (key == Qt::Key_Escape) {
            btndurdurClick();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Tab passes the side panel by: its page is no stop of the window's Tab
// order, which goes from the language buttons back to the tree.
bool TfMain::focusNextPrevChild(bool next) {
    for (int passed = 0; passed < 4; ++passed) {
        if (!QWidget::focusNextPrevChild(next)) return false;
        const QWidget* focus = QApplication::focusWidget();
        if (!web6_ || !focus || (focus != web6_ && !web6_->isAncestorOf(focus))) break;
    }
    return true;
}

// A frameless window draws its own thin border. The browser engine starts
// once the window has been painted, so the first paint does not wait for it.
void TfMain::paintEvent(QPaintEvent* event) {
    if (!painted_) {
        painted_ = true;
        QTimer::singleShot(0, this, [this] { Guarded(dialogs_, this, [this] { StartEngine(); }); });
    }
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(0x4E, 0x61, 0x26));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace pelorin
