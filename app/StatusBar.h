#pragma once
// The status bar `Status1`: panel 0 (40 px) shows an animation while it is
// switched on, panel 1 (400 px) shows the search's text, and the panel after
// it the downloads' progress and outcome, so the two never write over each
// other.
#include <QFrame>
#include <QPixmap>
#include <QTimer>
#include <vector>

class QLabel;

namespace pelorin {

class StatusBar : public QFrame {
    Q_OBJECT
  public:
    explicit StatusBar(QWidget* parent = nullptr);

    void SetAnimation(bool on);
    bool Animating() const { return timer_.isActive(); }
    void SetText(const QString& text);
    QString Text() const;
    void SetDownloadText(const QString& text);
    QString DownloadText() const;

    QLabel* Panel0() const { return panel0_; }
    QLabel* Panel1() const { return panel1_; }

  private:
    void NextFrame();

    QLabel* panel0_;
    QLabel* panel1_;
    QLabel* downloads_;
    std::vector<QPixmap> frames_;
    std::size_t frame_ = 0;
    QTimer timer_;
};

}  // namespace pelorin
