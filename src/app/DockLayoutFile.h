#pragma once

// "docklayout.dat": the main window's saved dock state in our own versioned block ("SVDL",
// version, length, Qt's state bytes). A file of another form or version gives no state.

#include <QByteArray>

#include <optional>
#include <string>

namespace app {

QByteArray EncodeDockLayout(const QByteArray& state);
std::optional<QByteArray> DecodeDockLayout(const QByteArray& file);

} // namespace app
