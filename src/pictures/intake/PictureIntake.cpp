/*
 * Takes a picture from a file, from bytes or as an image, and gives back one PictureIntake that
 * holds either the picture or the reason it was refused. A file is read under the size bound
 * first, then goes the way of plain bytes, so both meet the same decoder; an image is not decoded
 * but encoded as PNG through a sink that stops at the bound. The first check that fails sets the
 * refusal and ends the take. FitInRoom runs after a take, since it measures the kept bytes the
 * take made. The texts come last and read the numbers the failed step left in the intake.
 */
#include "pictures/intake/PictureIntake.h"

#include "pictures/MegabytesText.h"
#include "pictures/PictureBounds.h"
#include "pictures/PictureCoding.h"
#include "pictures/intake/PictureDecoding.h"
#include "platform/RegularFile.h"

#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <limits>

namespace pictures {

namespace {

using Refusal = PictureIntake::Refusal;

// A side of exactly kMaxPictureSide passes. A null image's sides pass too, so TakePicture tests
// for null first.
bool SideTooLong(QSize size) { return size.width() > kMaxPictureSide || size.height() > kMaxPictureSide; }

// Keeps the bytes written to it up to a bound: a write past the bound fails, which ends the
// encoding that writes them.
class BoundedSink : public QIODevice {
public:
    // Holds the caller's array by reference, so the array must outlive the sink.
    BoundedSink(QByteArray& bytes, std::uint64_t most) : bytes_(bytes), most_(most)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool IsPassed() const { return passed_; }
    std::uint64_t Offered() const { return offered_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // A write is kept whole or not at all: with a bound of 100 and 90 bytes held, a write of 20
    // leaves 90 held, 110 offered and passed_ set. From then on smaller writes fail too, so the
    // bytes held are an unbroken start of the encoding.
    qint64 writeData(const char* data, qint64 size) override
    {
        // Counted before the bound is tested, so the refused write is included. The max keeps a
        // negative size from turning into a huge unsigned one.
        offered_ += static_cast<std::uint64_t>(std::max<qint64>(0, size));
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
    std::uint64_t offered_ = 0;
};

QString Megabytes(std::uint64_t bytes, Rounding rounding = Rounding::Up)
{
    return QString::fromStdString(MegabytesText(bytes, rounding));
}

// A count in millions with one decimal, rounded up: past a bound it never reads as the bound.
QString MillionsText(std::uint64_t count)
{
    // 12,000,000 gives 120 tenths and reads "12"; 12,000,001 gives 121 and reads "12.1".
    const std::uint64_t tenths = (count + 99'999) / 100'000;
    return tenths % 10 == 0 ? QString::number(tenths / 10) : QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

// "%1 is 8000 x 8000 pixels and takes 187 MB to decode: ...", for the subject given.
QString DecodeTooLargeText(const QString& subject, const PictureIntake& intake,
                           const std::function<QString(std::string_view)>& tr)
{
    // Each arg fills the lowest-numbered place left, so the calls must follow the numbers, while a
    // translation may put the places in another order.
    return tr("%1 is %2 x %3 pixels and takes %4 MB to decode: a picture may take at most %5 MB to decode.")
        .arg(subject)
        .arg(intake.size.width())
        .arg(intake.size.height())
        .arg(Megabytes(intake.decodeBytes), Megabytes(kMaxPictureDecodeBytes));
}

// Why the picture of subject was refused, and the bound it passed where there is one.
QString RefusalOf(const QString& subject, const PictureIntake& intake,
                  const std::function<QString(std::string_view)>& tr)
{
    const QString mostKept = Megabytes(kMaxImageBytes);
    switch (intake.refusal) {
    // An empty text means there is nothing to tell the user.
    case Refusal::None:
    case Refusal::Stopped:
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
    case Refusal::DecodeTooLarge:
        return DecodeTooLargeText(subject, intake, tr);
    case Refusal::TooManyScans:
        return tr("%1 is a JPEG of %2 scans, more than it can need: a JPEG of its colour channels needs at most %3 "
                  "scans.")
            .arg(subject)
            .arg(intake.scans.count)
            .arg(intake.scans.most);
    case Refusal::DecodeTooLong:
        return tr("%1 is a JPEG of %2 scans that visit %3 million blocks of 8 x 8 pixels: a JPEG may visit at most %4 "
                  "million blocks to decode.")
            .arg(subject)
            .arg(intake.scans.count)
            .arg(MillionsText(intake.blockVisits), MillionsText(kMaxJpegBlockVisits));
    case Refusal::ArithmeticTooLong:
        return tr("%1 is an arithmetic-coded JPEG of %2 scans that take the work of %3 million coefficients to "
                  "decode: an arithmetic-coded JPEG may take the work of at most %4 million coefficients.")
            .arg(subject)
            .arg(intake.scans.count)
            .arg(MillionsText(intake.arithmeticWork), MillionsText(kMaxJpegArithmeticWork));
    case Refusal::BytesTooLarge:
        return tr("%1 takes %2 MB: a picture may take at most %3 MB in the rack layout.")
            .arg(subject, Megabytes(intake.fileBytes), mostKept);
    // No size is told, as the encoding stopped at the bound and the full size was never known. The
    // one mostKept fills both places marked %2.
    case Refusal::KeptTooLarge:
        return tr("%1 takes more than %2 MB in the rack layout, which keeps pictures as PNG: a picture may take at "
                  "most %2 MB there.")
            .arg(subject, mostKept);
    // FitInRoom leaves kept in place, so its size can be told here. The need is rounded up and the
    // room left down, so rounding does not make the picture seem to fit.
    case Refusal::NoRoom:
        return tr("%1 takes %2 MB in the rack layout: its pictures may take %3 MB together and %4 MB are left.")
            .arg(subject, Megabytes(static_cast<std::uint64_t>(intake.kept.size())),
                 Megabytes(intake.room.whole), Megabytes(intake.room.left, Rounding::Down));
    }
    return {};
}

// The bytes of a file within what one picture may take; none when it is refused (intake says why).
std::optional<QByteArray> ReadPictureFile(const QString& path, PictureIntake& intake)
{
    const QFileInfo file(path);
    // Set before the read, so a refusal can name the file. A path that ends in a slash has no file
    // name and is shown whole.
    intake.fileName = file.fileName().isEmpty() ? path : file.fileName();
    std::string read;
    const platform::FileRead result =
        platform::ReadRegularFile(path.toStdString(), read, kMaxImageBytes, &intake.fileBytes);
    if (result == platform::FileRead::TooLarge) {
        intake.refusal = Refusal::FileTooLarge;
        return std::nullopt;
    }
    if (result != platform::FileRead::Ok) {
        intake.refusal = Refusal::Unreadable;
        return std::nullopt;
    }
    return QByteArray::fromStdString(read);
}

} // namespace

QByteArray KeptForm(const QImage& image)
{
    // With the largest bound there is, the sink does not refuse for size; an image that cannot be
    // encoded gives empty bytes.
    return KeptForm(image, std::numeric_limits<std::uint64_t>::max()).value_or(QByteArray());
}

std::optional<QByteArray> KeptForm(const QImage& image, std::uint64_t most, std::uint64_t* offered)
{
    QByteArray bytes;
    BoundedSink sink(bytes, most);
    const bool written = image.save(&sink, "PNG");
    if (offered)
        *offered = sink.Offered();
    // Asked before written, because a refused write can make save fail as well: too large gives no
    // value, while a failed encoding gives an empty one.
    if (sink.IsPassed())
        return std::nullopt;
    // Drops a partly written PNG, so that empty bytes are the one sign of failure.
    if (!written)
        bytes.clear();
    return bytes;
}

PictureIntake TakePictureFile(const QString& path, const HeldFor& heldFor, const Decoding& decoding)
{
    PictureIntake intake;
    const std::optional<QByteArray> bytes = ReadPictureFile(path, intake);
    if (!bytes)
        return intake;
    const QString fileName = intake.fileName;
    const std::uint64_t fileBytes = intake.fileBytes;
    // Replaces the whole intake, the file's name and size included, so both are saved before and
    // put back after, for a refused picture too.
    intake = TakePictureBytes(*bytes, heldFor, decoding);
    intake.fileName = fileName;
    intake.fileBytes = fileBytes;
    return intake;
}

PictureIntake TakePictureFileCorner(const QString& path, QSize corner, const Decoding& decoding)
{
    PictureIntake intake;
    if (const std::optional<QByteArray> bytes = ReadPictureFile(path, intake))
        intake.image = DecodeCorner(*bytes, corner, decoding, intake);
    return intake;
}

PictureIntake TakePictureBytes(const QByteArray& bytes, const HeldFor& heldFor, const Decoding& decoding)
{
    PictureIntake intake;
    // Tested before any decoding; fileBytes is set here because the refusal's text reads it.
    if (static_cast<std::uint64_t>(bytes.size()) > kMaxImageBytes) {
        intake.refusal = Refusal::BytesTooLarge;
        intake.fileBytes = static_cast<std::uint64_t>(bytes.size());
        return intake;
    }
    intake.image = DecodeHeld(bytes, heldFor, decoding, intake);
    if (intake.IsTaken())
        intake.kept = bytes;
    return intake;
}

// Nothing is decoded here, so no gate is needed. The checks run from cheap to costly, and heldFor
// is asked only about an image that passed them.
PictureIntake TakePicture(const QImage& image, const HeldFor& heldFor)
{
    PictureIntake intake;
    intake.size = image.size();
    if (image.isNull()) {
        intake.refusal = Refusal::NotAPicture;
        return intake;
    }
    if (SideTooLong(image.size())) {
        intake.refusal = Refusal::SideTooLong;
        return intake;
    }
    // The encoding stops once it passes what one bitmap may take.
    const std::optional<QByteArray> kept = KeptForm(image, kMaxImageBytes);
    if (!kept) {
        intake.refusal = Refusal::KeptTooLarge;
        return intake;
    }
    if (kept->isEmpty()) {
        intake.refusal = Refusal::NotAPicture;
        return intake;
    }
    // Kept at full size, while only the image for drawing is scaled; a later decode at another
    // size starts from the whole picture.
    intake.kept = *kept;
    intake.image = ScaledToHeld(image, heldFor(image.size()));
    return intake;
}

PictureIntake ReadKeptPicture(const QByteArray& bytes, const HeldFor& heldFor, const Decoding& decoding)
{
    PictureIntake intake;
    // Both cases are refused without a decode, and no size is recorded for the text.
    if (bytes.isEmpty() || static_cast<std::uint64_t>(bytes.size()) > kMaxImageBytes)
        intake.refusal = Refusal::NotAPicture;
    else
        intake.image = DecodeHeld(bytes, heldFor, decoding, intake);
    return intake;
}

void FitInRoom(PictureIntake& intake, PictureIntake::Room room)
{
    intake.room = room;
    // Only a taken picture is measured, so an earlier refusal keeps its own reason. A kept form of
    // exactly the room left fits.
    if (intake.IsTaken() && static_cast<std::uint64_t>(intake.kept.size()) > room.left) {
        intake.refusal = Refusal::NoRoom;
        intake.image = QImage();
    }
}

QString RefusalText(const PictureIntake& intake, const std::function<QString(std::string_view)>& tr)
{
    // An intake made from bytes or an image has no file name and gets the general subject.
    return RefusalOf(intake.fileName.isEmpty() ? tr("The picture") : intake.fileName, intake, tr);
}

QString UnreadText(const std::string& bitmapName, const PictureIntake& intake,
                   const std::function<QString(std::string_view)>& tr)
{
    return RefusalOf(tr("The picture of bitmap '%1'").arg(QString::fromStdString(bitmapName)), intake, tr);
}

} // namespace pictures
