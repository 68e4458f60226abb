#pragma once

// The designer's picture ("BitmapCtrl"): an image drawn over the whole element (one pixel of the
// image is one millimetre when it is placed), its name in a caption above it and the file it came
// from. Pictures are decoded with bounds on their size. GUI thread only.

#include "designer/CaptionedCtrl.h"

#include <QImage>

namespace designer {

// Decodes an encoded picture (any format the image readers know) within the designer's bounds;
// a null image when it cannot.
QImage DecodePicture(const QByteArray& bytes);
// The same for a file.
QImage DecodePictureFile(const QString& path);

class BildCtrl : public CaptionedCtrl {
public:
    // Without an image: resizable, shows "no image".
    explicit BildCtrl(QWidget* parent = nullptr);
    // With an image: its size in millimetres, not resizable. An image whose stored form would be
    // larger than a document's picture may be (rack::kMaxImageBytes) is not taken: Image() is null.
    explicit BildCtrl(const QImage& image, QWidget* parent = nullptr);
    // From the designer document; the picture is decoded from data's bytes. IsDamaged tells
    // whether bytes were given that did not decode (they are kept and written back).
    BildCtrl(const rack::ElementState& state, const rack::BitmapData& data);

    const QImage& Image() const { return image_; }
    // What the user is told when a picture is too large for the document.
    static QString PictureTooLargeText();
    bool IsDamaged() const { return damaged_; }

    std::string GetTypeText() const override { return std::string(rack::kBitmapType); }
    std::unique_ptr<DCtrl> Clone() const override;
    std::string GetXML() const override;
    int LoadClassXML(pugi::xml_node child) override;
    // Reads the picture from the file; a file that does not decode changes nothing, nor does a
    // picture too large for the document (the user is told).
    void SetFilename(const std::string& path) override;
    std::string GetFilename() const override { return data_.fileName; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // False, leaving the bitmap as it was, for a picture too large for the document.
    bool setImage(const QImage& image);
    void registerProperties();

    rack::BitmapData data_; // its name is the element's
    QImage image_;
    bool damaged_ = false;
};

} // namespace designer
