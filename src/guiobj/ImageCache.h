#pragma once

// The process-wide cache of images named by GUI description files and the main window. Names
// are file names inside the image folder (the program folder; see ResolveImagePath); an image
// once loaded keeps its place for the rest of the run, and so does a name that gave no image,
// so a missing file is looked for once. GUI thread.

#include <QColor>
#include <QImage>

#include <string>
#include <string_view>

namespace guiobj {

// The folder image names are resolved in; set once at start.
void SetImageFolder(std::string folder);

// The cached image of name, loading it on first use; null when it cannot be loaded.
const QImage* GetCachedImage(std::string_view name);
// The cached image of name without loading; null when it is not loaded.
const QImage* FindCachedImage(std::string_view name);

// The colour of a colour text (ParseColorText), else fallback.
QColor StrToColor(std::string_view text, const QColor& fallback);

} // namespace guiobj
