#pragma once

// The one intake of every picture the program takes from a user: one coming into the rack layout,
// from a file, as the bytes of an image format or as an image (dropped, or chosen in a bitmap's
// file field), a bitmap's picture decoded again at the size it is drawn, and a picture file
// loaded into a device page's bitmap editor (its top-left corner, pixel for pixel). A picture is
// costed and decoded by what its decoder makes, at the size it is held at (never whole and then
// scaled, where its coding allows: PictureDecoding), within the bounds: its sides, what its decode
// takes (kMaxPictureDecodeBytes), and beside the decodes under way (DecodeGate).
// The layout keeps a picture as the bytes it came in (an image is encoded as PNG), then measured
// against the room its pictures have left (FitInRoom) where it is placed. A
// refused picture says why, with the size that counts: the file's, the picture's sides, what its
// decode takes, its kept form or the room left. Taking a picture in uses images only (QImage), so
// any thread may do it; a large one takes seconds (PictureTake runs it off the GUI thread).

#include "pictures/DecodeGate.h"
#include "pictures/PictureBounds.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace pictures {


// What a decode runs under: whether its picture is still wanted (a decode no longer wanted stops
// at its next read), and the gate of the memory the decodes under way share (none: not bounded).
struct Decoding {
    std::function<bool()> stopped;
    std::shared_ptr<DecodeGate> gate;

    bool IsStopped() const { return stopped && stopped(); }
};

// The size a picture is held at, for its own size.
using HeldFor = std::function<QSize(QSize whole)>;

struct PictureIntake {
    enum class Refusal {
        None,
        Unreadable,
        FileTooLarge,
        BytesTooLarge,
        SideTooLong,
        NotAPicture,
        DecodeTooLarge,
        TooManyScans,
        DecodeTooLong,       // a JPEG whose scans visit too many blocks
        ArithmeticTooLong,   // an arithmetic-coded JPEG whose scans take too much work
        KeptTooLarge,
        NoRoom,
        Stopped, // no longer wanted: dropped without a word
    };

    Refusal refusal = Refusal::None;
    QString fileName; // without its folder; empty for an image
    std::uint64_t fileBytes = 0; // of the file, or of the bytes offered
    QSize size;       // the picture's own, in pixels, once known
    QImage image;     // the picture at the size it is held at; null unless taken
    QByteArray kept;  // the picture as the layout keeps it, once made within its bound
    struct Room {
        std::uint64_t left = 0;  // what the pictures beside it had left when it was measured (FitInRoom)
        std::uint64_t whole = 0; // what they may take together
    } room;
    std::uint64_t decodeBytes = 0; // what its decode takes whatever size it decodes at, once known
    struct Scans {
        int count = 0; // in the file
        int most = 0;  // that a picture of its colour channels needs
    } scans;           // of a JPEG refused for them
    std::uint64_t blockVisits = 0; // of a JPEG refused for the blocks its scans visit
    std::uint64_t arithmeticWork = 0; // of an arithmetic-coded JPEG refused for it (ArithmeticWork)

    bool IsTaken() const { return refusal == Refusal::None; }
};

// The picture of a file, kept as the file's bytes.
PictureIntake TakePictureFile(const QString& path, const HeldFor& heldFor, const Decoding& decoding);
// The top-left corner of a file's picture, at most corner on each side, pixel for pixel (never
// scaled, whatever the picture's size); kept stays empty.
PictureIntake TakePictureFileCorner(const QString& path, QSize corner, const Decoding& decoding);
// The picture in the bytes of an image format (PNG, JPEG, ...), kept as they are.
PictureIntake TakePictureBytes(const QByteArray& bytes, const HeldFor& heldFor, const Decoding& decoding);
// An image, kept as PNG.
PictureIntake TakePicture(const QImage& image, const HeldFor& heldFor);
// A picture the layout keeps (a bitmap's) decoded within the bounds at the size held for it;
// kept stays empty.
PictureIntake ReadKeptPicture(const QByteArray& bytes, const HeldFor& heldFor, const Decoding& decoding);
// Refuses a taken picture when its kept form is larger than the room the pictures beside it have
// left of the whole they may take together.
void FitInRoom(PictureIntake& intake, PictureIntake::Room room);
// What the user is told of a refused picture: its cause, and the bound it passed where there is
// one, translated by tr.
QString RefusalText(const PictureIntake& intake, const std::function<QString(std::string_view)>& tr);
// The same of a bitmap's picture that was not decoded.
QString UnreadText(const std::string& bitmapName, const PictureIntake& intake,
                   const std::function<QString(std::string_view)>& tr);

// The form the layout keeps an image in (PNG).
QByteArray KeptForm(const QImage& image);
// The same when it takes at most most bytes; none once it passes them (the encoding stops there,
// a picture far larger is not encoded whole). Empty when the picture cannot be encoded. offered,
// where given, counts the bytes the encoder offered, the last that passed the bound included.
std::optional<QByteArray> KeptForm(const QImage& image, std::uint64_t most, std::uint64_t* offered = nullptr);

} // namespace pictures
