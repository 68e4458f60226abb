#pragma once

// A picture coming into the rack layout, from a file or as an image (dropped, or chosen in a
// bitmap's file field): read and decoded within the bounds, turned into the form the layout keeps
// (PNG), then measured against the room left for the layout's pictures (rack::LayoutBudget) where
// it is placed. A refused picture says why, with the size that counts: the file's, the picture's
// sides, its kept form or the room left. Taking a picture in uses images only (QImage), so any
// thread may do it; a large one takes seconds (PictureTake runs it off the GUI thread).

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace designer {

// The longest side of a picture the layout takes, in pixels.
inline constexpr int kMaxPictureSide = 8192;

struct PictureIntake {
    enum class Refusal { None, Unreadable, FileTooLarge, SideTooLong, NotAPicture, KeptTooLarge, NoRoom };

    Refusal refusal = Refusal::None;
    QString fileName; // without its folder; empty for an image
    std::uint64_t fileBytes = 0;
    QSize size;       // in pixels, once known
    QImage image;     // null unless taken
    QByteArray kept;  // the picture as the layout keeps it (PNG), once made within its bound
    std::uint64_t room = 0; // what the layout's pictures had left when it was measured (FitInRoom)

    bool IsTaken() const { return refusal == Refusal::None; }
};

// The picture of a file.
PictureIntake TakePictureFile(const QString& path);
// The picture in the bytes of an image format (PNG, JPEG, ...).
PictureIntake TakePictureBytes(const QByteArray& bytes);
// An image.
PictureIntake TakePicture(const QImage& image);
// A picture the layout keeps (a bitmap's, read from its document): decoded within the bounds, its
// bytes kept as they are (they are not encoded again, kept stays empty).
PictureIntake ReadKeptPicture(const QByteArray& bytes);
// Refuses a taken picture when its kept form is larger than the room the layout's pictures have left.
void FitInRoom(PictureIntake& intake, std::uint64_t room);
// What the user is told of a refused picture, translated by tr.
QString RefusalText(const PictureIntake& intake, const std::function<QString(std::string_view)>& tr);

// The form the layout keeps a picture in.
QByteArray KeptForm(const QImage& image);
// The same when it takes at most most bytes; none once it passes them (the encoding stops there,
// a picture far larger is not encoded whole). Empty when the picture cannot be encoded.
std::optional<QByteArray> KeptForm(const QImage& image, std::uint64_t most);

} // namespace designer
