#pragma once

// A picture coming into the rack layout, from a file or as an image (dropped, or chosen in a
// bitmap's file field): read and decoded within the bounds, turned into the form the layout keeps
// (PNG) and measured against the room left for the layout's pictures (rack::LayoutBudget). A
// refused picture says why, with the size that counts: the file's, the picture's sides, its kept
// form or the room left. GUI thread (images).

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
    std::uint64_t room = 0;

    bool IsTaken() const { return refusal == Refusal::None; }
};

// The picture of a file, when the layout's pictures have room bytes left.
PictureIntake TakePictureFile(const QString& path, std::uint64_t room);
// An image, when the layout's pictures have room bytes left.
PictureIntake TakePicture(const QImage& image, std::uint64_t room);
// What the user is told of a refused picture, translated by tr.
QString RefusalText(const PictureIntake& intake, const std::function<QString(std::string_view)>& tr);

// Decodes a picture the layout kept (any format the image readers know) within the bounds; a null
// image when it cannot.
QImage DecodePicture(const QByteArray& bytes);
// The form the layout keeps a picture in.
QByteArray KeptForm(const QImage& image);
// The same when it takes at most most bytes; none once it passes them (the encoding stops there,
// a picture far larger is not encoded whole). Empty when the picture cannot be encoded.
std::optional<QByteArray> KeptForm(const QImage& image, std::uint64_t most);

} // namespace designer
