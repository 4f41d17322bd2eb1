/*
 * Turns a left-button release into clicked(), but only with the pointer still over the label, so
 * dragging off cancels it.
 */
#include "settings/qt/ClickLabel.h"

#include <QMouseEvent>

namespace pelorin {

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

}  // namespace pelorin
