#pragma once

// The designer's picture ("BitmapCtrl"): an image drawn over the whole element (one pixel of the
// image is one millimetre when it is placed), its name in a caption above it and the file it came
// from. The picture is kept as the bytes it came in and held at the size it is drawn
// (BitmapPicture); pictures are decoded with bounds on their size, off the GUI thread: a bitmap
// read from a document holds its picture's bytes at once (a save writes them) and shows the
// picture once it is decoded. GUI thread only.

#include "designer/BitmapPicture.h"
#include "designer/CaptionedCtrl.h"
#include "designer/PictureIntake.h"

#include <QImage>
#include <QPointer>

#include <cstdint>
#include <memory>

namespace designer {

class PictureTake;

class BildCtrl : public CaptionedCtrl {
public:
    // Without an image: resizable, shows "no image".
    explicit BildCtrl(QWidget* parent = nullptr);
    // With an image: its size in millimetres, not resizable. An image whose kept form would be
    // larger than a document's picture may be (pictures::kMaxImageBytes) is not taken: Image() is null.
    explicit BildCtrl(const QImage& image, QWidget* parent = nullptr);
    // With a picture taken in (its image and kept form), as the image above.
    explicit BildCtrl(const PictureIntake& picture, QWidget* parent = nullptr);
    // From the designer document, with data's picture bytes, whose picture is decoded once the
    // bitmap is on a sheet (off the GUI thread, the sheet busy meanwhile). IsDamaged tells whether
    // bytes were given that did not decode (they are kept and written back).
    BildCtrl(const rack::ElementState& state, rack::BitmapData data);

    // The picture as it is held for drawing, at about the size it is drawn; null until the picture
    // is decoded (or when there is none).
    const QImage& Image() const { return picture_.Image(); }
    // The picture's own size in pixels; invalid without a picture.
    QSize PictureSize() const { return picture_.WholeSize(); }
    // The bytes its picture takes in the document (before they are written as digits).
    std::uint64_t KeptBytes() const { return picture_.KeptBytes() ? picture_.KeptBytes()->size() : 0; }
    bool IsDamaged() const { return picture_.IsDamaged(); }
    // Whether its picture is being decoded for the first time.
    bool IsReadingPicture() const { return picture_.IsReading(); }
    // Whether its picture is being decoded or scaled again for the size it is drawn now.
    bool IsRescalingPicture() const { return picture_.IsRescaling(); }
    // The size its picture is held at for the size it is drawn now.
    QSize HeldPictureSize() const { return picture_.HeldTarget(); }

    // On a sheet, the bitmap decodes the picture it holds.
    void Attach() override;

    // Names and file names are kept within rack::kMaxElementTextBytes.
    void SetName(const std::string& name) override;

    std::string GetTypeText() const override { return std::string(rack::kBitmapType); }
    std::unique_ptr<DCtrl> Clone() const override;
    std::string GetXML() const override;
    bool AppendXML(std::string& out, int depth) const override;
    int LoadClassXML(pugi::xml_node child) override;
    // Takes the picture of the file in, off the GUI thread; once it is in, the bitmap shows it
    // and names the file, and its canvas hears ElementEvent::FileTaken. A file that is refused
    // changes nothing: no picture, one too large or one the layout's pictures have no room left
    // for when it is in (the user is told why). A file chosen while another is taken in wins.
    void SetFilename(const std::string& path) override;
    std::string GetFilename() const override { return data_.fileName; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void takeFile(const std::string& path, PictureIntake picture);
    void registerProperties();

    rack::BitmapData data_; // its name is the element's (SetName keeps both); its picture is picture_
    BitmapPicture picture_;
    qreal drawnRatio_ = 0;          // the screen's pixel ratio it was last drawn at
    QPointer<PictureTake> take_;    // the file being taken in, a child
};

} // namespace designer
