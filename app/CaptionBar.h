#pragma once
// The window's own caption bar `AdvToolBarPager1`: picture, caption, the
// hidden version label and the minimise, maximise and close buttons.
// Dragging it moves the window; a double click maximises or restores it.
#include <QPoint>
#include <QWidget>

class QLabel;
class QToolButton;

namespace pelorin {

class CaptionBar : public QWidget {
    Q_OBJECT
  public:
    explicit CaptionBar(QWidget* parent = nullptr);

    QLabel* Image1() const { return image_; }
    QLabel* Caption() const { return caption_; }
    QLabel* Versiyon() const { return version_; }

    // The maximise button shows "restore" while the window is maximised.
    void ShowWindowState();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    QToolButton* WindowButton(const QString& name, const QString& picture);
    void ToggleMaximised();

    QLabel* image_;
    QLabel* caption_;
    QLabel* version_;
    QToolButton* min_;
    QToolButton* max_;
    QToolButton* close_;
    QPoint dragOffset_;
    bool dragging_ = false;
};

}  // namespace pelorin
