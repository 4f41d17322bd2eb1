/*
 * Holds the full text apart from the shown one and cuts it afresh on every resize and new text,
 * reporting a width of zero to the layout.
 */
#include "library/qt/ElidedLabel.h"

#include <QResizeEvent>

#include "settings/qt/QtText.h"

namespace pelorin {

ElidedLabel::ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::SetFullText(const QString& text) {
    full_ = text;
    Elide();
}

QSize ElidedLabel::sizeHint() const { return {0, QLabel::sizeHint().height()}; }

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLabel::Elide() {
    const int room = contentsRect().width();
    const QString shown = fontMetrics().elidedText(full_, mode_, room);
    // QLabel::setText asks for a new layout, so a cut that comes out the same is not set again.
    if (shown != text()) setText(shown);
    setToolTip(shown == full_ ? QString() : PlainToolTip(full_));
}

}  // namespace pelorin
