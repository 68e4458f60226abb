#pragma once

// A bitmap's picture: the bytes the layout keeps (shared with its copies and with the workers that
// decode them, never changed: a new picture is a new one), the picture's own size (the size its
// decoder makes: told by its head, or known once it is decoded), and the image held for drawing
// at the size the bitmap is drawn, in device pixels (pictures::HeldSize), at most
// pictures::kMaxOneHeldPictureBytes and within its share of the layout's room (HeldPictures). The held
// image follows the drawn size in the next turn after it changed: it is decoded from the bytes
// where it must grow and scaled down from the image held where it shrinks, off the GUI thread, and
// the bitmap draws the image it holds, scaled, meanwhile. A picture read from the document is
// decoded once its bitmap is on a sheet (the sheet busy meanwhile). GUI thread only.

#include "designer/HeldPictures.h"
#include "designer/PictureIntake.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

namespace designer {

class DCtrl;
class PictureTake;

// The size a picture placed at its own size (a pixel a millimetre) is held at, on a sheet of
// pixelsPerMetre drawn at the screen's pixel ratio.
HeldFor HeldAtOwnSize(float pixelsPerMetre, qreal ratio);

class BitmapPicture : public QObject {
public:
    using Bytes = std::shared_ptr<const std::string>;

    // The picture of bitmap, drawn over its whole area.
    explicit BitmapPicture(DCtrl& bitmap);
    ~BitmapPicture() override;

    // A picture taken in: its bytes, the size its decoder makes and an image of it at any size.
    void Take(Bytes bytes, QSize whole, const QImage& image);
    // A picture of the document, decoded once the bitmap is on a sheet; damaged when its digits
    // were (its bytes, if any, are kept as they are, and it shows none).
    void Keep(Bytes bytes, bool damaged);
    // Another bitmap's picture, with the image it holds.
    void CopyFrom(const BitmapPicture& other);

    const Bytes& KeptBytes() const { return bytes_; }
    const QImage& Image() const { return image_; }
    QSize WholeSize() const { return whole_; }
    bool IsDamaged() const { return damaged_; }
    // Decoded for the first time (the bitmap shows none yet).
    bool IsReading() const { return !reading_.isNull(); }
    // Decoded or scaled again for a new drawn size (the bitmap shows the image held meanwhile).
    bool IsRescaling() const { return !rescaling_.isNull(); }

    // The bitmap's drawn size (or its screen's pixel ratio) changed, or it came onto a sheet.
    void DrawnSizeChanged();
    // The size a picture of any own size is held at for the bitmap's drawn size and share now.
    HeldFor HeldForDrawnSize() const;
    // The size held for this picture now, which the image follows.
    QSize HeldTarget() const;

    // What the bitmap shows changed: a new image held, or its picture refused (it shows none at
    // once). The bitmap repaints.
    std::function<void()> WhenShown;
    // The picture was refused when it was first decoded (the user is told why).
    std::function<void(const PictureIntake&)> WhenUnread;

private:
    QSize drawnSize() const;
    void follow();
    void scheduleFollow();
    void read(QSize held);
    void beginReading();
    void rescale(QSize held);
    void pictureRead(const Bytes& read, PictureIntake picture);
    void pictureRescaled(const Bytes& read, PictureIntake picture);
    void giveUpDecodes();

    DCtrl& bitmap_;
    Bytes bytes_;
    QSize whole_;
    QImage image_;
    bool damaged_ = false;
    QPointer<PictureTake> reading_;
    QPointer<PictureTake> rescaling_;
    QSize rescalingTo_;
    std::unique_ptr<HeldPictures::Member> member_;
    bool followScheduled_ = false; // outside a designer, which otherwise has its members follow
    bool beginning_ = false;       // its first decode is being begun
};

} // namespace designer
