#pragma once
// The seek bar: a press puts the handle where the mouse is and a drag takes
// it along, each asking for a seek there (a plain slider pages by a step on
// a click instead). Values are milliseconds.
#include <QSlider>
#include <functional>

namespace pelorin {

class SeekBar : public QSlider {
  public:
    explicit SeekBar(QWidget* parent);

    std::function<void(int ms)> onSeek;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void SeekTo(const QPointF& at);
    int sought_ = -1;  // the last value sought during this press
};

}  // namespace pelorin
