#include "widgets/OutsideFiles.h"

#include "base/Log.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <string>

namespace widgets {

namespace {
// Pictures are small; a larger file is no picture of ours.
constexpr std::uint64_t kMaxImageFileBytes = std::uint64_t(64) << 20;
} // namespace

bool ReadWholeFile(const QString& path, QByteArray& bytes, std::uint64_t maxBytes)
{
    std::string read;
    const platform::FileRead result = platform::ReadRegularFile(path.toStdString(), read, maxBytes);
    if (result != platform::FileRead::Ok) {
        if (result != platform::FileRead::Missing)
            SV_LOG(base::LogWarning, "ReadWholeFile: ", path.toStdString(), ": ", platform::FileReadText(result));
        return false;
    }
    bytes = QByteArray::fromStdString(read);
    return true;
}

QImage ReadImageFile(const QString& path, QString* error)
{
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes, kMaxImageFileBytes)) {
        if (error)
            *error = QStringLiteral("cannot read the file");
        return {};
    }
    // The content decides; the suffix serves formats that cannot be told by their bytes.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader byContent(&buffer);
    QImage image = byContent.read();
    if (!image.isNull())
        return image;
    buffer.seek(0);
    QImageReader bySuffix(&buffer, QFileInfo(path).suffix().toLatin1());
    image = bySuffix.read();
    if (image.isNull() && error)
        *error = bySuffix.errorString();
    return image;
}

} // namespace widgets
