/*
 * Turns clicks on three button kinds into published values, and device values into what the
 * buttons keep or show. Init reads the descriptor into the fields that the click handlers OnPush
 * and OnToggle use later; the constructors connect those handlers. A single value goes out through
 * SetValue, which calls ShowRaw before publishing, while lists and device keys go straight to
 * PublishListTo. The conversion helpers give bit tests and device keys one meaning across the
 * element types.
 */
#include "guiobj/ButtonKinds.h"

#include "base/NumberText.h"
#include "guiobj/CommaList.h"
#include "guiobj/ImageCache.h"
#include "guiobj/StrTo.h"
#include "guiobj/StyleAttributes.h"
#include "guiobj/TextKinds.h"

#include <QPixmap>

namespace guiobj {

namespace {

// The group object: a transparent button bound to it publishes its device key to that device.
constexpr uint16_t kGroupObjectId = 62003;

// An absent key leaves out untouched, so callers may ignore the result and rely on the field's
// initial value as the default.
template <typename T>
bool ReadValue(const CInit& descriptor, std::string_view key, RawOf<T>& out)
{
    const std::string* text = descriptor.FindParam(key);
    return text && StrTo<T>(*text, out);
}

// "Fontsize" 1 to 199 replaces the kept height; when present, font takes the kept height.
bool ReadLabelFontSize(const CInit& descriptor, int& keptHeight, QFont& font)
{
    const std::string* text = descriptor.FindParam("Fontsize");
    if (!text)
        return false;
    ReadFontSize(text, keptHeight);
    // Only the font object passed in changes here; on true the caller still has to hand it to the
    // widget.
    font.setPixelSize(keptHeight);
    return true;
}

void ReadInks(const CInit& descriptor, LookInks& inks)
{
    if (const std::string* text = descriptor.FindParam("Color"))
        inks.fill(StrToColor(*text, Qt::black));
}

// Treats an image of 0 by 0 pixels like a missing one, so that Init falls back to the caption
// instead of showing an empty picture.
const QImage* NonEmptyImage(const std::string& name)
{
    const QImage* image = GetCachedImage(name);
    return image && (image->width() || image->height()) ? image : nullptr;
}

// The 32-bit word of an integer value, through int so negative values keep their bits.
uint32_t WordOfDouble(double value)
{
    return static_cast<uint32_t>(TruncateTo<int>(value));
}

} // namespace

// Fixed-point values are divided by their scale first, so bits count in shown units: with a scale
// of 10, raw 57 is 5.7 and gives the word 5.
template <typename T>
uint32_t BitWordOf(RawOf<T> raw)
{
    // The step through signed char extends the sign whether or not plain char is signed: 0x80
    // becomes 0xFFFFFF80.
    if constexpr (std::is_same_v<RawOf<T>, char>)
        return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(raw)));
    else if constexpr (std::is_same_v<T, int>)
        return static_cast<uint32_t>(raw);
    else if constexpr (std::is_same_v<T, float>)
        return WordOfDouble(raw);
    else
        return WordOfDouble(static_cast<float>(raw) / static_cast<float>(ValueTraits<T>::kScale));
}

// Inverse of BitWordOf for whole numbers only. A fraction dropped there does not come back: with a
// scale of 10, raw 57 becomes word 5 and returns as raw 50.
template <typename T>
RawOf<T> RawOfBitWord(uint32_t word)
{
    // Read as signed so that a word with bit 31 set gives back the negative number it came from:
    // 0xFFFFFFFF is -1.
    const auto whole = static_cast<int32_t>(word);
    if constexpr (std::is_same_v<RawOf<T>, char>)
        return static_cast<char>(static_cast<signed char>(word & 0xFF));
    else if constexpr (std::is_same_v<T, int>)
        return whole;
    else if constexpr (std::is_same_v<T, float>)
        return static_cast<float>(whole);
    else
        return TruncateTo<int>(static_cast<double>(static_cast<float>(whole) * ValueTraits<T>::kScale));
}

// The key counts as a whole number in shown units, so fixed-point types multiply it by their
// scale. A char keeps just the low 8 bits: key 300 (0x12C) becomes 44.
template <typename T>
RawOf<T> DeviceKeyAs(int key)
{
    if constexpr (std::is_same_v<RawOf<T>, char>)
        return static_cast<char>(static_cast<signed char>(key & 0xFF));
    else if constexpr (std::is_same_v<T, int>)
        return key;
    else if constexpr (std::is_same_v<T, float>)
        return static_cast<float>(static_cast<uint32_t>(key));
    else
        return TruncateTo<int>(static_cast<double>(static_cast<float>(key) * ValueTraits<T>::kScale));
}

// Push button

