/*
 * Freezes a control's minimum width once, then at each paint compares the width its current text
 * wants with the width it has, and sets the tooltip and a label's elided drawing from that.
 */
#include "app/TextFit.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include "settings/qt/QtText.h"

namespace pelorin {
namespace {

QString TextOf(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    return {};
}

class TextFit : public QObject {
  public:
    // The control is the filter's parent, so it deletes the filter with itself.
    explicit TextFit(QWidget* control) : QObject(control) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        auto* control = static_cast<QWidget*>(watched);
        const QString text = TextOf(control);
        // The control's preferred width is what its text needs.
        const bool fits = control->sizeHint().width() <= control->width();
        const QString tip = fits ? QString() : PlainToolTip(text);
        // Setting a tooltip sends the control an event, so an unchanged one is left alone.
        if (control->toolTip() != tip) control->setToolTip(tip);
        auto* label = qobject_cast<QLabel*>(control);
        if (fits || !label || label->wordWrap()) return false;
        // A label that does not fit shows the start of its text, elided.
        QPainter painter(label);
        const QRect room = label->contentsRect();
        const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, room.width());
        label->style()->drawItemText(&painter, room, int(label->alignment()), label->palette(),
                                     label->isEnabled(), shown, label->foregroundRole());
        // True ends the paint event here; otherwise the label would draw its whole text over the
        // elided one.
        return true;
    }
};

}  // namespace

void KeepTextWidth(QWidget* control) {
    // Layouts prefer an explicit minimum to the hint: with minimum 0 and hint 80 it stays 80, even
    // when a later text's hint is 200.
    control->setMinimumWidth(std::max(control->minimumWidth(), control->minimumSizeHint().width()));
    control->installEventFilter(new TextFit(control));
}

}  // namespace pelorin
