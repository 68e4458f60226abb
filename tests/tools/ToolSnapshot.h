#pragma once

// Saves what a dialog shows as a PNG under the build tree, so a person can look at it.

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

inline bool SaveToolSnapshot(QWidget& widget, const QString& name)
{
    const QString dir = QStringLiteral(SONVARD_BINARY_DIR "/test-output/tools");
    QDir().mkpath(dir);
    return widget.grab().save(dir + '/' + name + QStringLiteral(".png"));
}
