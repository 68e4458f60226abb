#include "designer/BitmapPicture.h"

#include "designer/DCtrl.h"
#include "designer/DParentCtrl.h"
#include "pictures/PictureBounds.h"
#include "pictures/intake/PictureDecoding.h"
#include "designer/PictureTake.h"
#include "designer/Sonvard3Test1.h"
#include "pictures/HeldPictureSize.h"
#include "rack/LayoutBudget.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace designer {

namespace {

pictures::PictureSize ToPictureSize(QSize size) { return {size.width(), size.height()}; }
QSize ToQSize(pictures::PictureSize size) { return {size.width, size.height}; }

// Held at the drawn size, within the share and the most one picture holds.
pictures::PictureSize HeldWithin(QSize drawn, QSize whole, std::uint64_t share)
{
    const pictures::PictureSize held = pictures::HeldSize(ToPictureSize(drawn), ToPictureSize(whole));
    return pictures::FitWithin(held, std::min(share, pictures::kMaxOneHeldPictureBytes));
}

QByteArray View(const std::string& bytes)
{
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

HeldFor HeldAtOwnSize(float pixelsPerMetre, qreal ratio)
{
    constexpr double kMetresPerPixel = 0.001;
    const double scale = pixelsPerMetre * kMetresPerPixel * ratio;
    return [scale](QSize whole) {
        const QSize drawn(static_cast<int>(std::ceil(whole.width() * scale)),
                          static_cast<int>(std::ceil(whole.height() * scale)));
        return ToQSize(HeldWithin(drawn, whole, rack::kNoShareLimit));
    };
}

BitmapPicture::BitmapPicture(DCtrl& bitmap) : bitmap_(bitmap) {}

// The decodes go while the picture they are for is whole.
BitmapPicture::~BitmapPicture() { giveUpDecodes(); }

void BitmapPicture::Take(Bytes bytes, QSize whole, const QImage& image)
{
    giveUpDecodes();
    bytes_ = std::move(bytes);
    whole_ = whole;
    image_ = image;
    damaged_ = false;
    DrawnSizeChanged();
}

void BitmapPicture::Keep(Bytes bytes, bool damaged)
{
    giveUpDecodes();
    bytes_ = std::move(bytes);
    image_ = QImage();
    damaged_ = damaged;
    whole_ = bytes_ && !damaged_ ? pictures::MadeSizeOf(View(*bytes_)) : QSize();
    DrawnSizeChanged();
}

void BitmapPicture::CopyFrom(const BitmapPicture& other)
{
    giveUpDecodes();
    bytes_ = other.bytes_;
    whole_ = other.whole_;
    image_ = other.image_;
    damaged_ = other.damaged_;
    DrawnSizeChanged();
}

// The picture held before gives way.
void BitmapPicture::giveUpDecodes()
{
    delete reading_.data();
    delete rescaling_.data();
}

// A bitmap not drawn yet (or of no size) counts as a pixel.
QSize BitmapPicture::drawnSize() const
{
    const qreal ratio = bitmap_.devicePixelRatioF();
    return {std::max(1, static_cast<int>(std::ceil(bitmap_.width() * ratio))),
            std::max(1, static_cast<int>(std::ceil(bitmap_.height() * ratio)))};
}

HeldFor BitmapPicture::HeldForDrawnSize() const
{
    const std::uint64_t share = member_ ? member_->Share() : rack::kNoShareLimit;
    return [drawn = drawnSize(), share](QSize whole) { return ToQSize(HeldWithin(drawn, whole, share)); };
}

QSize BitmapPicture::HeldTarget() const
{
    if (!whole_.isValid())
        return {};
    return HeldForDrawnSize()(whole_);
}

// Joins the designer's held pictures once it is on the designer's sheet, and asks for what it
// would hold at its drawn size; the designer then has every member follow. A picture not decoded
// yet is counted among those coming onto the sheet at once, and decoded once its size is decided.
void BitmapPicture::DrawnSizeChanged()
{
    if (!member_)
        if (Sonvard3Test1* designer = Sonvard3Test1::Of(&bitmap_))
            member_ = designer->HeldPictures().Join([this] { follow(); });
    const bool holds = bytes_ && !damaged_;
    if (holds && image_.isNull() && bitmap_.Canvas())
        beginReading();
    if (!member_) {
        scheduleFollow();
        return;
    }
    const bool known = holds && whole_.isValid();
    member_->Ask(known ? pictures::HeldBytes(HeldWithin(drawnSize(), whole_, rack::kNoShareLimit)) : 0);
}

void BitmapPicture::scheduleFollow()
{
    if (followScheduled_)
        return;
    followScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        followScheduled_ = false;
        follow();
    });
}

