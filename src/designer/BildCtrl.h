#pragma once

// The designer's picture ("BitmapCtrl"): an image drawn over the whole element (one pixel of the
// image is one millimetre when it is placed), its name in a caption above it and the file it came
// from. Pictures are decoded with bounds on their size. GUI thread only.

#include "designer/CaptionedCtrl.h"
#include "designer/PictureIntake.h"

#include <QImage>
#include <QPointer>

#include <cstdint>

namespace designer {

class PictureTake;

class BildCtrl : public CaptionedCtrl {
public:
    // Without an image: resizable, shows "no image".
    explicit BildCtrl(QWidget* parent = nullptr);
    // With an image: its size in millimetres, not resizable. An image whose kept form would be
    // larger than a document's picture may be (rack::kMaxImageBytes) is not taken: Image() is null.
    explicit BildCtrl(const QImage& image, QWidget* parent = nullptr);
    // With a picture taken in (its image and kept form), as the image above.
    explicit BildCtrl(const PictureIntake& picture, QWidget* parent = nullptr);
    // From the designer document; the picture is decoded from data's bytes. IsDamaged tells
    // whether bytes were given that did not decode (they are kept and written back).
    BildCtrl(const rack::ElementState& state, const rack::BitmapData& data);

    const QImage& Image() const { return image_; }
    // The bytes its picture takes in the document (before they are written as digits).
    std::uint64_t KeptBytes() const { return data_.imageBytes.size(); }
    bool IsDamaged() const { return damaged_; }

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

private:
    void setPicture(const QImage& image, const QByteArray& kept);
    void takeFile(const std::string& path, PictureIntake picture);
    void registerProperties();

    rack::BitmapData data_; // its name is the element's (SetName keeps both)
    QImage image_;
    bool damaged_ = false;
    QPointer<PictureTake> take_; // the file being taken in, a child
};

} // namespace designer
