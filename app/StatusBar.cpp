#include "app/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "app/Pictures.h"

namespace pelorin {
namespace {

constexpr int kFrameMs = 90;
constexpr int kPictureSide = 16;
constexpr std::chrono::milliseconds kDownloadClearDelay{10000};

}  // namespace

StatusBar::StatusBar(QWidget* parent) : QFrame(parent) {
    panel0_ = new QLabel(this);
    panel0_->setObjectName(QStringLiteral("Panel0"));
    panel0_->setFixedWidth(40);
    panel0_->setAlignment(Qt::AlignCenter);
    panel1_ = new QLabel(this);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setFixedWidth(400);
    panel1_->setTextFormat(Qt::PlainText);
    downloads_ = new QLabel(this);
    downloads_->setObjectName(QStringLiteral("Downloads"));
    downloads_->setTextFormat(Qt::PlainText);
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
    layout->addWidget(panel1_);
    layout->addWidget(downloads_, 1);
    layout->addWidget(cancel_);

    frames_ = pictures::AnimationFrames(kPictureSide, devicePixelRatioF());
    timer_.setInterval(kFrameMs);
    connect(&timer_, &QTimer::timeout, this, &StatusBar::NextFrame);
    clearDownloads_.setSingleShot(true);
    clearDownloads_.setInterval(kDownloadClearDelay);
    connect(&clearDownloads_, &QTimer::timeout, downloads_, &QLabel::clear);
}

void StatusBar::SetAnimation(bool on) {
    if (on == timer_.isActive()) return;
    if (on) {
        frame_ = 0;
        NextFrame();
        timer_.start();
    } else {
        timer_.stop();
        panel0_->clear();
    }
}

void StatusBar::NextFrame() {
    panel0_->setPixmap(frames_[frame_]);
    frame_ = (frame_ + 1) % frames_.size();
}

void StatusBar::SetText(const QString& text) { panel1_->setText(text); }

QString StatusBar::Text() const { return panel1_->text(); }

void StatusBar::SetDownloadText(const QString& text) {
    clearDownloads_.stop();
    downloads_->setText(text);
}

void StatusBar::OfferDownloadCancel(bool offered) { cancel_->setVisible(offered); }

void StatusBar::SetDownloadCancelText(const QString& text) { cancel_->setText(text); }

void StatusBar::DownloadEnded() { clearDownloads_.start(); }

void StatusBar::SetDownloadClearDelay(std::chrono::milliseconds delay) {
    clearDownloads_.setInterval(delay);
}

QString StatusBar::DownloadText() const { return downloads_->text(); }

}  // namespace pelorin
