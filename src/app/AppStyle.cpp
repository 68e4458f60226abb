#include "app/AppStyle.h"

#include "app/SkinPalette.h"
#include "guiobj/ImageCache.h"
#include "widgets/OutsideFiles.h"

#include <QApplication>

namespace app {

namespace {

constexpr shell::Rgb kBaseColour{141, 170, 200};
constexpr int kBaseLevel = 180;
constexpr shell::Rgb kWhite{255, 255, 255};
constexpr shell::Rgb kBlack{0, 0, 0};
const char* const kSliderImages[] = {"Grafik/Slider_button.png", "Grafik/Slider_button2.png", "Grafik/Slider_back.png",
                                     "Grafik/Slider_back2.png"};

} // namespace

// Relative names are taken in the program folder, not in whatever folder the process runs in.
QImage AppStyle::LoadImage(const std::string& name) const
{
    if (name.empty())
        return {};
    const bool relative = name.front() != '/' && name.find(':') == std::string::npos;
    return widgets::ReadImageFile(QString::fromStdString(relative && !programDir_.empty() ? programDir_ + "/" + name : name));
}

void AppStyle::LoadStyleFromText(std::string text)
{
    text_ = std::move(text);
    LoadStyle();
}

void AppStyle::LoadStyle()
{
    // Every application starts from the base colour, so a colour the text is silent on never
    // keeps what an earlier text gave it.
    settings_.colours = StandardSkinColors();
    app::ApplySkinTint(settings_.colours, kBaseColour, kBaseLevel, kWhite, kBlack);
    ResetSkinStyles();
    shell::ReadStyle(text_, settings_);
    ApplySkinColors(settings_.colours);
    palette_ = qApp ? QApplication::palette() : SkinPalette(settings_.colours, QPalette());
    loadImages();
    for (int pass = 0; pass < 2; ++pass) {
        ResetSkinStyles();
        RefreshAllTopWindows();
    }
}

void AppStyle::loadImages()
{
    for (std::size_t i = 0; i < buttonImages_.size(); ++i)
        if (QImage image = LoadImage(settings_.button.images[i]); !image.isNull())
            buttonImages_[i] = image;
    // A logo that does not load paints nothing.
    if (!settings_.logoImage.empty())
        logo_ = LoadImage(settings_.logoImage);
    for (const char* name : kSliderImages)
        guiobj::GetCachedImage(name);
}

QColor AppStyle::ButtonColour(int state) const
{
    const auto& colour = settings_.button.colours.at(std::size_t(state - 1));
    return colour ? QColor::fromRgb(QRgb(*colour)) : QColor();
}

} // namespace app
