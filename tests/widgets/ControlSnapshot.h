#pragma once

// Saves what a widget shows as a PNG under the build tree, so a person can look at it.

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

inline bool SaveControlSnapshot(QWidget& widget, const QString& name)
{
    const QString dir = QStringLiteral(SONVARD_BINARY_DIR "/test-output/widgets");
    QDir().mkpath(dir);
    return widget.grab().save(dir + '/' + name + QStringLiteral(".png"));
}