// A picture decoded for the first time follows once it is in.
void BitmapPicture::follow()
{
    if (!bytes_ || damaged_ || !bitmap_.Canvas() || (reading_ && reading_->IsStarted()))
        return;
    const QSize held = HeldTarget();
    if (image_.isNull()) {
        read(held);
        return;
    }
    if (held == image_.size()) {
        delete rescaling_.data();
        return;
    }
    if (!rescaling_ || rescalingTo_ != held)
        rescale(held);
}

// A picture whose size its head does not tell is decoded whole, then held at its drawn size; so is
// one whose decoder makes another size than its head tells.
void BitmapPicture::read(QSize held)
{
    const Bytes read = bytes_;
    const HeldFor heldFor = whole_.isValid() ? HeldFor([held](QSize) { return held; }) : HeldForDrawnSize();
    beginReading();
    reading_->Start(
        [read, heldFor](const Decoding& decoding) { return ReadKeptPicture(View(*read), heldFor, decoding); });
}

// Shown and counted among the pictures coming onto the sheet from now until it is in. The count
// shows in the status bar, which lays the window out again and may resize the bitmap meanwhile: the
// take it begins then is this one.
void BitmapPicture::beginReading()
{
    if (reading_ || beginning_)
        return;
    beginning_ = true;
    reading_ = PictureTake::Begin(*this, bitmap_.Canvas(), [this, read = bytes_](PictureIntake picture) {
        pictureRead(read, std::move(picture));
    });
    beginning_ = false;
}

// Smaller on both sides is scaled from the image held; larger is decoded from the bytes.
void BitmapPicture::rescale(QSize held)
{
    delete rescaling_.data();
    const Bytes read = bytes_;
    PictureTake::Work work;
    if (held.width() <= image_.width() && held.height() <= image_.height())
        work = [image = image_, held](const Decoding&) {
            PictureIntake scaled;
            scaled.size = held;
            scaled.image = image.scaled(held, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            return scaled;
        };
    else
        work = [read, held](const Decoding& decoding) {
            return ReadKeptPicture(View(*read), [held](QSize) { return held; }, decoding);
        };
    rescalingTo_ = held;
    rescaling_ = PictureTake::Run(
        *this, bitmap_.Canvas(), std::move(work),
        [this, read](PictureIntake picture) { pictureRescaled(read, std::move(picture)); },
        PictureTake::Shown::Quietly);
}

void BitmapPicture::pictureRead(const Bytes& read, PictureIntake picture)
{
    reading_ = nullptr;
    if (read != bytes_ || picture.refusal == PictureIntake::Refusal::Stopped)
        return;
    if (!picture.IsTaken()) {
        damaged_ = true;
        DrawnSizeChanged(); // asks for nothing more
        if (WhenShown)
            WhenShown();
        if (WhenUnread)
            WhenUnread(picture);
        return;
    }
    image_ = std::move(picture.image);
    if (picture.size != whole_) {
        whole_ = picture.size;
        DrawnSizeChanged();
    }
    if (WhenShown)
        WhenShown();
    // The drawn size may have moved meanwhile.
    follow();
}

void BitmapPicture::pictureRescaled(const Bytes& read, PictureIntake picture)
{
    rescaling_ = nullptr;
    if (read != bytes_ || !picture.IsTaken())
        return;
    image_ = std::move(picture.image);
    if (WhenShown)
        WhenShown();
    follow();
}

} // namespace designer
