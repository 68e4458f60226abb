#pragma once

// The text display kinds: a label, a static text with its own colour, font and alignment, and
// a text area painting its text itself. They show every value of their parameter as one text
// and take no input; a value set through the value interface is shown and published.
// GUI thread only.

#include "guiobj/KindBase.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include <string>

namespace guiobj {

// All values of a parameter as one text, without separators.
template <typename T>
std::string ParameterText(const model::ObjectT<DispatchOf<T>>& parameter)
{
    std::string text;
    for (const auto& value : parameter.data)
        text += KindValueText<T>(static_cast<RawOf<T>>(value));
    return text;
}

// Text up to its first zero character, as a widget text.
QString TextBeforeZero(const std::string& text);
// Whether the object shows one of the pages' caption objects, whose texts are English words of
// the description that the page shows in the user's language.
bool ShowsCaptionObject(const CBase& object);
// The caption a caption object's text gives: its words up to the first zero character.
std::string CaptionOf(const std::string& text);
// The font height of a "Fontsize" text: 1 to 199 replaces the kept height.
void ReadFontSize(const std::string* text, int& keptHeight);
// Switches on the styles of a "Fontmode" list ("Bold", "Italic", "Underline"); true when it
// holds "Transparent".
bool ReadFontMode(const std::string* text, QFont& textFont);
// The family a "Fontname" names ("STDFONT": the standard family).
QString FontFamilyOf(const std::string& name);
// Height of the standard font at screen scale 1, in pixels: the height page texts start from.
int StandardFontHeight();
// Applies zoom to a font of base height; false when the factor is the kept one.
bool ApplyZoom(float factor, float& keptZoom, int baseHeight, QFont& textFont);

// The operations the label and static kinds share: a plain text label showing the values.
template <typename K, typename T>
class LabelTextKind : public RangelessKind<K, QLabel, T> {
public:
    using Raw = RawOf<T>;

    LabelTextKind() { this->setTextFormat(Qt::PlainText); }

    int SetLabel(const char* text) override
    {
        this->setText(TextBeforeZero(text ? text : ""));
        return 0;
    }
    void SetValue(Raw raw) override { this->ShowAndPublish(raw); }
    void ShowRaw(Raw raw) { this->setText(TextBeforeZero(KindValueText<T>(raw))); }
    int ShowParameter(const model::ObjectT<DispatchOf<T>>& parameter)
    {
        if (ShowsCaptionObject(*this))
            this->ShowCaption(CaptionOf(ParameterText<T>(parameter)));
        else
            this->setText(TextBeforeZero(ParameterText<T>(parameter)));
        return 0;
    }

protected:
    bool ShowsText(const std::string& shown) const override { return this->text() == TextBeforeZero(shown); }
};

template <typename T, typename U>
class CLabelObj : public LabelTextKind<CLabelObj<T, U>, T> {
public:
    static constexpr const char* kTypeName = "LABEL";
};

template <typename T, typename U>
class CStaticObj : public LabelTextKind<CStaticObj<T, U>, T> {
public:
    static constexpr const char* kTypeName = "STATIC";

    CStaticObj();
    bool Init(int device, const CInit& descriptor) override;
    void SetZoom(float factor) override;

    const QColor& Ink() const { return ink; }
    const QFont& TextFont() const { return textFont; }

private:
    void applyInk();

    float zoom = 1.0f;
    QColor ink{255, 255, 255};
    QFont textFont;
    int baseHeight;
};

template <typename T, typename U>
class CTextObj : public RangelessKind<CTextObj<T, U>, QWidget, T> {
public:
    static constexpr const char* kTypeName = "TEXT";
    using Raw = RawOf<T>;

    CTextObj();
    bool Init(int device, const CInit& descriptor) override;
    void SetZoom(float factor) override;
    void FitTextsToBox() override;
    const char* GetLabel() const override { return text.c_str(); }
    int SetLabel(const char* newText) override
    {
        store(newText ? newText : "");
        return 0;
    }
    void SetValue(Raw raw) override { this->ShowAndPublish(raw); }
    void ShowRaw(Raw raw) { store(KindValueText<T>(raw)); }
    int ShowParameter(const model::ObjectT<U>& parameter)
    {
        if (ShowsCaptionObject(*this))
            this->ShowCaption(CaptionOf(ParameterText<T>(parameter)));
        else
            store(ParameterText<T>(parameter));
        return 0;
    }

    const std::string& Text() const { return text; }
    const QColor& Ink() const { return ink; }
    const QFont& TextFont() const { return textFont; }
    // The font the text is drawn with: the text font, or the one that fits the box.
    QFont ShownFont() const;
    bool IsTransparent() const { return transparent; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool ShowsText(const std::string& shown) const override { return text == shown; }

private:
    void store(std::string newText);

    std::string text;
    QColor ink{255, 255, 255};
    QFont textFont;
    int baseHeight;
    float zoom = 1.0f;
    bool transparent = false;
    bool fitToBox = false;
};

SV_EXTERN_KIND(CLabelObj)
SV_EXTERN_KIND(CStaticObj)
SV_EXTERN_KIND(CTextObj)

} // namespace guiobj
