/*
 * Writes and reads a saved dock layout as one QDataStream block: magic number, version, then one
 * or two byte arrays. EncodeDockLayout picks the version by whether a geometry is given, and
 * ReadDockLayout checks the whole block before it returns a layout.
 */
#include "widgets/DockLayoutFile.h"

#include <QDataStream>
#include <QIODevice>

namespace widgets {

namespace {
constexpr quint32 kMagic = 0x5356444C; // "SVDL"
constexpr qint32 kStateOnly = 1;
constexpr qint32 kWithGeometry = 2;
} // namespace

QByteArray EncodeDockLayout(const QByteArray& state, const QByteArray& geometry)
{
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    // Both directions must set the same stream version, or the byte form could differ between Qt
    // releases.
    out.setVersion(QDataStream::Qt_6_0);
    if (geometry.isEmpty())
        out << kMagic << kStateOnly << state;
    else
        out << kMagic << kWithGeometry << state << geometry;
    return file;
}

std::optional<DockLayout> ReadDockLayout(const QByteArray& file)
{
    QDataStream in(file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 version = 0;
    DockLayout layout;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != kMagic || (version != kStateOnly && version != kWithGeometry))
        return std::nullopt;
    in >> layout.state;
    if (version == kWithGeometry)
        in >> layout.geometry;
    // A block cut short sets the status; bytes left over after the last part are refused as well.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return layout;
}

std::optional<QByteArray> DecodeDockLayout(const QByteArray& file)
{
    const auto layout = ReadDockLayout(file);
    return layout ? std::optional<QByteArray>(layout->state) : std::nullopt;
}

} // namespace widgets
