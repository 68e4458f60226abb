#include "widgets/BitmapFileDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

QString Filter(const BitmapFileDialogs::Request& request)
{
    QString patterns = request.pattern;
    patterns.replace(QLatin1Char(','), QLatin1Char(' '));
    return QObject::tr(request.type.toUtf8().constData()) + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
}

} // namespace

QString QtBitmapFileDialogs::OpenFile(const Request& request)
{
    return QFileDialog::getOpenFileName(parent, QObject::tr(request.title.toUtf8().constData()), QString(), Filter(request));
}

QString QtBitmapFileDialogs::SaveFile(const Request& request)
{
    return QFileDialog::getSaveFileName(parent, QObject::tr(request.title.toUtf8().constData()), QString(), Filter(request));
}

void QtBitmapFileDialogs::ShowError(const QString& text)
{
    QMessageBox::warning(parent, QString(), text);
}
