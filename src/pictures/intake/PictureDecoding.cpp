#include "pictures/intake/PictureDecoding.h"

#include "pictures/AreaScaler.h"
#include "pictures/JpegForDecoder.h"
#include "pictures/PictureBounds.h"
#include "pictures/PictureCoding.h"
#include "pictures/PictureHeads.h"
#include "pictures/PngReading.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <optional>

namespace pictures {

namespace {

using Refusal = PictureIntake::Refusal;

bool SideTooLong(QSize size) { return size.width() > kMaxPictureSide || size.height() > kMaxPictureSide; }

PictureSize ToPictureSize(QSize size)
{
    return size.isValid() ? PictureSize{size.width(), size.height()} : PictureSize{};
}

QSize ToQSize(PictureSize size) { return size.IsEmpty() ? QSize() : QSize(size.width, size.height); }

PictureCoding CodingOf(const QByteArray& bytes)
{
    return pictures::CodingOf(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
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
    const Decoding& decoding_;
};

// Whether a JPEG's scans take more work than a picture taken may: more scans than its colour
// channels can need, more blocks visited, or, arithmetic-coded, more coefficients' work.
bool RefuseForWork(const PictureCoding& coding, PictureIntake& intake)
{
    intake.scans.count = coding.scans;
    if (coding.scans > MostScansNeeded(coding)) {
        intake.refusal = Refusal::TooManyScans;
        intake.scans.most = MostScansNeeded(coding);
    } else if (coding.blockVisits > kMaxJpegBlockVisits) {
        intake.refusal = Refusal::DecodeTooLong;
        intake.blockVisits = coding.blockVisits;
    } else if (coding.arithmetic && ArithmeticWork(coding) > kMaxJpegArithmeticWork) {
        intake.refusal = Refusal::ArithmeticTooLong;
        intake.arithmeticWork = ArithmeticWork(coding);
    }
    return !intake.IsTaken();
}

// Whether the decode goes on: not when what it takes at any size passes the bound, nor when its
// work does. Otherwise it waits for its room beside the decodes under way, which pass holds while
// it decodes.
bool Admit(const PictureCoding& coding, QSize held, const Decoding& decoding, PictureIntake& intake,
           std::optional<DecodeGate::Pass>& pass)
{
    const DecodeCost cost = CostToDecode(coding, ToPictureSize(held), MostAWholeDecodeMakes());
    intake.decodeBytes = cost.picture;
    if (cost.picture > kMaxPictureDecodeBytes) {
        intake.refusal = Refusal::DecodeTooLarge;
        return false;
    }
    if (RefuseForWork(coding, intake))
        return false;
    if (!decoding.gate)
        return true;
    std::optional<DecodeGate::Pass> entered = decoding.gate->Enter(cost.total, decoding.stopped);
    if (!entered) {
        intake.refusal = Refusal::Stopped;
        return false;
    }
    pass.emplace(std::move(*entered));
    return true;
}

void RefuseUnread(const Decoding& decoding, PictureIntake& intake)
{
    intake.refusal = decoding.IsStopped() ? Refusal::Stopped : Refusal::NotAPicture;
}

using PngReader = PngRead (*)(std::string_view, const PictureCoding&, PixelRows, const std::function<bool()>&);

// A PNG read into an image of the size given, by one of the readers of PngReading.
QImage ReadPngInto(const QByteArray& bytes, const PictureCoding& coding, QSize size, PngReader read,
                   const Decoding& decoding, PictureIntake& intake)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        intake.refusal = Refusal::NotAPicture;
        return {};
    }
    const PixelRows rows{reinterpret_cast<std::uint32_t*>(image.bits()),
                         static_cast<std::size_t>(image.bytesPerLine()) / sizeof(std::uint32_t), ToPictureSize(size)};
    const std::function<bool()> stopped = [&decoding] { return decoding.IsStopped(); };
    const std::string_view encoded(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const PngRead outcome = read(encoded, coding, rows, stopped);
    switch (outcome.outcome) {
    case PngRead::Outcome::Read:
        if (outcome.opaque)
            image.reinterpretAsFormat(QImage::Format_RGB32);
        return image;
    case PngRead::Outcome::Stopped:
        intake.refusal = Refusal::Stopped;
        return {};
    case PngRead::Outcome::Damaged:
        break;
    }
    intake.refusal = Refusal::NotAPicture;
    return {};
}

// Qt's reader of the one format the coding is of; of any format the bytes are in when untold.
struct FormatReader {
    FormatReader(const QByteArray& bytes, const Decoding& decoding, const QByteArray& format)
        : buffer(bytes, decoding), reader(&buffer, format)
    {
        reader.setAutoDetectImageFormat(format.isEmpty());
    }

