#include "settings/qt/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace pelorin {
namespace {

// Boxes show their text as it is: an error may quote page text, and markup
// in it must not become a link or load a picture.
int Box(QWidget* parent, QMessageBox::Icon icon, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
    QMessageBox box(icon, QStringLiteral("Pelorin"), text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    box.setTextFormat(Qt::PlainText);
    // The text can be selected and copied (an address to open by hand).
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return box.exec();
}

}  // namespace

QString Dialogs::ErrorText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

void QtDialogs::Message(QWidget* parent, const QString& text) {
    Box(parent, QMessageBox::NoIcon, text);
}

void QtDialogs::Error(QWidget* parent, const QString& text) {
    Box(parent, QMessageBox::Critical, ErrorText(text));
}

bool QtDialogs::Question(QWidget* parent, const QString& text) {
    return Box(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

bool QtDialogs::DeleteQuestion(QWidget* parent, const QString& text) {
    return Box(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No) == QMessageBox::Yes;
}

QString QtDialogs::SaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

}  // namespace pelorin
