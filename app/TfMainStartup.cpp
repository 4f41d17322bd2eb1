// Start-up sequence, navigation tree and update check of the main window.
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/CaptionBar.h"
#include "app/TfMain.h"
#include "settings/GetUrl.h"
#include "settings/PageLoaderSettings.h"
#include "settings/qt/ClickLabel.h"
#include "settings/qt/Guarded.h"
#include "settings/qt/QtText.h"

namespace pelorin {

// FormCreate: an error in a step is shown, the later steps do not run, and
// the window opens all the same. Whatever a skipped step would have set up
// keeps its first value, which every later action can live with: no node
// selected, empty remote texts, no search source, no hosts, no loader limits
// (read when first needed), no favourites open.
void TfMain::FormCreate() {
    Guarded(this, [this] {
        dilYukle();              // 1
        pageLines_.Clear();      // 2
        stopRequested_ = false;  // 3
        hosts_ = Hosts::Read(settings_);
        limits_ = ReadPageLoaderLimits(settings_);
        web1_.emplace(*limits_);
        playerPageURL_ = GetURL(MakerAddress("/Pelorin/Goster.txt"));               // 4
        adPageURL_ = GetURL(MakerAddress("/Pelorin/Reklam.txt"));                   // 5
        web2_->Navigate(MakerAddress(""));                                          // 6
        web6_->Navigate(adPageURL_);                                                // 7
        web5_->Navigate(MakerAddress("/Pelorin/Help.asp"));                         // 8
        searchSource_ = "Youtube";                                                  // 9
        tree1_->setCurrentItem(Node(1));                                            // 10
        for (int i = 0; i < page1_->count(); ++i) page1_->setTabVisible(i, false);  // 11
        ShowPage(Tab(1));                                                           // 12
        ch1_->setVisible(true);
        OpenFavourites();  // 13
        startupCompleted_ = true;
    });
}

void TfMain::OpenFavourites() {
    if (openFavourites_) openFavourites_();
}

QTreeWidgetItem* TfMain::Node(int number) const {
    QTreeWidgetItemIterator it(tree1_);
    for (int i = 0; *it && i < number; ++i) ++it;
    return *it;
}

const Hosts& TfMain::CurrentHosts() {
    if (!hosts_) hosts_ = Hosts::Read(settings_);
    return *hosts_;
}

const PageLoaderLimits& TfMain::LoaderLimits() {
    if (!limits_) limits_ = ReadPageLoaderLimits(settings_);
    return *limits_;
}

std::chrono::milliseconds TfMain::LoadTimeLimit() const {
    return limits_ ? limits_->timeLimit : PageLoaderLimits{}.timeLimit;
}

PageLoader& TfMain::Web1() {
    if (!web1_) web1_.emplace(LoaderLimits());
    return *web1_;
}

std::string TfMain::MakerAddress(const std::string& path) const {
    if (!hosts_) return {};
    return "http://" + hosts_->maker + path;
}

// Tree1Click: every click navigates Web4 to the player page first; the
// picture number of the selected node chooses the rest.
void TfMain::Tree1Click() {
    web4_->Navigate(playerPageURL_ + "?YER=PLAYER");
    const QTreeWidgetItem* node = tree1_->currentItem();
    if (!node) return;
    switch (node->data(0, Qt::UserRole).toInt()) {
        case 0:
        case 5:
            ShowPage(Tab(1));
            searchSource_ = "Youtube";
            ch1_->setVisible(true);
            web2_->Navigate(ExeFile("Bos.htm"));
            web4_->Navigate(ExeFile("Bos.htm"));
            break;
        case 7:
            ShowPage(Tab(1));
            searchSource_ = "Google";
            ch1_->setVisible(false);
            break;
        case 6:
            ShowPage(Tab(1));
            searchSource_ = "Milliyet";
            ch1_->setVisible(false);
            break;
        case 1:
            ShowPage(Tab(3));
            break;
        case 2:
            ShowPage(Tab(4));
            break;
        case 8:
            ShowPage(Tab(5));
            break;
        default:
            break;
    }
}

// The first line of the version text against the caption of Versiyon. A
// page that did not load, or gives no line, is no news of an update.
bool TfMain::Update() {
    if (!hosts_) return false;  // start-up stopped before the hosts were known
    Web3Lease lease(web3Guard_, LoadTimeLimit());
    if (!lease) return false;  // a thumbnail capture holds Web3
    web3_->Navigate(MakerAddress("/Pelorin/Version.txt"));
    WaitForPage(*web3_, *this, &closing_);
    if (closing_) return false;
    const std::optional<std::string> document = web3_->Document();
    if (!document) return false;
    const std::string line = document->substr(0, document->find_first_of("\r\n"));
    if (line.empty() || line == FromQString(caption_->Versiyon()->text())) return false;
    lblUpdate_->setVisible(true);
    return true;
}

void TfMain::lblUpdateClick() {
    if (browse_) browse_(MakerAddress("/Pelorin/pelorinsetup.exe"));
}

}  // namespace pelorin
