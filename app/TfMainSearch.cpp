// The main window's search page: the search box and its pictures, the status
// bar, the result grid's description box, and the handlers that act on the
// focused result or the current favourite.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <utility>

#include "app/LiveChoices.h"
#include "app/StatusBar.h"
#include "app/TfMain.h"
#include "library/PlayerAddress.h"
#include "library/qt/FavoritesPage.h"
#include "library/qt/LocalPlayer.h"
#include "library/qt/PlayerPageView.h"
#include "library/qt/TfBrowser.h"
#include "search/YoutubeApi.h"
#include "search/qt/ResultGrid.h"
#include "search/qt/ResultModel.h"
#include "settings/qt/Guarded.h"
#include "settings/qt/QtText.h"

namespace pelorin {

void TfMain::btnaraClick() { session_->StartSearch(); }

void TfMain::btndurdurClick() { session_->StopSearch(); }

// The button, and Ctrl+End on the last row, while the last live search has
// more; a run under way finishes first.
void TfMain::MoreResultsClick() {
    if (!session_->Live().HasMore() || session_->Run().Running()) return;
    session_->MoreResults();
}

LiveFilters TfMain::LiveFilterChoices() const { return liveChoices_->Filters(); }

void TfMain::ShowMoreButton() {
    moreButton_->setVisible(btndurdur_->isHidden() && session_->Live().HasMore());
}

// With no result focused there is nothing to remember; a store that did not
// open still says so. The focused row is a stored one, whole.
void TfMain::cxButton2Click() {
    const ResultTable& tv = session_->Results();
    if (!tv.HasCurrent() && favourites_->Store().Active()) return;
    favourites_->AddFromResult(tv.CurrentRow(), session_->Settings(), session_->LangCode());
}

std::pair<int, int> TfMain::VisibleResultRows() const { return cxlist_->VisibleRows(); }

void TfMain::cxButton1Click() { session_->DownloadResult(); }

void TfMain::cxButton12Click() { session_->DownloadFavourite(); }

void TfMain::cxlistCellDblClick() {
    RecordResultPlay();
    session_->PlayResult(ch2_->isChecked());
}

void TfMain::cxFavCellDblClick() {
    RecordFavouritePlay();
    session_->PlayFavourite(ch2_->isChecked());
}

void TfMain::Label4Click() {
    StartEngine();
    Browse(WatchAddress(ShownVideoAddress(web2_, innerPlayer_), session_->Settings()));
}

bool TfMain::PictureOption() const { return ch1_->isChecked(); }

// The panel words the session's state again after a language switch.
void TfMain::ShowStatusText(const std::string&) {
    status_->ShowSearch([this] { return ToQString(session_->StatusPanelText()); });
}

void TfMain::ShowDownloadText(const QString& text) { status_->ShowDownload(text); }

void TfMain::OfferDownloadCancel(bool offered) { status_->OfferDownloadCancel(offered); }

void TfMain::DownloadEnded() { status_->DownloadEnded(); }

std::string TfMain::SearchBoxText() const { return FromQString(edit1_->text()); }

void TfMain::ShowStopPicture(bool running) {
    btndurdur_->setVisible(running);
    btnara_->setVisible(!running);
    if (!running) runEnded_ = clock_();
    ShowMoreButton();
}

// A press too soon after a run's end, and a release whose press was not
// the search picture's, are kept from the picture, so it never clicks.
bool TfMain::SearchPictureEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            searchPressed_ = clock_() - runEnded_ >= kClicksAfterRun;
            return !searchPressed_;
        case QEvent::MouseButtonRelease:
            return !std::exchange(searchPressed_, false);
        default:
            return false;
    }
}

void TfMain::SetAnimation(bool on) { status_->SetAnimation(on); }

void TfMain::ShowDescription(int row) { cxDBMemo1_->setPlainText(model_->Description(row)); }

void TfMain::ShowPictureColumn() {
    cxlist_->SetPictureOption(ch1_->isChecked() && !ch1_->isHidden());
}

void TfMain::ShowInPlayerTab(const std::string& address) {
    StartEngine();
    StopOthers(web2_);
    if (innerPlayer_) {
        innerPlayer_->Stop();
        innerPlayer_->hide();
        web2_->show();
    }
    ShowPage(Tab(2));
    ShowPlayerPage(*web2_, session_->Settings(), address);
}

void TfMain::ShowInMiniBrowser(const std::string& address) {
    StartEngine();
    StopOthers(fBrowser_->Web1());
    fBrowser_->ShowPlayer(false);
    fBrowser_->ShowBeside(*this);
    ShowPlayerPage(*fBrowser_->Web1(), session_->Settings(), address);
}

}  // namespace pelorin
