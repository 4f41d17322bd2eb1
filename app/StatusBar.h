#pragma once
// The status bar `Status1`: panel 0 (40 px) shows an animation while it is
// switched on, panel 1 (400 px) shows the search's text, and the panel after
// it the downloads' progress and outcome, so the two never write over each
// other. While no download has a text, panel 1 takes the downloads' room.
// The downloads panel has a cancel button while a download can be
// cancelled, and clears itself a while after a download has ended.
// A text never widens the bar or the window: what does not fit is elided,
// and the panel's tooltip holds the whole text.
#include <QFrame>
#include <QPixmap>
#include <QTimer>
#include <chrono>
#include <functional>
#include <vector>

class QLabel;
class QToolButton;

namespace pelorin {

class ElidedLabel;

class StatusBar : public QFrame {
    Q_OBJECT
  public:
    // Words a panel's text from what the panel stands for (a run's state, a
    // download's progress); asked again by Rerender.
    using Wording = std::function<QString()>;

    explicit StatusBar(QWidget* parent = nullptr);

    void SetAnimation(bool on);
    bool Animating() const { return timer_.isActive(); }

    // Panel 1.
    void ShowSearch(Wording wording);
    void SetText(const QString& text);  // a text that stays as it is
    QString Text() const;               // whole, also when the panel elides it

    // The downloads' panel. An empty text clears it, as ClearDownload does;
    // a new text stops a clearing that was due.
    void ShowDownload(Wording wording);
    void ShowDownload(const QString& text);
    void ClearDownload();
    QString DownloadText() const;
    void OfferDownloadCancel(bool offered);
    void SetDownloadCancelText(const QString& text);
    // The downloads panel clears after the clear delay (10 s).
    void DownloadEnded();
    void SetDownloadClearDelay(std::chrono::milliseconds delay);
    QToolButton* DownloadCancel() const { return cancel_; }

    // Both panels worded again (after a language switch).
    void Rerender();

    QLabel* Panel0() const { return panel0_; }
    QLabel* Panel1() const;
    QLabel* Downloads() const;

  signals:
    void downloadCancelRequested();

  private:
    void NextFrame();
    void ShowDownloadPanel();

    QLabel* panel0_;
    ElidedLabel* panel1_;
    ElidedLabel* downloads_;
    QToolButton* cancel_;
    Wording search_;
    Wording download_;
    std::vector<QPixmap> frames_;
    std::size_t frame_ = 0;
    QTimer timer_;
    QTimer clearDownloads_;
};

}  // namespace pelorin
