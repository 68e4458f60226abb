#pragma once

// The button kinds. A push button publishes a fixed value, a fixed list of values or one step
// on every press; an option button shows one element (or one bit of it) as on or off and
// publishes the on or off value (or sets or clears the bit) when toggled; a transparent button
// over a picture publishes a fixed value, or its device's key, on every click and repeat.
// Values from the device only update what the kinds keep. GUI thread only.

#include "guiobj/KindBase.h"
#include "widgets/ButtonWidgets.h"

#include <QFont>

#include <vector>

namespace guiobj {

// A raw value of T with the whole number 1 in shown units (1 for char, int, float; the scale
// for the fixed-point types).
template <typename T>
constexpr RawOf<T> RawOne()
{
    return static_cast<RawOf<T>>(ValueTraits<T>::kScale);
}

// The value operations the three buttons share: value and range kept as fields, shown nowhere.
template <typename K, typename W, typename T>
class ButtonKind : public KindBase<K, W, T> {
public:
    using Raw = RawOf<T>;

    Raw GetValue() const override { return value; }
    void SetValue(Raw raw) override
    {
        static_cast<K*>(this)->ShowRaw(raw);
        this->PublishToDevice(raw);
    }
    Raw GetMax() const override { return maximum; }
    void SetMax(Raw raw) override { maximum = raw; }
    Raw GetMin() const override { return minimum; }
    void SetMin(Raw raw) override { minimum = raw; }
    int SetLabel(const char* text) override
    {
        this->setText(QString::fromUtf8(text ? text : ""));
        return 0;
    }
    void ShowRaw(Raw raw) { value = raw; }

protected:
    bool ShowsText(const std::string& text) const override { return this->text() == QString::fromUtf8(text); }

    Raw value{};
    Raw minimum{};
    Raw maximum = RawOne<T>();
};

template <typename T, typename U>
class CButtonObj : public ButtonKind<CButtonObj<T, U>, FocusableButton, T> {
public:
    static constexpr const char* kTypeName = "BUTTON";
    using Raw = RawOf<T>;

    CButtonObj();
    bool Init(int device, const CInit& descriptor) override;
    void SetZoom(float factor) override;
    void SetReadOnly(bool readOnly) override { this->SetEditable(!readOnly); }
    bool IsEnabled() const override { return !this->IsEditable(); }
    // Fills looks 1 to 4 from base_1.png to base_4.png.
    void LoadStyle(const std::string& base, QPoint hot1, QPoint hot2);

    void OnPush();

    Raw PressValue() const { return pressValue; }
    const std::vector<Raw>& ValueList() const { return valueList; }
    const StyleLooks& Looks() const { return looks; }
    const LookInks& Inks() const { return inks; }

private:
    Raw pressValue = RawOne<T>();
    Raw secondValue{};
    std::vector<Raw> valueList;
    bool secondEnabled = false;
    StyleLooks looks;
    LookInks inks;
    float zoom = 1.0f;
    int fontHeight;
    QFont labelFont;
};

template <typename T, typename U>
class CButtonOptionObj : public ButtonKind<CButtonOptionObj<T, U>, FocusableButtonOption, T> {
public:
    static constexpr const char* kTypeName = "BUTTONOPTION";
    using Raw = RawOf<T>;

    CButtonOptionObj();
    bool Init(int device, const CInit& descriptor) override;
    void SetZoom(float factor) override;
    void LoadStyle(const std::string& base, QPoint hot1, QPoint hot2);

    // Stores raw and shows it as on or off.
    void ShowRaw(Raw raw);
    void OnToggle();

    int BitIndex() const { return bitIndex; }
    Raw OnValue() const { return onValue; }
    Raw OffValue() const { return offValue; }
    const StyleLooks& Looks() const { return looks; }

private:
    int bitIndex = -1;
    Raw onValue = RawOne<T>();
    Raw offValue{};
    StyleLooks looks;
    LookInks inks;
    float zoom = 1.0f;
    int fontHeight;
};

template <typename T, typename U>
class CTransparentButtonObj : public ButtonKind<CTransparentButtonObj<T, U>, ProtectorGlass, T> {
public:
    static constexpr const char* kTypeName = "TRANSBUTTON";
    using Raw = RawOf<T>;

    CTransparentButtonObj();
    bool Init(int device, const CInit& descriptor) override;

    void OnPush();

    bool IsButtonMode() const { return buttonMode; }
    Raw PressValue() const { return pressValue; }

private:
    Raw pressValue = RawOne<T>();
    bool buttonMode = true;
};

// The option button's bit test and change over T: the element as a 32-bit integer (the
// fixed-point types in shown units, truncated), and back.
template <typename T>
uint32_t BitWordOf(RawOf<T> raw);
template <typename T>
RawOf<T> RawOfBitWord(uint32_t word);
// A device key as the value a transparent button publishes.
template <typename T>
RawOf<T> DeviceKeyAs(int key);

SV_EXTERN_KIND(CButtonObj)
SV_EXTERN_KIND(CButtonOptionObj)
SV_EXTERN_KIND(CTransparentButtonObj)

} // namespace guiobj
