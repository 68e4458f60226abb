#pragma once

// Files the user picks or data files name, read for the widgets: only regular files are read
// (platform::ReadRegularFile), so a folder or a pipe in a file's place is refused with a log line
// and never waited for. GUI thread or any thread; no shared state.

#include "platform/RegularFile.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

namespace widgets {

// The whole file; false (logged unless it is simply missing) when it cannot be read.
bool ReadWholeFile(const QString& path, QByteArray& bytes, std::uint64_t maxBytes = platform::kMaxReadBytes);

// A picture decoded from the file's bytes (by their content, else by the file's suffix); null
// when the file cannot be read or decoded, with the reason in error when it is given.
QImage ReadImageFile(const QString& path, QString* error = nullptr);

} // namespace widgets
