#include "settings/qt/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace pelorin {
namespace {

// Process-wide only for tests; in the program no observer is ever set.
struct Hooks {
    Dialogs::Observer observer;
    bool nextAnswer = true;
    QString nextFileName;
};

Hooks& TestHooks() {
    static Hooks hooks;
    return hooks;
}

void Box(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QStringLiteral("Pelorin"), text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace

QString Dialogs::ErrorText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

void Dialogs::Message(QWidget* parent, const QString& text) {
    if (auto& h = TestHooks(); h.observer) return h.observer(Kind::Message, text);
    Box(parent, QMessageBox::NoIcon, text);
}

void Dialogs::Error(QWidget* parent, const QString& text) {
    if (auto& h = TestHooks(); h.observer) return h.observer(Kind::Error, ErrorText(text));
    Box(parent, QMessageBox::Critical, ErrorText(text));
}

bool Dialogs::Question(QWidget* parent, const QString& text) {
    if (auto& h = TestHooks(); h.observer) {
        h.observer(Kind::Question, text);
        return h.nextAnswer;
    }
    return QMessageBox::question(parent, QStringLiteral("Pelorin"), text) == QMessageBox::Yes;
}

QString Dialogs::SaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                              const QString& filter) {
    if (auto& h = TestHooks(); h.observer) {
        h.observer(Kind::SaveFile, proposed);
        return h.nextFileName;
    }
    // The caller asks about an existing file itself, through Question.
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

void Dialogs::SetObserver(Observer observer) { TestHooks().observer = std::move(observer); }
void Dialogs::SetNextQuestionAnswer(bool yes) { TestHooks().nextAnswer = yes; }
void Dialogs::SetNextSaveFileName(const QString& path) { TestHooks().nextFileName = path; }

}  // namespace pelorin
