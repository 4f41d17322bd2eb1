#pragma once
// The program's own message boxes and file dialogues. Tests answer them
// through the Next* hooks instead of a real modal dialogue, so no test waits
// on a window nobody sees.
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace pelorin {

class Dialogs {
  public:
    // Plain box, OK button, caption "Pelorin".
    static void Message(QWidget* parent, const QString& text);
    // Error icon, caption "Pelorin"; a full stop is appended when the last
    // character's code is above '.'.
    static void Error(QWidget* parent, const QString& text);
    // Yes/No question; true for yes.
    static bool Question(QWidget* parent, const QString& text);
    // Save-file dialogue; empty when cancelled. It does not ask about an
    // existing file: the caller does, so the question is answerable in tests.
    static QString SaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                const QString& filter);

    // Text the error box shows for a message.
    static QString ErrorText(const QString& message);

    // Test hooks. While an observer is set, no dialogue is shown: each box is
    // reported to it (kind, text) and answered from the hooks below.
    enum class Kind { Message, Error, Question, SaveFile };
    using Observer = std::function<void(Kind, const QString&)>;
    static void SetObserver(Observer observer);
    static void SetNextQuestionAnswer(bool yes);
    static void SetNextSaveFileName(const QString& path);  // empty = cancel
};

}  // namespace pelorin
