#include "widgets/DockLayoutFile.h"

#include <QDataStream>
#include <QIODevice>

namespace widgets {

namespace {
constexpr quint32 kMagic = 0x5356444C; // "SVDL"
constexpr qint32 kVersion = 1;
} // namespace

QByteArray EncodeDockLayout(const QByteArray& state)
{
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << state;
    return file;
}

std::optional<QByteArray> DecodeDockLayout(const QByteArray& file)
{
    QDataStream in(file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 version = 0;
    QByteArray state;
    in >> magic >> version >> state;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || !in.atEnd())
        return std::nullopt;
    return state;
}

} // namespace widgets
