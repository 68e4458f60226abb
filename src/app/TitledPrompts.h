#pragma once

// Titled message boxes and Ok/Cancel questions of the maintenance dialogs. In automatic runs
// (tests) nothing waits for a user: the text is printed as the program's other prompts print it
// and kept in History, and a question gets the automatic answer (Cancel unless set).
// GUI thread.

#include <QString>
#include <QStringList>

class QWidget;

namespace app {

class Prompter;

class TitledPrompts {
public:
    explicit TitledPrompts(const Prompter& prompter) : prompter_(prompter) {}

    void Inform(QWidget* parent, const QString& title, const QString& text);
    // True for Ok.
    bool AskOkCancel(QWidget* parent, const QString& title, const QString& text);

    void SetAutomaticAnswer(bool ok) { automaticAnswer_ = ok; }
    // "title: text" of every prompt shown in an automatic run, oldest first.
    const QStringList& History() const { return history_; }

private:
    void record(QWidget* parent, const QString& title, const QString& text);

    const Prompter& prompter_;
    bool automaticAnswer_ = false;
    QStringList history_;
};

} // namespace app
