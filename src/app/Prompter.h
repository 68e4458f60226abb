#pragma once

// The program's message boxes. In automatic runs (tests) a message is printed to standard error
// ("MESSAGE: " and the text) instead of waiting for a user. GUI thread.

#include <QString>

class QWidget;

namespace app {

class Prompter {
public:
    explicit Prompter(bool automatic) : automatic_(automatic) {}

    bool IsAutomatic() const { return automatic_; }
    void Information(QWidget* parent, const QString& text) const;
    void Exclamation(QWidget* parent, const QString& text) const;

private:
    bool automatic_;
};

} // namespace app
