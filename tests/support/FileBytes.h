#pragma once

// A file made for a test from the bytes given.

#include <QFile>
#include <QString>

#include <string>

namespace testsupport {

// Writes bytes as the whole file at path; false when it could not be written.
inline bool WriteBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

} // namespace testsupport
