/*
 * Puts the program's messages, yes/no questions, save dialogue and small forms on screen as modal
 * Qt windows. The boxes share one helper, which fixes their title and text handling, and the
 * question methods turn its button code into a bool. A call that shows a window blocks in a nested
 * event loop until the user answers, so other events may be handled before it returns. The base
 * class supplies the error punctuation and a form answer that needs no window.
 */
#include "settings/qt/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>

namespace pelorin {
namespace {

// Boxes show their text as it is: an error may quote page text, and markup
// in it must not become a link or load a picture.
int Box(QWidget* parent, QMessageBox::Icon icon, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
    QMessageBox box(icon, QStringLiteral("Pelorin"), text, buttons, parent);
    // NoButton leaves the choice of default button to Qt; only DeleteQuestion names one.
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    box.setTextFormat(Qt::PlainText);
    // The text can be selected and copied (an address to open by hand).
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return box.exec();
}

}  // namespace

QString Dialogs::ErrorText(const QString& message) {
    // The test compares character codes, '.' being 0x2E: "Disk full" ends in 'l' (0x6C) and
    // becomes "Disk full.", while a text ending in '.', '!' (0x21) or ')' (0x29) stays as it is.
    // The empty check comes first because back() needs a character.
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
    // Only a Yes gives true; whatever else ends the box counts as a refusal.
    return Box(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No) == QMessageBox::Yes;
}

QString QtDialogs::SaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

std::optional<std::vector<int>> Dialogs::Form(QWidget*, const QString&,
                                              const std::vector<FormField>& fields) {
    // Gives back the preset selections in field order, disabled fields included, and never
    // nullopt, so the caller sees what an OK pressed at once would give.
    std::vector<int> selected;
    for (const FormField& field : fields) selected.push_back(field.selected);
    return selected;
}

std::optional<std::vector<int>> QtDialogs::Form(QWidget* parent, const QString& caption,
                                                const std::vector<FormField>& fields) {
    QDialog dialog(parent);
    dialog.setWindowTitle(caption);
    auto* form = new QFormLayout(&dialog);
    // One entry per field, in field order, so result[i] belongs to fields[i]; the extra rows for
    // reasons stay out of it. The widgets are children of the dialog and die with it on return.
    std::vector<QWidget*> controls;
    for (const FormField& field : fields) {
        QWidget* control = nullptr;
        if (field.options.isEmpty()) {
            auto* box = new QCheckBox(field.label, &dialog);
            box->setChecked(field.selected != 0);
            form->addRow(QString(), box);
            control = box;
        } else {
            auto* list = new QComboBox(&dialog);
            list->addItems(field.options);
            list->setCurrentIndex(field.selected);
            list->setAccessibleName(field.label);
            form->addRow(field.label, list);
            control = list;
        }
        control->setEnabled(field.enabled);
        if (!field.reason.isEmpty()) {
            control->setToolTip(field.reason);
            // An enabled field carries its reason only as a tooltip; a disabled one also gets it
            // as a visible row.
            if (!field.enabled) form->addRow(QString(), new QLabel(field.reason, &dialog));
        }
        controls.push_back(control);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<int> selected;
    for (QWidget* control : controls) {
        // The loop above makes only check boxes and combo boxes, which is what the static_cast
        // below relies on; a third kind of control needs its own branch here.
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            selected.push_back(box->isChecked() ? 1 : 0);
        } else {
            selected.push_back(static_cast<QComboBox*>(control)->currentIndex());
        }
    }
    return selected;
}

}  // namespace pelorin