    StoppableBuffer buffer;
    QImageReader reader;
};

// A JPEG for Qt's reader as JpegForDecoder hands it over, a piece at a time, failing every read
// once the decode is no longer wanted.
class JpegDecoderInput : public QIODevice {
public:
    JpegDecoderInput(const QByteArray& bytes, const Decoding& decoding)
        : jpeg_(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))), decoding_(decoding)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return QIODevice::bytesAvailable() + (jpeg_.IsAtEnd() ? 0 : 1); }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        if (decoding_.IsStopped())
            return -1;
        return static_cast<qint64>(jpeg_.Read(data, static_cast<std::size_t>(std::max<qint64>(0, size))));
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    JpegForDecoder jpeg_;
    const Decoding& decoding_;
};

struct JpegReader {
    JpegReader(const QByteArray& bytes, const Decoding& decoding) : input(bytes, decoding), reader(&input, "jpeg")
    {
        reader.setAutoDetectImageFormat(false);
    }

    JpegDecoderInput input;
    QImageReader reader;
};

// A JPEG by Qt's reader at the nearest eighth above the size held, scaled there.
QImage ReadJpegHeld(const QByteArray& bytes, QSize held, const Decoding& decoding, PictureIntake& intake)
{
    JpegReader jpeg(bytes, decoding);
    if (held != intake.size)
        jpeg.reader.setScaledSize(held);
    QImage image;
    if (!jpeg.reader.read(&image)) {
        RefuseUnread(decoding, intake);
        return {};
    }
    return ScaledToHeld(image, held);
}

// A picture decoded whole by Qt's reader, within the longest side; null when refused (intake says
// why).
QImage ReadWhole(const QByteArray& bytes, const QByteArray& format, const Decoding& decoding, PictureIntake& intake)
{
    FormatReader whole(bytes, decoding, format);
    QImage image;
    if (!whole.reader.read(&image)) {
        RefuseUnread(decoding, intake);
        return {};
    }
    intake.size = image.size();
    if (SideTooLong(intake.size)) {
        intake.refusal = Refusal::SideTooLong;
        return {};
    }
    return image;
}

// A picture decoded whole, held at the size held for the size it came out at.
QImage ReadWholeHeld(const QByteArray& bytes, const QByteArray& format, const HeldFor& heldFor,
                     const Decoding& decoding, PictureIntake& intake)
{
    const QImage image = ReadWhole(bytes, format, decoding, intake);
    return image.isNull() ? QImage() : ScaledToHeld(image, heldFor(intake.size));
}

// The rows of a strip as the scaler takes them: premultiplied 4 bytes a pixel, the image's own
// where it is so.
void AddStrip(const QImage& image, int top, int rows, AreaScaler& scaler)
{
    const bool premultiplied =
        image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32;
    if (premultiplied) {
        for (int y = top; y < top + rows; ++y)
            scaler.AddRow(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)));
        return;
    }
    QImage strip(image.constScanLine(top), image.width(), rows, image.bytesPerLine(), image.format());
    strip.setColorTable(image.colorTable());
    const QImage converted = strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < rows; ++y)
        scaler.AddRow(reinterpret_cast<const std::uint32_t*>(converted.constScanLine(y)));
}

// The decoder of the coding, at the size held.
QImage ReadHeld(const QByteArray& bytes, const PictureCoding& coding, QSize held, const HeldFor& heldFor,
                const Decoding& decoding, PictureIntake& intake)
{
    switch (coding.kind) {
    case PictureCoding::Kind::PngRows:
    case PictureCoding::Kind::PngInterlaced:
        return ReadPngInto(bytes, coding, held, ReadPng, decoding, intake);
    case PictureCoding::Kind::JpegSequential:
    case PictureCoding::Kind::JpegProgressive:
        return ReadJpegHeld(bytes, held, decoding, intake);
    case PictureCoding::Kind::Gif:
        return ReadWholeHeld(bytes, "gif", heldFor, decoding, intake);
    case PictureCoding::Kind::Whole:
    case PictureCoding::Kind::Untold:
        break;
    }
    return ReadWholeHeld(bytes, {}, heldFor, decoding, intake);
}

// A JPEG's top-left corner, clipped by Qt's reader: it decodes rows only down to the corner's last.
// It reads the picture as JpegForDecoder hands it over, as every JPEG decode does.
QImage ReadJpegCorner(const QByteArray& bytes, QSize corner, const Decoding& decoding, PictureIntake& intake)
{
    JpegReader jpeg(bytes, decoding);
    jpeg.reader.setClipRect(QRect(QPoint(0, 0), corner));
    QImage image;
    if (!jpeg.reader.read(&image)) {
        RefuseUnread(decoding, intake);
        return {};
    }
    if (image.size() != corner) {
        intake.refusal = Refusal::NotAPicture;
        return {};
    }
    return HeldForm(image);
}

