/*
 * Mouse handling that turns a slider into a seek bar. A left press, each move while the handle is
 * down, and the release go through SeekTo, which maps the mouse to a value, moves the handle and
 * reports the value through onSeek.
 */
#include "library/qt/SeekBar.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace pelorin {

SeekBar::SeekBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("PlayerSeek"));
    setFocusPolicy(Qt::NoFocus);  // keys go to the player
    setEnabled(false);
}

void SeekBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QSlider::mousePressEvent(event);
    setSliderDown(true);
    // Forgets the last press, so pressing the same spot again asks for a seek again.
    sought_ = -1;
    SeekTo(event->position());
    event->accept();
}

void SeekBar::mouseMoveEvent(QMouseEvent* event) {
    if (!isSliderDown()) return QSlider::mouseMoveEvent(event);
    SeekTo(event->position());
    event->accept();
}

void SeekBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!isSliderDown() || event->button() != Qt::LeftButton) {
        return QSlider::mouseReleaseEvent(event);
    }
    SeekTo(event->position());
    setSliderDown(false);
    event->accept();
}

// The handle's centre goes under the mouse, as far as the groove reaches.
void SeekBar::SeekTo(const QPointF& at) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int span = groove.width() - handle.width();
    // With a groove of 210 from 0 and a handle of 10, span is 200; the mouse at 105 gives x 100,
    // the middle value.
    const int x = qRound(at.x()) - groove.x() - handle.width() / 2;
    const int value = QStyle::sliderValueFromPosition(minimum(), maximum(), x, span);
    setValue(value);
    // A release where the last move ended is not reported twice.
    if (value == sought_) return;
    sought_ = value;
    if (onSeek) onSeek(value);
}

}  // namespace pelorin
