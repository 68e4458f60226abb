#pragma once

// "docklayout.dat" and "docklayout2.dat": the saved dock state of the main window and of the rack
// designer in our own versioned block ("SVDL", version, length, Qt's state bytes). A file of
// another form or version gives no state.

#include <QByteArray>

#include <optional>
#include <string>

namespace widgets {

QByteArray EncodeDockLayout(const QByteArray& state);
std::optional<QByteArray> DecodeDockLayout(const QByteArray& file);

} // namespace widgets
