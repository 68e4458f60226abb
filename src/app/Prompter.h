#pragma once

// The program's message boxes. In automatic runs (tests) a message is printed to standard error
// ("MESSAGE: " and the text) and kept in Shown() instead of waiting for a user. GUI thread.

#include <QString>
#include <QStringList>

class QWidget;

namespace app {

class Prompter {
public:
    explicit Prompter(bool automatic) : automatic_(automatic) {}

    bool IsAutomatic() const { return automatic_; }
    void Information(QWidget* parent, const QString& text) const;
    void Exclamation(QWidget* parent, const QString& text) const;
    // The messages of an automatic run, in order.
    const QStringList& Shown() const { return shown_; }

private:
    void show(const QString& text) const;

    bool automatic_;
    mutable QStringList shown_;
};

} // namespace app
