#include "app/AppStyle.h"

#include "guiobj/ImageCache.h"

#include <QApplication>
#include <QWidget>

namespace app {

namespace {

const QColor kBaseColour(141, 170, 200);
const char* const kSliderImages[] = {"Grafik/Slider_button.png", "Grafik/Slider_button2.png", "Grafik/Slider_back.png",
                                     "Grafik/Slider_back2.png"};

QColor ToColour(const shell::Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

// The palette roles a colour of the set stands for; the rest have no palette role and are kept
// in the settings for the program's own controls.
void SetRole(QPalette& palette, const std::string& name, const QColor& colour)
{
    const auto all = [&](QPalette::ColorRole role) { palette.setColor(role, colour); };
    if (name == "face") {
        all(QPalette::Window);
        all(QPalette::Button);
    } else if (name == "shadow") {
        all(QPalette::Dark);
    } else if (name == "ltface") {
        all(QPalette::Midlight);
    } else if (name == "dkshadow") {
        all(QPalette::Shadow);
    } else if (name == "highlight") {
        all(QPalette::Highlight);
    } else if (name == "disabled") {
        palette.setColor(QPalette::Disabled, QPalette::WindowText, colour);
        palette.setColor(QPalette::Disabled, QPalette::Text, colour);
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, colour);
    } else if (name == "paper") {
        all(QPalette::Base);
    } else if (name == "text") {
        all(QPalette::WindowText);
        all(QPalette::Text);
        all(QPalette::ButtonText);
    } else if (name == "highlighttext") {
        all(QPalette::HighlightedText);
    } else if (name == "light") {
        all(QPalette::Light);
    } else if (name == "info") {
        all(QPalette::ToolTipBase);
    } else if (name == "infotext") {
        all(QPalette::ToolTipText);
    }
}

} // namespace

// Relative names are taken in the program folder, not in whatever folder the process runs in.
QImage AppStyle::LoadImage(const std::string& name) const
{
    QImage image;
    if (name.empty())
        return image;
    const bool relative = name.front() != '/' && name.find(':') == std::string::npos;
    image.load(QString::fromStdString(relative && !programDir_.empty() ? programDir_ + "/" + name : name));
    return image;
}

QPalette StylePalette(const std::map<std::string, shell::Rgb>& colours)
{
    QPalette palette(kBaseColour);
    for (const auto& [name, rgb] : colours)
        SetRole(palette, name, ToColour(rgb));
    return palette;
}

void AppStyle::LoadStyleFromText(std::string text)
{
    text_ = std::move(text);
    LoadStyle();
}

void AppStyle::LoadStyle()
{
    shell::ReadStyle(text_, settings_);
    palette_ = StylePalette(settings_.frameworkColours);
    for (std::size_t i = 0; i < buttonImages_.size(); ++i)
        if (QImage image = LoadImage(settings_.button.images[i]); !image.isNull())
            buttonImages_[i] = image;
    // A logo that does not load paints nothing.
    if (!settings_.logoImage.empty())
        logo_ = LoadImage(settings_.logoImage);
    for (const char* name : kSliderImages)
        guiobj::GetCachedImage(name);
    if (qApp) {
        QApplication::setPalette(palette_);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            window->updateGeometry();
            window->update();
        }
    }
}

QColor AppStyle::ButtonColour(int state) const
{
    const auto& colour = settings_.button.colours.at(std::size_t(state - 1));
    return colour ? QColor::fromRgb(QRgb(*colour)) : QColor();
}

} // namespace app
