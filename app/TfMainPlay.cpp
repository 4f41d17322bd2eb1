// The main window's own player: the rows of live sources play in it, on the
// "Video İzle" page or in the mini browser window, their streams found with
// the download tool; files and addresses given on the command line, dropped
// on the window or typed into "Adres aç…" play too. One video plays at a
// time: starting one anywhere stops whatever else plays.
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QInputDialog>
#include <QMimeData>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/TfMain.h"
#include "library/ResolveAnswer.h"
#include "library/qt/FlvPlayerPage.h"
#include "library/qt/LocalPlayer.h"
#include "library/qt/StreamFinding.h"
#include "library/qt/TfBrowser.h"
#include "search/Sources.h"
#include "settings/Codec.h"
#include "settings/qt/ClickLabel.h"
#include "settings/qt/Guarded.h"
#include "settings/qt/QtText.h"
#include "settings/qt/WebView.h"

namespace pelorin {
namespace {

// Strict mode refuses malformed text instead of mending it, so an address with a raw space in it
// fails. QUrl lowers the scheme's case, so "HTTP" passes as "http". A bare name such as "clip.mp4"
// has no scheme and fails, and so does an http address with an empty host.
bool IsWebAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
           !url.host().isEmpty();
}

QString OpenAddressTitle(const std::string& langCode) {
    return langCode == "ENG" ? QStringLiteral("Open address…") : QStringLiteral("Adres aç…");
}

QString OpenAddressLabel(const std::string& langCode) {
    return langCode == "ENG" ? QStringLiteral("A video file or a video page's address:")
                             : QStringLiteral("Bir video dosyası ya da video sayfası adresi:");
}

QString CannotOpen(const std::string& langCode, const QString& what) {
    return (langCode == "ENG" ? QStringLiteral("%1 cannot be opened: it is neither a file nor an "
                                               "http or https address.")
                              : QStringLiteral("%1 açılamıyor: ne bir dosya ne de bir http ya da "
                                               "https adresi."))
        .arg(what);
}

}  // namespace

// Argument 0 is the program's name, so the search starts at 1. The first argument without a
// leading dash wins and later ones are ignored: from "-x a.flv b.flv" comes "a.flv". With options
// alone the result is empty.
QString OpenedFromArguments(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(u'-')) return arguments[i];
    }
    return {};
}

// Both players share one finder, made on the first call. Its lambdas ask the session each time
// they run, so a later change of settings or language reaches it without a rebuild. The window
// keeps ownership; the player gets only a bare pointer.
void TfMain::ConnectPlayer(LocalPlayer* player) {
    player->SetTexts(PlayerTexts::For(session_->LangCode()));
    if (!finder_) {
        finder_ = std::make_unique<ToolStreamFinder>(
            [this]() -> const IniFile& { return session_->Settings(); },
            [this] { return session_->LangCode(); }, environment_);
    }
    player->SetStreamFinder(finder_.get());
}

void TfMain::ReleasePlayers() {
    delete innerPlayer_;
    // Cleared so that StopOthers() does not touch the deleted player and InnerPlayer() can build a
    // new one.
    innerPlayer_ = nullptr;
    if (fBrowser_ && fBrowser_->Player()) delete fBrowser_->Player();
}

// What the link under a player opens: the watch page the own player plays,
// else the page shown.
std::string TfMain::ShownVideoAddress(WebView* view, LocalPlayer* player) const {
    // A hidden player may still hold a file, so visibility counts as well. PlayNatively() turned
    // the watch address from code page 1254 into UTF-8; this turns it back for the callers.
    if (player && player->isVisible() && !player->File().isEmpty()) {
        return codec::Cp1254FromUtf8(player->File().toStdString());
    }
    return view->LocationURL();
}

// Built on first use and kept until ReleasePlayers(). It starts hidden, so the web view stays in
// place until PlayNatively() swaps the two.
LocalPlayer* TfMain::InnerPlayer() {
    StartEngine();
    if (!innerPlayer_) {
        innerPlayer_ = NewLocalPlayer(modules_, Tab(2));
        innerPlayer_->setObjectName(QStringLiteral("InnerPlayer"));
        ConnectPlayer(innerPlayer_);
        innerPlayer_->hide();
        // The cast is unchecked: the layout of Tab(2) must be a QVBoxLayout. Index 0 puts the
        // player first in it, and the stretch of 1 gives it a share of the spare height.
        static_cast<QVBoxLayout*>(Tab(2)->layout())->insertWidget(0, innerPlayer_, 1);
        // Closed, the page shows its empty web view again.
        innerPlayer_->onClose = [this] {
            innerPlayer_->hide();
            web2_->show();
        };
    }
    return innerPlayer_;
}

// The browser window is used without a null check, so it has to exist once StartEngine() returns.
// Unlike the inner player, closing this one closes its whole window.
LocalPlayer* TfMain::MiniPlayer() {
    StartEngine();
    if (!fBrowser_->Player()) {
        LocalPlayer* player = NewLocalPlayer(modules_, fBrowser_.get());
        player->setObjectName(QStringLiteral("MiniPlayer"));
        ConnectPlayer(player);
        fBrowser_->HoldPlayer(player);
        player->onClose = [this] { fBrowser_->close(); };
    }
    return fBrowser_->Player();
}