template <typename T, typename U>
CButtonObj<T, U>::CButtonObj() : fontHeight(StandardFontHeight())
{
    labelFont = this->font();
    labelFont.setPixelSize(fontHeight);
    this->setFont(labelFont);
    QObject::connect(this, &QPushButton::clicked, this, [this] { OnPush(); });
}

template <typename T, typename U>
void CButtonObj<T, U>::OnPush()
{
    // A configured step takes precedence: the fixed values and the list are then not sent.
    if (this->hasStep) {
        this->Increment();
        return;
    }
    // This does not end the press. The second value goes out first, then the list or pressValue
    // follows, so the later one is what the button keeps.
    if (secondEnabled)
        this->SetValue(secondValue);
    if (valueList.empty()) {
        this->SetValue(pressValue);
        return;
    }
    // PublishListTo bypasses SetValue, so the kept value is set by hand. For an int list 3,5,7 all
    // three are published and 3 is kept.
    this->value = valueList.front();
    this->PublishListTo(0, std::vector<U>(valueList.begin(), valueList.end()));
}

template <typename T, typename U>
void CButtonObj<T, U>::SetZoom(float factor)
{
    if (ApplyZoom(factor, zoom, fontHeight, labelFont))
        this->setFont(labelFont);
}

template <typename T, typename U>
void CButtonObj<T, U>::LoadStyle(const std::string& base, QPoint hot1, QPoint hot2)
{
    // Does not clear looks first, unlike the option button's version: Init has already reset them
    // and read the colour looks, which must survive unless the style replaces them.
    LoadStyleLooks({base, hot1, hot2}, looks);
}

template <typename T, typename U>
bool CButtonObj<T, U>::Init(int device, const CInit& descriptor)
{
    this->InitCommon(device, descriptor);
    if (const std::string* text = descriptor.FindParam("SetValue")) {
        const std::vector<std::string_view> items = SplitCommaList(*text);
        // A single item goes to pressValue and leaves valueList empty, which is how OnPush tells
        // the two cases apart. With two or more items pressValue keeps its default and is not
        // sent.
        if (items.size() <= 1) {
            StrTo<T>(*text, pressValue);
        } else {
            for (std::string_view item : items) {
                // Starts at zero and is pushed whatever StrTo returns, so the list keeps one entry
                // per item and the positions hold.
                Raw raw{};
                StrTo<T>(item, raw);
                valueList.push_back(raw);
            }
        }
    }
    if (ReadValue<T>(descriptor, "SetValue2", secondValue))
        secondEnabled = true;
    // The reset has to come before the colour, style and ink readers below, which write over these
    // defaults.
    looks.fill(StyleLook());
    inks.fill(QColor());
    if (const std::string* name = descriptor.FindParam("Imagepath")) {
        if (const QImage* image = NonEmptyImage(*name)) {
            this->setIcon(QPixmap::fromImage(*image));
            this->setIconSize(image->size());
            this->setText(QString());
        } else {
            this->ShowCaption(descriptor.name);
        }
    }
    ReadColorLooks(descriptor, looks);
    if (const std::string* text = descriptor.FindParam("Stylepath"))
        if (const auto path = ParseStylePath(*text))
            LoadStyle(path->base, path->hot1, path->hot2);
    if (ReadLabelFontSize(descriptor, fontHeight, labelFont))
        this->setFont(labelFont);
    ReadInks(descriptor, inks);
    this->SetStyle(&looks, &inks);
    return true;
}

// Option button

template <typename T, typename U>
CButtonOptionObj<T, U>::CButtonOptionObj() : fontHeight(StandardFontHeight())
{
    QFont font = this->LabelFont();
    font.setPixelSize(fontHeight);
    this->SetLabelFont(font);
    // Uses clicked, not toggled: setChecked in ShowRaw emits toggled but not clicked, so showing a
    // value from the device does not publish it back.
    QObject::connect(this, &QPushButton::clicked, this, [this] { OnToggle(); });
}

template <typename T, typename U>
void CButtonOptionObj<T, U>::ShowRaw(Raw raw)
{
    this->value = raw;
    // Without a bit index, on means exactly onValue, and any other value shows as off. With one,
    // the bit decides: value 12 (binary 1100) is on for bit 3 and off for bit 1. The remainder
    // keeps the shift below 32.
    const bool on = bitIndex < 0 ? raw == onValue : ((BitWordOf<T>(raw) >> (bitIndex % 32)) & 1u) != 0;
    this->setChecked(on);
    this->update();
}

