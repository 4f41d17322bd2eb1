#include "settings/qt/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace pelorin {
namespace {

void Box(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QStringLiteral("Pelorin"), text, QMessageBox::Ok, parent);
    box.exec();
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
    return QMessageBox::question(parent, QStringLiteral("Pelorin"), text) == QMessageBox::Yes;
}

QString QtDialogs::SaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

}  // namespace pelorin
