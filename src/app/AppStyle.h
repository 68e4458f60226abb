#pragma once

// The program's style at run time: the style file's text, kept, and applied to the running
// program (the skin tinted from the base colour with the file's colour set over it, the style
// colour table, the button look, the logo, the slider images in the image cache).
// GUI thread only.

#include "shell/StyleFile.h"

#include <QImage>
#include <QPalette>

#include <array>
#include <string>

namespace app {

class AppStyle {
public:
    explicit AppStyle(std::string programDir = {}) : programDir_(std::move(programDir)) {}

    // Keeps the text, then LoadStyle.
    void LoadStyleFromText(std::string text);
    // Applies the kept text: the skin tinted from the base colour, the file's colours on top,
    // the rest of the style, the slider images, and every window refreshed.
    void LoadStyle();

    const shell::StyleSettings& Settings() const { return settings_; }
    // The program's colour set as last applied, and the application palette it gave.
    const shell::SkinColors& Colours() const { return settings_.colours; }
    const QPalette& Palette() const { return palette_; }
    // The logo the main window paints centred in its empty area; null when none.
    const QImage& Logo() const { return logo_; }
    // The look of button state 1 to 4: a plain colour, else an image, else invalid/null.
    QColor ButtonColour(int state) const;
    const QImage& ButtonImage(int state) const { return buttonImages_.at(std::size_t(state - 1)); }

private:
    QImage LoadImage(const std::string& name) const;
    void loadImages();

    std::string programDir_;
    std::string text_;
    shell::StyleSettings settings_;
    QPalette palette_;
    QImage logo_;
    std::array<QImage, 4> buttonImages_;
};

} // namespace app
