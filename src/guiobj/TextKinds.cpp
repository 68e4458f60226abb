/*
 * Gives the static and text kinds their font, colour and zoom, and paints the text area. Both hold
 * a QFont and an unzoomed base height: Init takes the height from the description, and SetZoom
 * works out the pixel size from that height each time, so rounding does not add up over several
 * zooms. A "Fontsize" key puts the font back to the unzoomed height, so a zoom belongs after Init.
 * The static kind must hand each changed font to its label, while the text area only asks for a
 * repaint and reads its font in paintEvent.
 */
#include "guiobj/TextKinds.h"

#include "base/NumberText.h"
#include "guiobj/CommaList.h"
#include "guiobj/GuiObjConstants.h"
#include "guiobj/ImageCache.h"
#include "widgets/FitText.h"
#include "widgets/LayoutSize.h"

#include <QApplication>
#include <QFontInfo>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <string_view>

namespace guiobj {

namespace {
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 199;
const QColor kTextBackground(0, 0, 96);

} // namespace

QString TextBeforeZero(const std::string& text)
{
    // The string may hold zeros in its middle; strlen stops at the first, so "Amp" followed by 13
    // zeros gives three characters.
    return QString::fromUtf8(text.c_str(), static_cast<qsizetype>(std::strlen(text.c_str())));
}

bool ShowsCaptionObject(const CBase& object) { return object.init.id == kCaptionObjectId; }

std::string CaptionOf(const std::string& text) { return text.substr(0, text.find('\0')); }

void ReadFontSize(const std::string* text, int& keptHeight)
{
    if (!text)
        return;
    const int size = base::ScanInt(*text);
    if (size >= kMinFontSize && size <= kMaxFontSize)
        keptHeight = size;
}

// Styles are only switched on: a name missing from the list leaves the font as it was, and names
// must match exactly, case included.
bool ReadFontMode(const std::string* text, QFont& textFont)
{
    bool transparent = false;
    if (!text)
        return transparent;
    for (std::string_view part : SplitCommaList(*text)) {
        if (part == "Bold")
            textFont.setBold(true);
        else if (part == "Italic")
            textFont.setItalic(true);
        else if (part == "Underline")
            textFont.setUnderline(true);
        else if (part == "Transparent")
            transparent = true;
    }
    return transparent;
}

QString FontFamilyOf(const std::string& name)
{
    if (name == "STDFONT")
        return QApplication::font().family();
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// A page's own zoom scales its texts by the screen scale, so they start from the standard font as
// it is at scale 1. The screen scale sets the standard font in pixels, at its factor times the
// layout height: such a font counts at the layout height. Without a chosen scale it counts whole.
int StandardFontHeight()
{
    const QFont standard = QApplication::font();
    // A font set in points reports a pixel size of -1, so QFontInfo supplies the height actually
    // used.
    if (standard.pixelSize() <= 0)
        return QFontInfo(standard).pixelSize();
    // A standard font of 18 pixels at a layout zoom of 1.5 counts as 12.
    return static_cast<int>(std::lround(standard.pixelSize() / widgets::LayoutZoom(standard)));
}

bool ApplyZoom(float factor, float& keptZoom, int baseHeight, QFont& textFont)
{
    // The kept zoom starts at 1, so a first factor of 1 changes nothing.
    if (factor == keptZoom)
        return false;
    keptZoom = factor;
    // The fraction is cut off, so 13 times 1.5 gives 19. setPixelSize takes no size below 1, hence
    // the lower limit for tiny factors.
    const int height = static_cast<int>(std::trunc(static_cast<float>(baseHeight) * factor));
    textFont.setPixelSize(std::max(1, height));
    return true;
}

template <typename T, typename U>
CStaticObj<T, U>::CStaticObj() : baseHeight(StandardFontHeight())
{
    textFont.setPixelSize(baseHeight);
    this->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    this->setFocusPolicy(Qt::NoFocus);
    applyInk();
}

// All three colour groups get the ink, so a disabled label is not greyed.
template <typename T, typename U>
void CStaticObj<T, U>::applyInk()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, ink);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, ink);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, ink);
    this->setPalette(palette);
}