// A picture decoded whole, cut to its top-left corner.
QImage ReadWholeCorner(const QByteArray& bytes, const QByteArray& format, QSize corner, const Decoding& decoding,
                       PictureIntake& intake)
{
    const QImage image = ReadWhole(bytes, format, decoding, intake);
    return image.isNull() ? QImage() : HeldForm(image.copy(QRect(QPoint(0, 0), corner.boundedTo(image.size()))));
}

// The decoder of the coding, for the top-left corner of the picture: clipped where it reads so.
QImage ReadCorner(const QByteArray& bytes, const PictureCoding& coding, QSize corner, const Decoding& decoding,
                  PictureIntake& intake)
{
    using Kind = PictureCoding::Kind;
    if (coding.kind == Kind::PngRows || coding.kind == Kind::PngInterlaced)
        return ReadPngInto(bytes, coding, corner, ReadPngCorner, decoding, intake);
    if (coding.kind == Kind::JpegSequential || coding.kind == Kind::JpegProgressive)
        return ReadJpegCorner(bytes, corner, decoding, intake);
    return ReadWholeCorner(bytes, coding.kind == Kind::Gif ? "gif" : QByteArray(), corner, decoding, intake);
}

// The checks of a picture's head before it is decoded: false when it is refused for them.
bool PassesItsHead(const QByteArray& bytes, const PictureCoding& coding, PictureIntake& intake)
{
    intake.size = ToQSize(coding.size);
    if (!coding.IsTold() && IsJpeg(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        intake.refusal = Refusal::NotAPicture;
        return false;
    }
    if (coding.IsTold() && SideTooLong(intake.size)) {
        intake.refusal = Refusal::SideTooLong;
        return false;
    }
    return true;
}

} // namespace

QImage HeldForm(QImage image)
{
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.format() == format ? image : image.convertToFormat(format);
}

// An image smaller than held on a side (none that a decoder made as asked) is scaled by Qt.
QImage ScaledToHeld(const QImage& image, QSize held)
{
    if (!held.isValid() || held == image.size())
        return HeldForm(image);
    const PictureSize whole = ToPictureSize(image.size());
    const PictureSize target = ToPictureSize(held);
    if (!AreaScaler::Fits(whole, target))
        return HeldForm(image.scaled(held, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QImage scaled(held, QImage::Format_ARGB32_Premultiplied);
    if (scaled.isNull())
        return {};
    AreaScaler scaler(whole, {reinterpret_cast<std::uint32_t*>(scaled.bits()),
                                    static_cast<std::size_t>(scaled.bytesPerLine()) / sizeof(std::uint32_t), target});
    for (int top = 0; top < image.height(); top += kScaledStripRows)
        AddStrip(image, top, std::min(kScaledStripRows, image.height() - top), scaler);
    if (scaler.IsOpaque())
        scaled.reinterpretAsFormat(QImage::Format_RGB32);
    return scaled;
}

QSize MadeSizeOf(const QByteArray& bytes) { return ToQSize(CodingOf(bytes).size); }

std::uint64_t MostAWholeDecodeMakes()
{
    const auto limit = static_cast<std::uint64_t>(std::max(0, QImageReader::allocationLimit())) << 20;
    return limit == 0 ? kMaxPictureDecodeBytes : std::min(limit, kMaxPictureDecodeBytes);
}

void BoundWholeDecodes()
{
    constexpr int kMostMib = static_cast<int>(kMaxPictureDecodeBytes >> 20);
    const int limit = QImageReader::allocationLimit();
    if (limit <= 0 || limit > kMostMib)
        QImageReader::setAllocationLimit(kMostMib);
}

QImage DecodeHeld(const QByteArray& bytes, const HeldFor& heldFor, const Decoding& decoding, PictureIntake& intake)
{
    const PictureCoding coding = CodingOf(bytes);
    if (!PassesItsHead(bytes, coding, intake))
        return {};
    const QSize held = coding.IsTold() ? heldFor(intake.size) : QSize();
    std::optional<DecodeGate::Pass> pass;
    if (!Admit(coding, held, decoding, intake, pass))
        return {};
    return ReadHeld(bytes, coding, held, heldFor, decoding, intake);
}

// Costed as a picture held at the corner's size: what the decoder makes for the corner is no
// larger than what it makes for that size scaled. Its work is the whole picture's (a JPEG's scans
// and their coefficients), as its decoder works through every scan whatever it keeps.
QImage DecodeCorner(const QByteArray& bytes, QSize corner, const Decoding& decoding, PictureIntake& intake)
{
    const PictureCoding coding = CodingOf(bytes);
    if (!PassesItsHead(bytes, coding, intake))
        return {};
    const QSize clip = coding.IsTold() ? corner.boundedTo(intake.size) : QSize();
    std::optional<DecodeGate::Pass> pass;
    if (!Admit(coding, clip, decoding, intake, pass))
        return {};
    return ReadCorner(bytes, coding, coding.IsTold() ? clip : corner, decoding, intake);
}

} // namespace pictures
