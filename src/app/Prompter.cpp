#include "app/Prompter.h"

#include <QMessageBox>

#include <cstdio>

namespace app {

namespace {
void printMessage(const QString& text)
{
    std::fprintf(stderr, "MESSAGE: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}
} // namespace

void Prompter::Information(QWidget* parent, const QString& text) const
{
    if (automatic_)
        return printMessage(text);
    QMessageBox::information(parent, QString(), text);
}

void Prompter::Exclamation(QWidget* parent, const QString& text) const
{
    if (automatic_)
        return printMessage(text);
    QMessageBox::warning(parent, QString(), text);
}

} // namespace app
