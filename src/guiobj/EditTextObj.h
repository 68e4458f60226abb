#pragma once

// A one-line text field bound to a text parameter (a char array) of one device. A text from the
// device replaces the field's text without publishing; a text the user changed is published
// when the field loses the keyboard focus, cut to the parameter's length and padded with zeros.
// Texts are raw bytes: each byte is one character of the field (Latin-1), so device texts
// travel back unchanged. GUI thread only.

#include "guiobj/EditObject.h"
#include "guiobj/TextLineEdit.h"

#include <vector>

namespace guiobj {

class CEditTextObj : public EditObject<CEditTextObj, TextLineEdit, char> {
public:
    static constexpr const char* kTypeName = "EDITTEXT";

    CEditTextObj();

    bool Init(int device, const CInit& descriptor) override;

    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    void SetReadOnly(bool readOnly) override;
    char GetValue() const override { return 0; }
    void SetValue(char) override {}
    char GetMax() const override { return 0; }
    void SetMax(char) override {}
    char GetMin() const override { return 0; }
    void SetMin(char) override {}

    // The bytes the field's text publishes: its Latin-1 bytes fitted to count (cut, padded
    // with zeros); count < 0 keeps the text's length.
    static std::vector<char> TextBytes(const QString& text, int count);

private:
    void PublishText();
    // The number of bytes the bound parameter holds, or -1 when the hub does not know it.
    int BoundCount() const;
};

} // namespace guiobj
