#pragma once

// The program's message boxes. In automatic runs (tests) a message is printed to standard error
// ("MESSAGE: " and the text) and kept in Shown() instead of waiting for a user; a question there
// takes the answers given to the run, in turn, or its own automatic answer. GUI thread.

#include <QString>
#include <QStringList>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace app {

class Prompter {
public:
    explicit Prompter(bool automatic, std::vector<std::string> answers = {})
        : automatic_(automatic), answers_(answers.begin(), answers.end())
    {
    }

    bool IsAutomatic() const { return automatic_; }
    void Information(QWidget* parent, const QString& text) const;
    // An information whose text names lines under it (devices, one a line): the box names as many
    // as its screen holds, then how many more, with every line in its details.
    void InformationLines(QWidget* parent, const QString& text, const QStringList& lines) const;
    void Exclamation(QWidget* parent, const QString& text) const;
    // The messages of an automatic run, in order.
    const QStringList& Shown() const { return shown_; }
    // In an automatic run: true, and taken, when the next answer given to the run is answer (the
    // English text of a question's button).
    bool TakeAnswer(std::string_view answer) const;

private:
    void show(const QString& text) const;

    bool automatic_;
    mutable QStringList shown_;
    mutable std::deque<std::string> answers_;
};

} // namespace app