template <typename T, typename U>
void CButtonOptionObj<T, U>::OnToggle()
{
    // Qt flips a checkable button before it emits clicked, so this is already the new state.
    const bool on = this->isChecked();
    if (bitIndex < 0) {
        this->SetValue(on ? onValue : offValue);
        return;
    }
    uint32_t mask = 1u << (bitIndex % 32);
    // A char has bits 0 to 7 only; a bit index of 8 to 31 leaves an empty mask, and the value is
    // published unchanged.
    if constexpr (std::is_same_v<Raw, char>)
        mask &= 0xFFu;
    const uint32_t word = BitWordOf<T>(this->value);
    // The other bits of the word are kept: from 12, switching bit 1 on gives 14 and switching bit
    // 3 off gives 4.
    this->SetValue(RawOfBitWord<T>(on ? word | mask : word & ~mask));
}

template <typename T, typename U>
void CButtonOptionObj<T, U>::SetZoom(float factor)
{
    QFont font = this->LabelFont();
    if (ApplyZoom(factor, zoom, fontHeight, font))
        this->SetLabelFont(font);
}

template <typename T, typename U>
void CButtonOptionObj<T, U>::LoadStyle(const std::string& base, QPoint hot1, QPoint hot2)
{
    // Cleared so that no look of an earlier style remains where the new one supplies none.
    looks.fill(StyleLook());
    LoadStyleLooks({base, hot1, hot2}, looks);
}

template <typename T, typename U>
bool CButtonOptionObj<T, U>::Init(int device, const CInit& descriptor)
{
    this->InitCommon(device, descriptor);
    if (const std::string* text = descriptor.FindParam("bit_elem")) {
        const int index = base::ScanInt(*text);
        // Text that scans to the null integer selects whole-value mode, the same as an absent key.
        bitIndex = base::IsNull(index) ? -1 : index;
    }
    ReadValue<T>(descriptor, "SetValue", onValue);
    ReadValue<T>(descriptor, "SetValue2", offValue);
    if (const std::string* name = descriptor.FindParam("Imagepath")) {
        if (const QImage* image = NonEmptyImage(*name))
            this->SetOffImage(*image);
        else
            this->ShowCaption(descriptor.name);
    }
    if (const std::string* text = descriptor.FindParam("Stylepath"))
        if (const auto path = ParseStylePath(*text))
            LoadStyle(path->base, path->hot1, path->hot2);
    QFont font = this->LabelFont();
    if (ReadLabelFontSize(descriptor, fontHeight, font))
        this->SetLabelFont(font);
    ReadInks(descriptor, inks);
    this->SetStyle(&looks, &inks);
    // Has to follow the reading of bitIndex and onValue, which decide the checked state; it shows
    // the kept value without publishing.
    ShowRaw(this->value);
    return true;
}

// Transparent button

template <typename T, typename U>
CTransparentButtonObj<T, U>::CTransparentButtonObj()
{
    QObject::connect(this, &QPushButton::clicked, this, [this] { OnPush(); });
}

template <typename T, typename U>
void CTransparentButtonObj<T, U>::OnPush()
{
    if (buttonMode) {
        this->SetValue(pressValue);
        return;
    }
    const auto& subscriptions = this->GetSubscriptions();
    if (subscriptions.empty())
        return;
    const model::Subscription first = subscriptions.front();
    // For device 7, a first subscription to the group object publishes 7 with target 7; with
    // another id the same 7 goes out with target 0.
    const int target = first.id == kGroupObjectId ? first.device : 0;
    this->PublishListTo(0, {static_cast<U>(DeviceKeyAs<T>(first.device))}, target);
}

template <typename T, typename U>
bool CTransparentButtonObj<T, U>::Init(int device, const CInit& descriptor)
{
    this->InitCommon(device, descriptor);
    // Presence alone counts, not the text: IsButton with the value 0 also selects the fixed value.
    buttonMode = descriptor.FindParam("IsButton") != nullptr;
    ReadValue<T>(descriptor, "SetValue", pressValue);
    return true;
}

// The helper templates are defined in this source file, so callers elsewhere link only for the
// types instantiated here.
#define SV_BUTTON_HELPERS(T)                                                                                   \
    template uint32_t BitWordOf<T>(RawOf<T>);                                                                  \
    template RawOf<T> RawOfBitWord<T>(uint32_t);                                                               \
    template RawOf<T> DeviceKeyAs<T>(int);
SV_BUTTON_HELPERS(char)
SV_BUTTON_HELPERS(int)
SV_BUTTON_HELPERS(float)
SV_BUTTON_HELPERS(spec_dataobj::gain)
SV_BUTTON_HELPERS(spec_dataobj::quali)
SV_BUTTON_HELPERS(spec_dataobj::temp)
SV_BUTTON_HELPERS(spec_dataobj::voltage)

SV_INSTANTIATE_KIND(CButtonObj)
SV_INSTANTIATE_KIND(CButtonOptionObj)
SV_INSTANTIATE_KIND(CTransparentButtonObj)

} // namespace guiobj
