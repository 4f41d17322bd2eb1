/*
 * Shows the state of a search and of a download side by side, with a small animation at the left
 * and a cancel button at the right. Both texts are held as callables that make the string, so
 * Rerender can ask them again and show fresh wording. A download's text stays until it is replaced
 * or cleared; DownloadEnded starts a single-shot timer that clears it later.
 */
#include "app/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "app/Pictures.h"
#include "library/qt/ElidedLabel.h"

namespace pelorin {
namespace {

constexpr int kFrameMs = 90;
constexpr int kPictureSide = 16;
constexpr int kSearchPanelWidth = 400;
constexpr std::chrono::milliseconds kDownloadClearDelay{10000};

}  // namespace

StatusBar::StatusBar(QWidget* parent) : QFrame(parent) {
    panel0_ = new QLabel(this);
    panel0_->setObjectName(QStringLiteral("Panel0"));
    panel0_->setFixedWidth(40);
    panel0_->setAlignment(Qt::AlignCenter);
    panel1_ = new ElidedLabel(this, Qt::ElideRight);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setMinimumWidth(kSearchPanelWidth);
    downloads_ = new ElidedLabel(this, Qt::ElideRight);
    downloads_->setObjectName(QStringLiteral("Downloads"));
    downloads_->hide();
    cancel_ = new QToolButton(this);
    cancel_->setObjectName(QStringLiteral("DownloadCancel"));
    // Its place stays while it is hidden, so the bar never changes height.
    QSizePolicy keep = cancel_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    cancel_->setSizePolicy(keep);
    cancel_->hide();
    connect(cancel_, &QToolButton::clicked, this, &StatusBar::downloadCancelRequested);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel0_);
    layout->addWidget(panel1_, 1);
    layout->addWidget(downloads_, 1);
    layout->addWidget(cancel_);

    frames_ = pictures::AnimationFrames(kPictureSide, devicePixelRatioF());
    timer_.setInterval(kFrameMs);
    connect(&timer_, &QTimer::timeout, this, &StatusBar::NextFrame);
    clearDownloads_.setSingleShot(true);
    clearDownloads_.setInterval(kDownloadClearDelay);
    connect(&clearDownloads_, &QTimer::timeout, this, &StatusBar::ClearDownload);
}

void StatusBar::SetAnimation(bool on) {
    // The timer's own state serves as the on/off flag, so a repeated call with true doesn't throw
    // the animation back to its first frame.
    if (on == timer_.isActive()) return;
    if (on) {
        frame_ = 0;
        // Draws the first frame now; the timer alone would leave the panel blank for its first 90
        // ms.
        NextFrame();
        timer_.start();
    } else {
        timer_.stop();
        panel0_->clear();
    }
}

void StatusBar::NextFrame() {
    panel0_->setPixmap(frames_[frame_]);
    // Wraps to frame 0 after the last one; the remainder needs at least one frame in the list.
    frame_ = (frame_ + 1) % frames_.size();
}

QLabel* StatusBar::Panel1() const { return panel1_; }

QLabel* StatusBar::Downloads() const { return downloads_; }

void StatusBar::ShowSearch(Wording wording) {
    search_ = std::move(wording);
    panel1_->SetFullText(search_ ? search_() : QString());
}

void StatusBar::SetText(const QString& text) {
    ShowSearch([text] { return text; });
}

QString StatusBar::Text() const { return panel1_->FullText(); }

void StatusBar::ShowDownload(Wording wording) {
    // A clear still pending from an earlier download would otherwise wipe this new text.
    clearDownloads_.stop();
    download_ = std::move(wording);
    ShowDownloadPanel();
}

void StatusBar::ShowDownload(const QString& text) {
    if (text.isEmpty()) {
        ClearDownload();
        return;
    }
    ShowDownload([text] { return text; });
}

// An empty callable gives an empty text, which hides the panel and gives its width back to panel
// 1.
void StatusBar::ClearDownload() { ShowDownload(Wording()); }

QString StatusBar::DownloadText() const { return downloads_->FullText(); }

void StatusBar::OfferDownloadCancel(bool offered) { cancel_->setVisible(offered); }

void StatusBar::SetDownloadCancelText(const QString& text) { cancel_->setText(text); }

void StatusBar::DownloadEnded() { clearDownloads_.start(); }

void StatusBar::SetDownloadClearDelay(std::chrono::milliseconds delay) {
    clearDownloads_.setInterval(delay);
}

// Panel 1 keeps its 400 pixels beside a download's text, and has the whole
// width after panel 0 while there is none.
void StatusBar::ShowDownloadPanel() {
    downloads_->SetFullText(download_ ? download_() : QString());
    // Judged by the text and not by the callable, so a wording that returns an empty string hides
    // the panel too.
    const bool shown = !downloads_->FullText().isEmpty();
    panel1_->setMaximumWidth(shown ? kSearchPanelWidth : QWIDGETSIZE_MAX);
    downloads_->setVisible(shown);
}

void StatusBar::Rerender() {
    ShowSearch(std::move(search_));
    // Not through ShowDownload, which would stop a pending clear and leave an ended download's
    // text standing.
    ShowDownloadPanel();
}

}  // namespace pelorin
