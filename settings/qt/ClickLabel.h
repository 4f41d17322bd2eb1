#pragma once
// A label that acts as a link: hand cursor and a clicked() signal.
#include <QLabel>

namespace pelorin {

class ClickLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ClickLabel(QWidget* parent = nullptr);

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace pelorin