template <typename T, typename U>
bool CStaticObj<T, U>::Init(int device, const CInit& descriptor)
{
    this->InitCommon(device, descriptor);
    this->setAutoFillBackground(false);
    if (const std::string* text = descriptor.FindParam("Color")) {
        ink = StrToColor(*text, ink);
        applyInk();
    }
    if (const std::string* text = descriptor.FindParam("Fontname"))
        textFont.setFamily(FontFamilyOf(*text));
    if (const std::string* text = descriptor.FindParam("Fontsize")) {
        ReadFontSize(text, baseHeight);
        textFont.setPixelSize(baseHeight);
    }
    ReadFontMode(descriptor.FindParam("Fontmode"), textFont);
    if (const std::string* text = descriptor.FindParam("Align")) {
        if (*text == "ALIGN_LEFT")
            this->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        else if (*text == "ALIGN_RIGHT")
            this->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else if (*text == "ALIGN_CENTER")
            this->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    // The label keeps its own copy of the font, so this comes after every key that changes
    // textFont.
    this->setFont(textFont);
    return true;
}

template <typename T, typename U>
void CStaticObj<T, U>::SetZoom(float factor)
{
    if (ApplyZoom(factor, zoom, baseHeight, textFont))
        this->setFont(textFont);
}

template <typename T, typename U>
CTextObj<T, U>::CTextObj() : baseHeight(StandardFontHeight())
{
    textFont.setPixelSize(baseHeight);
}

template <typename T, typename U>
bool CTextObj<T, U>::Init(int device, const CInit& descriptor)
{
    this->InitCommon(device, descriptor);
    if (const std::string* value = descriptor.FindParam("Color"))
        ink = StrToColor(*value, ink);
    if (const std::string* value = descriptor.FindParam("Fontname"))
        textFont.setFamily(FontFamilyOf(*value));
    if (const std::string* value = descriptor.FindParam("Fontsize")) {
        ReadFontSize(value, baseHeight);
        textFont.setPixelSize(baseHeight);
    }
    if (ReadFontMode(descriptor.FindParam("Fontmode"), textFont))
        transparent = true;
    this->update();
    return true;
}

template <typename T, typename U>
void CTextObj<T, U>::SetZoom(float factor)
{
    if (ApplyZoom(factor, zoom, baseHeight, textFont))
        this->update();
}

template <typename T, typename U>
void CTextObj<T, U>::FitTextsToBox()
{
    fitToBox = true;
    this->update();
}

template <typename T, typename U>
QFont CTextObj<T, U>::ShownFont() const
{
    // Worked out at each call from the current text and size, so a fitted font follows both
    // without being stored; textFont keeps the zoomed size.
    return fitToBox ? widgets::FittingFont(textFont, {TextBeforeZero(text)}, this->size()) : textFont;
}

template <typename T, typename U>
void CTextObj<T, U>::store(std::string newText)
{
    // Zeros stay in the stored text, because ShowsText compares whole texts; they are cut only for
    // fitting and drawing.
    text = std::move(newText);
    this->update();
}

template <typename T, typename U>
void CTextObj<T, U>::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!transparent)
        painter.fillRect(this->rect(), kTextBackground);
    painter.setFont(ShownFont());
    painter.setPen(ink);
    // A device name fills its 16 bytes with zeros: the text ends at the first one, as the label's does.
    painter.drawText(this->rect(), Qt::AlignLeft | Qt::AlignTop, TextBeforeZero(text));
}

// The member templates above are defined only in this source, so their instantiations have to
// stand here, after the definitions.
SV_INSTANTIATE_KIND(CLabelObj)
SV_INSTANTIATE_KIND(CStaticObj)
SV_INSTANTIATE_KIND(CTextObj)

} // namespace guiobj
