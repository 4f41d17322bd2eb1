#pragma once
// The status bar `Status1`: panel 0 (40 px) shows an animation while it is
// switched on, panel 1 (400 px) shows the search's text, and the panel after
// it the downloads' progress and outcome, so the two never write over each
// other. The downloads panel has a cancel button while a download can be
// cancelled, and clears itself a while after a download has ended.
#include <QFrame>
#include <QPixmap>
#include <QTimer>
#include <chrono>
#include <vector>

class QLabel;
class QToolButton;

namespace pelorin {

class StatusBar : public QFrame {
    Q_OBJECT
  public:
    explicit StatusBar(QWidget* parent = nullptr);

    void SetAnimation(bool on);
    bool Animating() const { return timer_.isActive(); }
    void SetText(const QString& text);
    QString Text() const;
    // A new text stops a clearing that was due.
    void SetDownloadText(const QString& text);
    QString DownloadText() const;
    void OfferDownloadCancel(bool offered);
    void SetDownloadCancelText(const QString& text);
    // The downloads panel clears after the clear delay (10 s).
    void DownloadEnded();
    void SetDownloadClearDelay(std::chrono::milliseconds delay);
    QToolButton* DownloadCancel() const { return cancel_; }

  signals:
    void downloadCancelRequested();

  public:
    QLabel* Panel0() const { return panel0_; }
    QLabel* Panel1() const { return panel1_; }

  private:
    void NextFrame();

    QLabel* panel0_;
    QLabel* panel1_;
    QLabel* downloads_;
    QToolButton* cancel_;
    std::vector<QPixmap> frames_;
    std::size_t frame_ = 0;
    QTimer timer_;
    QTimer clearDownloads_;
};

}  // namespace pelorin