// The argument may be a web view or a player, hence the common QWidget type. Whatever is passed is
// left alone, and everything else that plays is stopped or emptied.
void TfMain::StopOthers(const QWidget* starting) {
    const std::string empty = FilesFolderFile("Bos.htm");
    const auto emptyView = [&](WebView* view) {
        if (!view || view == starting) return;
        const std::string shown = view->LocationURL();
        // A view that is already empty is not navigated again, which spares it a needless reload.
        if (!shown.empty() && shown != "about:blank" &&
            shown.find("Bos.htm") == std::string::npos) {
            view->Navigate(empty);
        }
    };
    emptyView(web2_);
    if (fBrowser_) emptyView(fBrowser_->Web1());
    for (LocalPlayer* player : {innerPlayer_, fBrowser_ ? fBrowser_->Player() : nullptr}) {
        if (player && player != starting && player->Active()) player->Stop();
    }
    if (flv_ && flv_->Player() && flv_->Player() != starting) flv_->ClosePlayer();
}

void TfMain::PlayNatively(bool inner, const NativeVideo& video) {
    lastNative_ = video;
    // The player is fetched before StopOthers() because it must exist to be named there as the one
    // to spare.
    LocalPlayer* player = inner ? InnerPlayer() : MiniPlayer();
    StopOthers(player);
    RemoteVideo remote;
    remote.title = ToQString(video.title);
    remote.picture = QImage::fromData(QByteArray::fromStdString(video.picture));
    remote.watch = codec::Utf8FromCp1254(video.watch);
    // The page is captured by copy because the button can be pressed long after the reference to
    // the video has ended. Setting the callback for each video keeps it from leading to the page
    // of an earlier one.
    remote.quality = ReadStreamQuality(session_->Settings());
    // "Sayfada oynat": the page that played it before, in the same place.
    player->onPlayOnPage = [this, inner, page = video.page] {
        Guarded(dialogs_, this, [&] {
            if (inner) {
                ShowInPlayerTab(page);
            } else {
                ShowInMiniBrowser(page);
            }
        });
    };
    if (inner) {
        ShowPage(Tab(2));
        web2_->hide();
        player->show();
    } else {
        // ShowInMiniBrowser() passes false here to turn the same window back to its web view.
        fBrowser_->ShowPlayer(true);
        fBrowser_->ShowBeside(*this);
    }
    player->PlayRemote(remote);
}

void TfMain::OpenAnything(const QString& what) {
    StartEngine();
    const QUrl url(what);
    // A file URL becomes a plain path; other text is tried as a path just as it stands. Files are
    // tested before web addresses, so the name of an existing file always wins.
    const QString file = url.isLocalFile() ? url.toLocalFile() : what;
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        ShowPage(Tab(4));
        // Node() counts from 0 in tree order, so with five sources this selects node 7.
        tree1_->setCurrentItem(Node(static_cast<int>(Sources().size()) + 2));
        // The path is made absolute, so a relative name from the command line no longer depends on
        // the working directory.
        flv_->PlayFile(QFileInfo(file).absoluteFilePath());
        return;
    }
    if (IsWebAddress(what)) {
        const std::string address = FromQString(what);
        // The address alone is known, so the remaining fields stay empty. The check box picks the
        // place: the inner player when checked, the mini browser window otherwise.
        PlayNatively(ch2_->isChecked(), {{}, {}, address, {}, address, address});
        return;
    }
    dialogs_.Message(this, CannotOpen(session_->LangCode(), what));
}

void TfMain::BuildOpenAddress() {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    // With application-wide context the shortcut also works while another window of the program,
    // such as the mini browser, has the focus.
    shortcut->setContext(Qt::ApplicationShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { AskAddress(); });
    setAcceptDrops(true);
}

void TfMain::AskAddress() {
    // The dialog is found again by its object name and reused. The signal is connected only when
    // it is created; connecting on each call would open one answer several times.
    auto* dialog = findChild<QInputDialog*>(QStringLiteral("OpenAddress"));
    if (!dialog) {
        dialog = new QInputDialog(this);
        dialog->setObjectName(QStringLiteral("OpenAddress"));
        dialog->setInputMode(QInputDialog::TextInput);
        connect(dialog, &QInputDialog::textValueSelected, this, [this](const QString& text) {
            if (!text.trimmed().isEmpty()) {
                Guarded(dialogs_, this, [&] { OpenAnything(text.trimmed()); });
            }
        });
    }
    // Set on every call, since the language may have changed since the dialog was made.
    dialog->setWindowTitle(OpenAddressTitle(session_->LangCode()));
    dialog->setLabelText(OpenAddressLabel(session_->LangCode()));
    dialog->setTextValue(QString());
    dialog->open();  // no waiting: the answer comes as a signal
}

void TfMain::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    // Qt delivers no drop unless the drag was accepted here. This tests only the kind of data;
    // OpenDropped() looks at the content.
    if (data->hasUrls() || data->hasText()) event->acceptProposedAction();
}

void TfMain::dropEvent(QDropEvent* event) {
    if (OpenDropped(*event->mimeData())) event->acceptProposedAction();
}

// URLs go before text, and only the first one is used: of two dropped files the second is ignored.
// True means that something was there to try, even if OpenAnything() then reported that it cannot
// be opened.
bool TfMain::OpenDropped(const QMimeData& data) {
    const QString what =
        data.hasUrls() && !data.urls().isEmpty()
            ? (data.urls().first().isLocalFile() ? data.urls().first().toLocalFile()
                                                 : data.urls().first().toString())
            : data.text().trimmed();
    if (what.isEmpty()) return false;
    Guarded(dialogs_, this, [&] { OpenAnything(what); });
    return true;
}

}  // namespace pelorin
