/*
 * Turns a picture file, encoded bytes or an image in memory into one record: the encoded form to
 * keep and the image to draw, or the reason for a refusal. A file is read up to a bound and handed
 * on as bytes; bytes go through one decoding routine, which checks the sides, then the cost, then
 * waits at the gate before it reads pixels. An image in memory needs no decoding and is encoded as
 * PNG instead. Each step that fails writes its refusal into the record and ends the work. The text
 * functions then build messages from the refusal and the numbers recorded beside it.
 */
#include "designer/PictureIntake.h"

#include "platform/RegularFile.h"
#include "rack/HeldPictureSize.h"
#include "rack/LayoutBudget.h"
#include "rack/PictureCoding.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <limits>

namespace designer {

namespace {

using Refusal = PictureIntake::Refusal;

// Enough of a picture's head for its coding (a JPEG's frame header may follow its metadata).
constexpr qsizetype kCodingHead = 256 * 1024;

bool SideTooLong(QSize size) { return size.width() > kMaxPictureSide || size.height() > kMaxPictureSide; }

// An invalid size, which the reader gives for a format that does not tell its size before
// decoding, becomes a default PictureSize.
rack::PictureSize ToPictureSize(QSize size)
{
    return size.isValid() ? rack::PictureSize{size.width(), size.height()} : rack::PictureSize{};
}

// The bytes of a picture for its decoder, failing every read once the decode is no longer wanted:
// the decoder ends at its next read.
class StoppableBuffer : public QBuffer {
public:
    StoppableBuffer(const QByteArray& bytes, const Decoding& decoding) : decoding_(decoding)
    {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        return decoding_.IsStopped() ? -1 : QBuffer::readData(data, size);
    }

private:
    // Held by reference: the decoding must outlive the buffer, as it does in Decode, where the
    // buffer is a local.
    const Decoding& decoding_;
};

// Held pictures take 4 bytes a pixel, in the form painting takes fastest.
QImage Held(QImage image)
{
    // Both forms take 32 bits a pixel: 1000 x 500 pixels hold 2,000,000 bytes, with or without
    // transparency.
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.format() == format ? image : image.convertToFormat(format);
}

QImage ScaledTo(const QImage& image, QSize size)
{
    // An invalid size means that no scaling is asked for. The image returned then shares its
    // pixels with the one given.
    if (!size.isValid() || size == image.size())
        return image;
    // The size is met exactly, even if it has other proportions than the image; keeping them is up
    // to whoever worked out the size.
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Whether the decode goes on: not when what it takes at any size passes the bound. Otherwise it
// waits for its room beside the decodes under way, which pass holds while it decodes.
bool Admit(const QByteArray& bytes, QSize held, const Decoding& decoding, PictureIntake& intake,
           std::optional<rack::DecodeGate::Pass>& pass)
{
    // At most the first 262,144 bytes are looked at; the smaller of the two sizes keeps the view
    // within a shorter picture.
    const auto head = static_cast<std::size_t>(std::min(bytes.size(), kCodingHead));
    const rack::PictureCoding coding = rack::CodingOf(std::string_view(bytes.constData(), head));
    const rack::DecodeCost cost = rack::CostToDecode(coding, ToPictureSize(intake.size), ToPictureSize(held));
    // Recorded before the check, as the text of the refusal quotes it.
    intake.decodeBytes = cost.picture;
    // The picture's own part of the cost is held against the bound, while the gate below is
    // entered with the total.
    if (cost.picture > rack::kMaxPictureDecodeBytes) {
        intake.refusal = Refusal::DecodeTooLarge;
        return false;
    }
    // Without a gate the decode goes on at once, and pass stays empty.
    if (!decoding.gate)
        return true;
    std::optional<rack::DecodeGate::Pass> entered = decoding.gate->Enter(cost.total, decoding.stopped);
    // Leaving the gate without a pass counts as stopped, so that it is not reported as a fault of
    // the picture.
    if (!entered) {
        intake.refusal = Refusal::Stopped;
        return false;
    }
    pass.emplace(std::move(*entered));
    return true;
}

// Decodes the bytes at the size held for the picture's own, within the bounds.
QImage Decode(const QByteArray& bytes, const HeldFor& heldFor, const Decoding& decoding, PictureIntake& intake)
{
    StoppableBuffer buffer(bytes, decoding);
    QImageReader reader(&buffer);
    intake.size = reader.size();
    // Where the head of the picture tells its size, an overlong side is refused before pixels are
    // decoded.
    if (intake.size.isValid() && SideTooLong(intake.size)) {
        intake.refusal = Refusal::SideTooLong;
        return {};
    }
    const QSize held = intake.size.isValid() ? heldFor(intake.size) : QSize();
    // Declared at this level so that the pass lives until the function returns: the room stays
    // taken through the read and the conversion after it.
    std::optional<rack::DecodeGate::Pass> pass;
    if (!Admit(bytes, held, decoding, intake, pass))
        return {};
    // Set before the read, so that the reader itself delivers the image at the held size and no
    // second scaling follows.
    if (held.isValid() && held != intake.size)
        reader.setScaledSize(held);
    QImage image;
    if (!reader.read(&image)) {
        // A stopped buffer makes the read fail just as broken bytes do; asking the decoding tells
        // the two apart.
        intake.refusal = decoding.IsStopped() ? Refusal::Stopped : Refusal::NotAPicture;
        return {};
    }
    if (intake.size.isValid())
        return Held(std::move(image));
    // A format that tells its size only once decoded is decoded whole.
    intake.size = image.size();
    // The check above was passed over for want of a size, so it is made here on the decoded image.
    if (SideTooLong(intake.size)) {
        intake.refusal = Refusal::SideTooLong;
        return {};
    }
    return Held(ScaledTo(image, heldFor(intake.size)));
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
        // A write is taken whole or not at all: with a bound of 100 and 90 bytes kept, 10 more fit
        // and 11 fail. After one failure all later writes fail too, so that no smaller piece is
        // added behind a gap.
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

// Amounts taken are rounded up unless told otherwise; the room left is shown rounded down, so that
// neither looks better than it is.
QString Megabytes(std::uint64_t bytes, rack::Rounding rounding = rack::Rounding::Up)
{
    return QString::fromStdString(rack::MegabytesText(bytes, rounding));
}

// "%1 is 8000 x 8000 pixels and takes 187 MB to decode: ...", for the subject given.
QString DecodeTooLargeText(const QString& subject, const PictureIntake& intake,
                           const std::function<QString(std::string_view)>& tr)
{
    return tr("%1 is %2 x %3 pixels and takes %4 MB to decode: a picture may take at most %5 MB to decode.")
        .arg(subject)
        .arg(intake.size.width())
        .arg(intake.size.height())
        .arg(Megabytes(intake.decodeBytes), Megabytes(rack::kMaxPictureDecodeBytes));
}

} // namespace

// Under the largest bound there is, no write fails for its size; empty bytes mean that the image
// could not be encoded.
QByteArray KeptForm(const QImage& image)
{
    return KeptForm(image, std::numeric_limits<std::uint64_t>::max()).value_or(QByteArray());
}

// There are three outcomes: no value once the bound is passed, empty bytes when the encoding fails
// for another reason, and otherwise the whole PNG.
std::optional<QByteArray> KeptForm(const QImage& image, std::uint64_t most)
{
    QByteArray bytes;
    BoundedSink sink(bytes, most);
    const bool written = image.save(&sink, "PNG");
    // Asked before the result of the save, since passing the bound makes the save fail as well.
    if (sink.IsPassed())
        return std::nullopt;
    if (!written)
        bytes.clear();
    return bytes;
}

PictureIntake TakePictureFile(const QString& path, const HeldFor& heldFor, const Decoding& decoding)
{
    PictureIntake intake;
    const QFileInfo file(path);
    // A path without a last part, such as one ending in a slash, is shown whole.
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
    // The call below returns a new record, so the name and the file's size are set aside and put
    // back after it.
    const QString fileName = intake.fileName;
    const std::uint64_t fileBytes = intake.fileBytes;
    intake = TakePictureBytes(QByteArray::fromStdString(read), heldFor, decoding);
    intake.fileName = fileName;
    intake.fileBytes = fileBytes;
    return intake;
}

PictureIntake TakePictureBytes(const QByteArray& bytes, const HeldFor& heldFor, const Decoding& decoding)
{
    PictureIntake intake;
    if (static_cast<std::uint64_t>(bytes.size()) > rack::kMaxImageBytes) {
        intake.refusal = Refusal::BytesTooLarge;
        // The size of the bytes goes where the text of this refusal looks for it, though no file
        // is involved.
        intake.fileBytes = static_cast<std::uint64_t>(bytes.size());
        return intake;
    }
    // Decode also writes the size, the cost and any refusal into the record, which the next line
    // depends on.
    intake.image = Decode(bytes, heldFor, decoding, intake);
    if (intake.IsTaken())
        intake.kept = bytes;
    return intake;
}

// The cheap checks come first and the encoding before the scaling, so that a picture too large to
// keep is never scaled.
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
    const std::optional<QByteArray> kept = KeptForm(image, rack::kMaxImageBytes);
    if (!kept) {
        intake.refusal = Refusal::KeptTooLarge;
        return intake;
    }
    // Empty bytes tell that the image could not be encoded as PNG.
    if (kept->isEmpty()) {
        intake.refusal = Refusal::NotAPicture;
        return intake;
    }
    intake.kept = *kept;
    // Only the image to draw is scaled; the kept form above has the picture at its full size.
    intake.image = Held(ScaledTo(image, heldFor(image.size())));
    return intake;
}

// The record does not get the bytes again, as the caller has them. Empty or overlong bytes are
// refused without a decode.
PictureIntake ReadKeptPicture(const QByteArray& bytes, const HeldFor& heldFor, const Decoding& decoding)
{
    PictureIntake intake;
    if (bytes.isEmpty() || static_cast<std::uint64_t>(bytes.size()) > rack::kMaxImageBytes)
        intake.refusal = Refusal::NotAPicture;
    else
        intake.image = Decode(bytes, heldFor, decoding, intake);
    return intake;
}

// Asks the reader for the size without decoding the pixels; the result is invalid where the format
// does not tell it.
QSize PictureSizeOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

// A picture exactly as large as the room still fits. One refused here loses its image but leaves
// its encoded bytes in the record, because the text of the refusal quotes their size.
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
    // A stopped take was given up, so there is nothing to tell the user, just as for a picture
    // taken.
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
    case Refusal::BytesTooLarge:
        return tr("%1 takes %2 MB: a picture may take at most %3 MB in the rack layout.")
            .arg(subject, Megabytes(intake.fileBytes), mostKept);
    case Refusal::KeptTooLarge:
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

// Only a decode that costs too much is told with its numbers; the other refusals share one
// sentence.
QString UnreadText(const std::string& bitmapName, const PictureIntake& intake,
                   const std::function<QString(std::string_view)>& tr)
{
    const QString subject = tr("The picture of bitmap '%1'").arg(QString::fromStdString(bitmapName));
    if (intake.refusal == Refusal::DecodeTooLarge)
        return DecodeTooLargeText(subject, intake, tr);
    return tr("The picture of bitmap '%1' could not be read.").arg(QString::fromStdString(bitmapName));
}

} // namespace designer
