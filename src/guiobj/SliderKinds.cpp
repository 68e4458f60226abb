/*
 * Sets up the two slider kinds from their descriptor. Both run the common setup first and then put
 * the widget at 50 in a range of 0 to 100; the plain slider also gets three coloured marks and a
 * key step, the image slider its pictures.
 */
#include "guiobj/SliderKinds.h"

#include "guiobj/ImageCache.h"

namespace guiobj {

namespace {
constexpr int kReaderValue = 50;
constexpr int kReaderMin = 0;
constexpr int kReaderMax = 100;
constexpr int kPlainKeyStep = 2;

// A missing picture becomes a null QImage, so callers can pass the result on without testing a
// pointer.
QImage ImageOrNull(const QImage* image) { return image ? *image : QImage(); }

QImage CachedImageOf(const CInit& descriptor, std::string_view key)
{
    const std::string* name = descriptor.FindParam(key);
    return name ? ImageOrNull(GetCachedImage(*name)) : QImage();
}

// The background and knob images of an image slider from its attributes, else the defaults
// the shell loaded.
void ReadSliderImages(const CInit& descriptor, CSliderCtrl& slider)
{
    const QImage knob1 = ImageOrNull(FindCachedImage("Grafik/Slider_button.png"));
    const QImage knob2 = ImageOrNull(FindCachedImage("Grafik/Slider_button2.png"));
    const QImage back1 = ImageOrNull(FindCachedImage("Grafik/Slider_back.png"));
    const QImage back2 = ImageOrNull(FindCachedImage("Grafik/Slider_back2.png"));
    // Imagepath outranks ImageB1 and serves as both backgrounds. If its picture is null, the
    // backgrounds are left as they were.
    if (descriptor.FindParam("Imagepath")) {
        const QImage image = CachedImageOf(descriptor, "Imagepath");
        if (!image.isNull()) {
            slider.SetKnobImages(knob1, knob2);
            slider.SetBackImages(image, image);
        }
    } else if (!descriptor.FindParam("ImageB1")) {
        slider.SetBackImages(back1, back2);
    } else {
        // ImageB1 alone selects this branch; without ImageB2 the second background is a null
        // image.
        slider.SetBackImages(CachedImageOf(descriptor, "ImageB1"), CachedImageOf(descriptor, "ImageB2"));
    }
    // Runs after the background choice, so ImageK1 also replaces the default knobs set in the
    // Imagepath branch.
    if (!descriptor.FindParam("ImageK1"))
        slider.SetKnobImages(knob1, knob2);
    else
        slider.SetKnobImages(CachedImageOf(descriptor, "ImageK1"), CachedImageOf(descriptor, "ImageK2"));
}
} // namespace

template <typename T, typename U>
bool CSliderObj<T, U>::Init(int device, const CInit& descriptor)
{
    // Marks are added below on every Init, so the old ones go first or a second Init would double
    // them.
    this->ClearMarks();
    this->InitCommon(device, descriptor);
    this->AddMark(0, QColor(128, 0, 0));
    this->AddMark(100, QColor(0, 0, 128));
    this->AddMark(50, QColor(0, 128, 0));
    // Value and range follow InitCommon, so they replace whatever it may have set in the widget.
    this->CSlider::SetData(QVariant(kReaderValue));
    this->MinMax(kReaderMin, kReaderMax);
    this->SetStep(kPlainKeyStep, false);
    return true;
}

template <typename T, typename U>
bool CSlider2Obj<T, U>::Init(int device, const CInit& descriptor)
{
    this->InitCommon(device, descriptor);
    ReadSliderImages(descriptor, *this);
    this->CSliderCtrl::SetData(QVariant(kReaderValue));
    this->MinMax(kReaderMin, kReaderMax);
    return true;
}

SV_INSTANTIATE_KIND(CSliderObj)
SV_INSTANTIATE_KIND(CSlider2Obj)

} // namespace guiobj
