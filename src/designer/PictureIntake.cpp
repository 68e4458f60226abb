#include "designer/PictureIntake.h"

#include "platform/RegularFile.h"
#include "rack/LayoutBudget.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <limits>

namespace designer {

namespace {

using Refusal = PictureIntake::Refusal;

bool SideTooLong(QSize size) { return size.width() > kMaxPictureSide || size.height() > kMaxPictureSide; }

// Decodes within the bounds; the size is known once the reader tells it.
QImage Decode(const QByteArray& bytes, PictureIntake& intake)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    intake.size = reader.size();
    if (intake.size.isValid() && SideTooLong(intake.size)) {
        intake.refusal = Refusal::SideTooLong;
        return {};
    }
    QImage image;
    if (!reader.read(&image)) {
        intake.refusal = Refusal::NotAPicture;
        return {};
    }
    intake.size = image.size();
    if (SideTooLong(intake.size)) {
        intake.refusal = Refusal::SideTooLong;
        return {};
    }
    return image;
}

// Keeps the bytes written to it up to a bound: a write past the bound fails, which ends the
// encoding that writes them.
class BoundedSink : public QIODevice {
public:
    BoundedSink(QByteArray& bytes, std::uint64_t most) : bytes_(bytes), most_(most)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool IsPassed() const { return passed_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (passed_ || static_cast<std::uint64_t>(bytes_.size()) + static_cast<std::uint64_t>(size) > most_) {
            passed_ = true;
            return -1;
        }
        bytes_.append(data, size);
        return size;
    }

private:
    QByteArray& bytes_;
    const std::uint64_t most_;
    bool passed_ = false;
};

// Makes the kept form and takes the picture when it fits one bitmap; the encoding stops once it
// passes what one bitmap may take.
void Keep(const QImage& image, PictureIntake& intake)
{
    intake.size = image.size();
    const std::optional<QByteArray> kept = KeptForm(image, rack::kMaxImageBytes);
    if (!kept) {
        intake.refusal = Refusal::KeptTooLarge;
        return;
    }
    intake.kept = *kept;
    if (intake.kept.isEmpty())
        intake.refusal = Refusal::NotAPicture;
    else
        intake.image = image;
}

// Decodes the bytes within the bounds and keeps the picture they hold.
void DecodeAndKeep(const QByteArray& bytes, PictureIntake& intake)
{
    const QImage image = Decode(bytes, intake);
    if (intake.IsTaken())
        Keep(image, intake);
}

QString Megabytes(std::uint64_t bytes, rack::Rounding rounding = rack::Rounding::Up)
{
    return QString::fromStdString(rack::MegabytesText(bytes, rounding));
}

} // namespace

QByteArray KeptForm(const QImage& image)
{
    return KeptForm(image, std::numeric_limits<std::uint64_t>::max()).value_or(QByteArray());
}

std::optional<QByteArray> KeptForm(const QImage& image, std::uint64_t most)
{
    QByteArray bytes;
    BoundedSink sink(bytes, most);
    const bool written = image.save(&sink, "PNG");
    if (sink.IsPassed())
        return std::nullopt;
    if (!written)
        bytes.clear();
    return bytes;
}

PictureIntake TakePictureFile(const QString& path)
{
    PictureIntake intake;
    const QFileInfo file(path);
    intake.fileName = file.fileName().isEmpty() ? path : file.fileName();
    std::string read;
    const platform::FileRead result =
        platform::ReadRegularFile(path.toStdString(), read, rack::kMaxImageBytes, &intake.fileBytes);
    if (result == platform::FileRead::TooLarge) {
        intake.refusal = Refusal::FileTooLarge;
        return intake;
    }
    if (result != platform::FileRead::Ok) {
        intake.refusal = Refusal::Unreadable;
        return intake;
    }
    DecodeAndKeep(QByteArray::fromStdString(read), intake);
    return intake;
}

PictureIntake TakePictureBytes(const QByteArray& bytes)
{
    PictureIntake intake;
    DecodeAndKeep(bytes, intake);
    return intake;
}

PictureIntake TakePicture(const QImage& image)
{
    PictureIntake intake;
    intake.size = image.size();
    if (image.isNull())
        intake.refusal = Refusal::NotAPicture;
    else if (SideTooLong(image.size()))
        intake.refusal = Refusal::SideTooLong;
    else
        Keep(image, intake);
    return intake;
}

PictureIntake ReadKeptPicture(const QByteArray& bytes)
{
    PictureIntake intake;
    if (bytes.isEmpty() || static_cast<std::uint64_t>(bytes.size()) > rack::kMaxImageBytes)
        intake.refusal = Refusal::NotAPicture;
    else
        intake.image = Decode(bytes, intake);
    return intake;
}

void FitInRoom(PictureIntake& intake, std::uint64_t room)
{
    intake.room = room;
    if (intake.IsTaken() && static_cast<std::uint64_t>(intake.kept.size()) > room) {
        intake.refusal = Refusal::NoRoom;
        intake.image = QImage();
    }
}

QString RefusalText(const PictureIntake& intake, const std::function<QString(std::string_view)>& tr)
{
    const bool file = !intake.fileName.isEmpty();
    const QString subject = file ? intake.fileName : tr("The picture");
    const QString mostKept = Megabytes(rack::kMaxImageBytes);
    switch (intake.refusal) {
    case Refusal::None:
        return {};
    case Refusal::Unreadable:
        return tr("%1 cannot be read.").arg(subject);
    case Refusal::FileTooLarge:
        return tr("%1 is a file of %2 MB: a picture file may have at most %3 MB.")
            .arg(subject, Megabytes(intake.fileBytes), mostKept);
    case Refusal::SideTooLong:
        return tr("%1 is %2 x %3 pixels: a picture may have at most %4 pixels on a side.")
            .arg(subject)
            .arg(intake.size.width())
            .arg(intake.size.height())
            .arg(kMaxPictureSide);
    case Refusal::NotAPicture:
        return tr("%1 is no picture the rack layout can show.").arg(subject);
    case Refusal::KeptTooLarge:
        if (file)
            return tr("%1 is a file of %2 MB, but the rack layout keeps its picture as PNG, which takes more than %3 "
                      "MB: a picture may take at most %3 MB there.")
                .arg(subject, Megabytes(intake.fileBytes), mostKept);
        return tr("%1 takes more than %2 MB in the rack layout, which keeps pictures as PNG: a picture may take at "
                  "most %2 MB there.")
            .arg(subject, mostKept);
    case Refusal::NoRoom:
        return tr("%1 takes %2 MB in the rack layout: its pictures may take %3 MB together and %4 MB are left.")
            .arg(subject, Megabytes(static_cast<std::uint64_t>(intake.kept.size())),
                 Megabytes(rack::kMaxLayoutPictureBytes), Megabytes(intake.room, rack::Rounding::Down));
    }
    return {};
}

} // namespace designer
