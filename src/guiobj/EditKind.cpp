/*
 * Implements a numeric edit field whose text passes through a unit converter. Init reads the
 * common attributes, then the unit, then fonts, colours and button images. Leaving the field and
 * stepping both arrive through callbacks set in the constructor. The font is kept in editFont and
 * its unzoomed height in baseHeight, which SetZoom and readLook share.
 */
#include "guiobj/EditKind.h"

#include "base/NumberText.h"
#include "guiobj/ImageCache.h"
#include "guiobj/StyleAttributes.h"
#include "guiobj/TextKinds.h"

namespace guiobj {

namespace {
constexpr int kEnableOff = 0x2;
constexpr int kEnableOn = 0x8;
} // namespace

template <typename T, typename U>
CEditObj<T, U>::CEditObj() : baseHeight(StandardFontHeight())
{
    editFont = this->font();
    editFont.setPixelSize(baseHeight);
    this->setFont(editFont);
    this->SetConvert(converters.Current());
    this->WhenCommit = [this] { OnCommit(); };
    this->WhenSpinUp = [this] { OnSpin(true); };
    this->WhenSpinDown = [this] { OnSpin(false); };
}

template <typename T, typename U>
void CEditObj<T, U>::OnSpin(bool upwards)
{
    if (this->isReadOnly())
        return;
    if (upwards)
        this->Increment();
    else
        this->Decrement();
}

template <typename T, typename U>
int CEditObj<T, U>::OnGuiDispatch(int device, const model::ObjectO& object, int flags)
{
    // Off is tested before on, so flags holding both bits (0xA) leave the field enabled. The base
    // class then handles the value itself with the same flags.
    if (flags & kEnableOff)
        this->setEnabled(false);
    if (flags & kEnableOn)
        this->setEnabled(true);
    return KindBase<CEditObj<T, U>, MyEditDoubleSpin, T>::OnGuiDispatch(device, object, flags);
}

template <typename T, typename U>
void CEditObj<T, U>::SetReadOnly(bool readOnly)
{
    // A read-only field takes no keyboard focus and lets mouse events fall through to the widget
    // beneath it.
    if (readOnly) {
        this->setFocusPolicy(Qt::NoFocus);
        this->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
    this->setReadOnly(readOnly);
    this->SetSpinEnabled(!readOnly);
    this->updateLook();
}

template <typename T, typename U>
void CEditObj<T, U>::SetZoom(float factor)
{
    if (ApplyZoom(factor, zoom, baseHeight, editFont))
        this->setFont(editFont);
}

template <typename T, typename U>
void CEditObj<T, U>::SetUnit(const std::string& unit)
{
    // The value is read while the old converter is still in place and set again after the swap, so
    // that the same number is rendered in the new unit. Without a valid value there is nothing to
    // carry over.
    const QVariant shown = this->GetData();
    this->SetConvert(converters.SetUnit(QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size()))));
    if (shown.isValid())
        this->SetData(shown);
}

template <typename T, typename U>
bool CEditObj<T, U>::Init(int device, const CInit& descriptor)
{
    this->InitCommon(device, descriptor);
    this->ShowSpin(this->hasStep);
    if (const std::string* unit = descriptor.FindParam("Unit"))
        SetUnit(*unit);
    readLook(descriptor);
    return true;
}

template <typename T, typename U>
void CEditObj<T, U>::readLook(const CInit& descriptor)
{
    // Work on a copy of the current look: attributes the descriptor lacks keep their present
    // setting when the whole look is set back.
    MyEditDouble::Look look = this->GetLook();
    ReadEditLook(descriptor, look);
    if (const std::string* name = descriptor.FindParam("Fontname"))
        editFont.setFamily(FontFamilyOf(*name));
    if (const std::string* size = descriptor.FindParam("Fontsize")) {
        // The size goes into baseHeight and not just into the font, because SetZoom scales from
        // it; otherwise the next zoom would return to the old height.
        ReadFontSize(size, baseHeight);
        editFont.setPixelSize(baseHeight);
    }
    ReadFontMode(descriptor.FindParam("Fontmode"), editFont);
    this->setFont(editFont);
    this->SetLook(look);
    readSpinImages(descriptor);
}

template <typename T, typename U>
void CEditObj<T, U>::readSpinImages(const CInit& descriptor)
{
    if (const std::string* text = descriptor.FindParam("SpinStylepath")) {
        // Starts from the looks both buttons have now, so a path that does not parse hands the
        // same looks back unchanged.
        SpinLooks spin{this->UpButton().GetLooks(), this->DownButton().GetLooks()};
        if (const auto path = ParseStylePath(*text))
            LoadSpinStyle(path->base, spin, path->hot1, path->hot2);
        this->UpButton().SetLooks(spin.up);
        this->DownButton().SetLooks(spin.down);
    }
}

// The template bodies live in this source file, so the element types in use must be instantiated
// here for other files to link against them.
SV_INSTANTIATE_KIND(CEditObj)

} // namespace guiobj
