/*
 * Picks the start folder for file dialogs, testing at every call that the kept one still exists,
 * and falls back to the documents folder, then to the home folder.
 */
#include "app/FileDialogFolder.h"

#include "shell/MainSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace app {

QString FileDialogFolder::Current() const
{
    const QString kept = QString::fromStdString(kept_.folder);
    if (!kept.isEmpty() && QFileInfo(kept).isDir())
        return kept;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void FileDialogFolder::Remember(const QString& chosenFile)
{
    // An empty path, as from a cancelled dialog, must not replace the kept folder.
    if (chosenFile.isEmpty())
        return;
    kept_.Remember(QFileInfo(chosenFile).absolutePath().toStdString());
}

} // namespace app
