#pragma once

// The designer's text label ("TextCtrl"): a text with its colours, size, frame and alignment,
// which also serves as the caption of racks, bitmaps and tiles. GUI thread only.

#include "designer/DCtrl.h"

#include <optional>

namespace designer {

class BeschriftungCtrl : public DCtrl {
public:
    explicit BeschriftungCtrl(QWidget* parent = nullptr);
    BeschriftungCtrl(const rack::ElementState& state, const rack::TextLabelData& data);

    // Turns the label into another element's caption: small, transparent, left aligned, no frame.
    void MakeCaption();
    const rack::TextLabelData& Data() const { return data_; }

    std::string GetTypeText() const override { return std::string(rack::kTextType); }
    std::unique_ptr<DCtrl> Clone() const override;
    std::string GetXML() const override;
    int LoadClassXML(pugi::xml_node child) override;

    int GetAlignH() const { return data_.alignH; }
    void SetAlignH(int align);
    int GetAlignV() const { return data_.alignV; }
    void SetAlignV(int align);

    void SetName(const std::string& name) override;
    std::string GetName() const override { return data_.text; }
    int GetTextSize() const override { return data_.textSize; }
    // Sizes from 6 to 99 only (rack::kTextSizes).
    void SetTextSize(int size) override;
    int GetFrameSize() const override { return data_.frameSize; }
    // Widths from 0 to 10 only (rack::kFrameSizes).
    void SetFrameSize(int size) override;
    rack::WholeRange WholeRangeOf(int id) const override;
    rack::Colour GetTextColor() const override { return data_.textColour; }
    void SetTextColor(rack::Colour colour) override;
    rack::Colour GetBackColor() const override { return data_.backColour; }
    void SetBackColor(rack::Colour colour) override;
    rack::Colour GetFrameColor() const override { return data_.frameColour; }
    void SetFrameColor(rack::Colour colour) override;
    // The text height in pixels at the designer's scale.
    int TextPixelHeight() const;
    // The font the text is drawn in, and the rectangle the drawn text takes in the control.
    QFont TextFont() const;
    QRect TextRect() const;
    // With fit on, the text is drawn no higher and no wider than the control, down to the smallest
    // font (the name of a device in a rack, on the line it was given).
    void SetFitToBox(bool on);
    // The width of the text over the height of the line it takes, with room for the rounding of
    // small fonts: the text fits a line of height h that is this times h wide.
    float NameAspect() const;
    // Where the text is drawn, in metres: a left-aligned label at its size takes only its text's
    // width; a fitted one its whole rectangle.
    rack::MetreRect DrawnArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text's advance and the font's line, in pixels of a font 100 pixels high; measured once
    // per text.
    struct Measure {
        float advance = 0;
        float line = 0;
    };
    const Measure& measured() const;

    rack::TextLabelData data_;
    bool fitToBox_ = false;
    mutable std::optional<Measure> measured_;
};

// Draws a frame of width w inside r (nothing for 0).
void DrawFrame(QPainter& painter, const QRect& r, const QColor& colour, int width);

} // namespace designer
