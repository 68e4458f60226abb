#pragma once

// "docklayout.dat" and "docklayout2.dat": the saved dock state of the main window and of the rack
// designer in our own versioned block ("SVDL", version, length, Qt's state bytes; version 2 adds
// the window's geometry: size, place and maximised state). A file of another form or version
// gives no layout.

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>

namespace widgets {

// Qt's state of a few panes and a window's geometry.
inline constexpr std::uint64_t kMaxDockLayoutBytes = std::uint64_t(1) << 20;

struct DockLayout {
    QByteArray state;
    QByteArray geometry; // empty in a file of version 1
};

// Version 1 without a geometry, version 2 with one.
QByteArray EncodeDockLayout(const QByteArray& state, const QByteArray& geometry = {});
std::optional<DockLayout> ReadDockLayout(const QByteArray& file);
// The dock state alone.
std::optional<QByteArray> DecodeDockLayout(const QByteArray& file);

} // namespace widgets
