/*
 * Builds a file dialog from each request, runs it modally and returns the first selected path;
 * opening and saving share Choose and differ only in the dialog's modes. Failures appear in a
 * warning box titled by BoxTitle.
 */
#include "widgets/BitmapFileDialogs.h"

#include "widgets/BoxTitle.h"
#include "widgets/ScaledFileDialog.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

QString Filter(const BitmapFileDialogs::Request& request)
{
    QString patterns = request.pattern;
    // Qt separates the patterns of one filter by spaces: "*.bmp, *.png" becomes "*.bmp *.png"
    // inside the brackets.
    patterns.replace(QLatin1Char(','), QLatin1Char(' '));
    return QObject::tr(request.type.toUtf8().constData()) + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
}

// The chosen file, or empty when the user cancelled.
QString Choose(QWidget* parent, const BitmapFileDialogs::Request& request, bool save)
{
    widgets::ScaledFileDialog dialog(parent, QObject::tr(request.title.toUtf8().constData()), QString(), Filter(request));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets the user type a name that does not exist yet, while opening demands an existing
    // file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

} // namespace

QString QtBitmapFileDialogs::OpenFile(const Request& request) { return Choose(parent, request, false); }

QString QtBitmapFileDialogs::SaveFile(const Request& request) { return Choose(parent, request, true); }

void QtBitmapFileDialogs::ShowError(const QString& text)
{
    QMessageBox::warning(parent, widgets::BoxTitle(parent), text);
}
