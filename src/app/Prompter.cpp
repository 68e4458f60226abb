/*
 * Shows messages as modal boxes or, in automatic runs, records them so that nothing blocks. Each
 * message method branches on automatic_ first, and show() does the recording. The methods are
 * const, so the record and the queue of answers are mutable.
 */
#include "app/Prompter.h"

#include "app/LinesWithinScreen.h"
#include "widgets/BoxTitle.h"

#include <QMessageBox>

#include <cstdio>

namespace app {

void Prompter::show(const QString& text) const
{
    std::fprintf(stderr, "MESSAGE: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    shown_ << text;
}

void Prompter::Information(QWidget* parent, const QString& text) const
{
    if (automatic_)
        return show(text);
    QMessageBox::information(parent, widgets::BoxTitle(parent), text);
}

void Prompter::InformationLines(QWidget* parent, const QString& text, const QStringList& lines) const
{
    constexpr int kMostNamed = 20;
    if (automatic_)
        return show(lines.isEmpty() ? text : text + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
    QMessageBox box(QMessageBox::Information, widgets::BoxTitle(parent), QString(), QMessageBox::Ok, parent);
    NameLinesWithinScreen(box, text, lines, kMostNamed);
    box.exec();
}

bool Prompter::TakeAnswer(std::string_view answer) const
{
    // Just the front answer is compared, and a mismatch leaves the queue as it was, so answers
    // must be given in the order the questions come.
    if (!automatic_ || answers_.empty() || answers_.front() != answer)
        return false;
    answers_.pop_front();
    return true;
}

void Prompter::Exclamation(QWidget* parent, const QString& text) const
{
    if (automatic_)
        return show(text);
    QMessageBox::warning(parent, widgets::BoxTitle(parent), text);
}

} // namespace app
