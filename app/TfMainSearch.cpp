// The main window as the search run sees it: search state, search box,
// pictures, status bar and the result grid's description box.
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include "app/StatusBar.h"
#include "app/TfMain.h"
#include "search/qt/ResultModel.h"
#include "settings/qt/QtText.h"

namespace pelorin {

// The hosts are read at start-up; when start-up stopped before that, the
// first run reads them (and shows the write error, if any, as its own).
SearchRun& TfMain::Run() {
    if (!run_) run_ = std::make_unique<SearchRun>(*this, *this, Web1(), CurrentHosts());
    return *run_;
}

void TfMain::btnaraClick() { Run().Start(); }

void TfMain::btndurdurClick() { stopRequested_ = true; }

bool TfMain::PictureOption() const { return ch1_->isChecked(); }

void TfMain::SetStatusText(const std::string& text) {
    statusText_ = text;
    status_->SetText(ToQString(text));
}

void TfMain::ProcessMessages() { QCoreApplication::processEvents(); }

void TfMain::ResimYukle() {
    if (resimYukle_) resimYukle_();
}

std::string TfMain::SearchBoxText() const { return FromQString(edit1_->text()); }

void TfMain::ShowStopPicture(bool running) {
    btndurdur_->setVisible(running);
    btnara_->setVisible(!running);
}

void TfMain::SetAnimation(bool on) { status_->SetAnimation(on); }

void TfMain::ShowDescription(int row) { cxDBMemo1_->setPlainText(model_->Description(row)); }

}  // namespace pelorin
