#pragma once
// The program's message boxes and file dialogues, behind one interface: the
// program shows real modal dialogues (QtDialogs); whoever builds the program
// may pass another answerer, so nothing waits on a window nobody sees.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QWidget;

namespace pelorin {

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // Plain box, OK button, caption "Pelorin".
    virtual void Message(QWidget* parent, const QString& text) = 0;
    // Error icon, caption "Pelorin", the text as ErrorText gives it.
    virtual void Error(QWidget* parent, const QString& text) = 0;
    // Yes/No question; true for yes.
    virtual bool Question(QWidget* parent, const QString& text) = 0;
    // A question whose yes deletes or replaces something: No is the default
    // button, so a slip of Enter keeps it. Asked as Question unless an
    // answerer says otherwise.
    virtual bool DeleteQuestion(QWidget* parent, const QString& text) {
        return Question(parent, text);
    }
    // Save-file dialogue; empty when cancelled. It does not ask about an
    // existing file: the caller does, through Question.
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                 const QString& filter) = 0;

    // One control of a small form: a list to pick from, or a tick box
    // (`options` empty; `selected` 0 or 1). A field that is not `enabled`
    // shows greyed, with `reason` beside it.
    struct FormField {
        QString label;
        QStringList options;
        int selected = 0;
        bool enabled = true;
        QString reason;
    };
    // A form with OK and Cancel; the fields' selections as OK left them, or
    // nothing when cancelled. Unless an answerer says otherwise, the form is
    // taken as it is offered.
    virtual std::optional<std::vector<int>> Form(QWidget* parent, const QString& caption,
                                                 const std::vector<FormField>& fields);

    // Text the error box shows for a message: a full stop is appended when
    // the last character's code is above '.'.
    static QString ErrorText(const QString& message);
};

class QtDialogs : public Dialogs {
  public:
    void Message(QWidget* parent, const QString& text) override;
    void Error(QWidget* parent, const QString& text) override;
    bool Question(QWidget* parent, const QString& text) override;
    bool DeleteQuestion(QWidget* parent, const QString& text) override;
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                         const QString& filter) override;
    std::optional<std::vector<int>> Form(QWidget* parent, const QString& caption,
                                         const std::vector<FormField>& fields) override;
};

}  // namespace pelorin
