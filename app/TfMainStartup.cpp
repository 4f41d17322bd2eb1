// Start-up sequence, navigation tree and update check of the main window.
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/CaptionBar.h"
#include "app/LiveChoices.h"
#include "app/SettingsPage.h"
#include "app/TfMain.h"
#include "library/qt/DownloadsPage.h"
#include "library/qt/FavoritesPage.h"
#include "library/qt/FlvPlayerPage.h"
#include "search/Sources.h"
#include "search/qt/ResultModel.h"
#include "settings/PageLoaderSettings.h"
#include "settings/Text.h"
#include "settings/VersionText.h"
#include "settings/qt/ClickLabel.h"
#include "settings/qt/Guarded.h"
#include "settings/qt/QtText.h"

namespace pelorin {

// FormCreate: an error in a step is shown, the later steps do not run, and
// the window opens all the same. Whatever a skipped step would have set up
// keeps its first value, which every later action can live with: no node
// selected, empty remote texts, no search source, no hosts, no loader limits
// (read when first needed), no favourites open.
//
// The window never waits for the maker's web server: the two remote texts
// (steps 4 and 5) are fetched on a thread of their own, and the side panel
// (step 7) follows when they arrive; the other steps run at once.
void TfMain::FormCreate() {
    Guarded(dialogs_, this, [this] {
        SearchSession& session = *session_;
        ConvertSettingsFromUtf8();        // before anything reads a text
        dilYukle();                       // 1
        session.Pages().Clear();          // 2
        session.StopRequested() = false;  // 3
        session.ReadHostsAndLimits();
        session.Texts().Fetch();     // 4, 5
        startupNavigations_ = true;  // 6 to 8, with the browser engine
        if (EngineStarted()) NavigateStartupPages();
        session.SetSearchSource(std::string(DefaultSource().name));                 // 9
        tree1_->setCurrentItem(Node(1));                                            // 10
        for (int i = 0; i < page1_->count(); ++i) page1_->setTabVisible(i, false);  // 11
        ShowPage(Tab(1));                                                           // 12
        ch1_->setVisible(true);
        session.Favourites().Store().Open(filesDir_ / "Tarvesk.sys");  // 13
        startupCompleted_ = true;
        RestoreState();
    });
}

void TfMain::NavigateStartupPages() {
    RemoteTexts& texts = session_->Texts();
    web2_->Navigate(texts.MakerAddress(""));                                    // 6
    texts.WhenArrived([this, &texts] { web6_->Navigate(texts.AdPageURL()); });  // 7
    web5_->Navigate(texts.MakerAddress("/Pelorin/Help.asp"));                   // 8
}

QTreeWidgetItem* TfMain::Node(int number) const {
    QTreeWidgetItemIterator it(tree1_);
    for (int i = 0; *it && i < number; ++i) ++it;
    return *it;
}

// Tree1Click: every click navigates Web4 to the player page first; the
// selected node's source, or else its picture number, chooses the rest.
void TfMain::Tree1Click() {
    StartEngine();
    QTreeWidgetItem* node = tree1_->currentItem();
    const Source* source =
        node ? FindSource(FromQString(node->data(0, kSourceRole).toString())) : nullptr;
    // The group node and the default source's node also empty both players.
    const bool emptiesPlayers = source == &DefaultSource();
    // Before the remote texts are in, the player page waits for them, unless
    // a later navigation of this click replaces it.
    if (!session_->Texts().Pending()) {
        web4_->Navigate(session_->Texts().PlayerPageURL() + "?YER=PLAYER");
    } else if (!emptiesPlayers) {
        const int click = ++treeClicks_;
        session_->Texts().WhenArrived([this, click] {
            if (click == treeClicks_)
                web4_->Navigate(session_->Texts().PlayerPageURL() + "?YER=PLAYER");
        });
    } else {
        ++treeClicks_;
    }
    PickNode(node);
    if (source && emptiesPlayers) {
        web2_->Navigate(FilesFolderFile("Bos.htm"));
        web4_->Navigate(FilesFolderFile("Bos.htm"));
    }
}

void TfMain::PickNode(QTreeWidgetItem* node) {
    const Source* source =
        node ? FindSource(FromQString(node->data(0, kSourceRole).toString())) : nullptr;
    if (source) {
        ShowPage(Tab(1));
        session_->SetSearchSource(std::string(source->name));
        model_->SetChosenSource(std::string(source->name));
        ShowStatusText({});  // a run of another source says which it searches
        ch1_->setVisible(source->node.pictureOption);
        liveChoices_->setVisible(source->kind == SourceKind::Api);
        ShowPictureColumn();
        UpdateKeyBar();
        return;
    }
    switch (node ? node->data(0, Qt::UserRole).toInt() : -1) {
        case 1:
            ShowPage(Tab(3));
            break;
        case 2:
            ShowPage(Tab(4));
            break;
        case 8:
            ShowPage(Tab(5));
            break;
        case kSettingsPicture:
            settings_->Reload();
            ShowPage(Tab(6));
            break;
        case kDownloadsPicture:
            ShowPage(downloads_);
            break;
        default:
            PickLibraryNode(node ? node->data(0, Qt::UserRole).toInt() : -1);
            break;
    }
}

QString TfMain::NodeName(QTreeWidgetItem* node) const {
    if (!node) return {};
    if (node->parent()) return node->data(0, kSourceRole).toString();
    return QStringLiteral("#%1").arg(node->data(0, Qt::UserRole).toInt());
}

QTreeWidgetItem* TfMain::NodeNamed(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    for (QTreeWidgetItemIterator it(tree1_); *it; ++it) {
        if (NodeName(*it) == name) return *it;
    }
    return nullptr;
}

// A source whose section holds a secret entry needs it; "nothing asked
// without a key" is the source's own rule, this only says so beforehand.
void TfMain::UpdateKeyBar() {
    const Source* source = FindSource(session_->SearchSource());
    bool lacking = false;
    for (const SecretEntry& secret : kSecretEntries) {
        if (source && source->section == secret.section &&
            TrimControls(session_->Settings().Lookup(secret.section, secret.key)).empty()) {
            lacking = true;
        }
    }
    keyBar_->setVisible(lacking);
}

void TfMain::ShowKeySetting() {
    if (QTreeWidgetItem* node = NodeNamed(QStringLiteral("#%1").arg(kSettingsPicture))) {
        tree1_->setCurrentItem(node);
        PickNode(node);
    }
    settings_->FocusKey();
}

void TfMain::SettingsChanged() {
    session_->SettingsChanged();
    UpdateKeyBar();
}

// The first line of the version text against the caption of Versiyon. A
// text that did not come, or whose first line is no version number higher
// than the program's own, is no news of an update.
bool TfMain::Update() {
    const std::optional<std::string> text = session_->Texts().MakerText("/Pelorin/Version.txt");
    if (!text) return false;  // also when start-up stopped before the hosts were known
    if (!IsNewerVersion(*text, FromQString(caption_->Versiyon()->text()))) return false;
    lblUpdate_->setVisible(true);
    return true;
}

void TfMain::lblUpdateClick() {
    Browse(session_->Texts().MakerAddress("/Pelorin/pelorinsetup.exe"));
}

}  // namespace pelorin
