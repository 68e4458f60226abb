#pragma once

// The drop list of a device page: entries of an integer key and a text, bound to an integer
// parameter of one device, or to a bit field of one element of it, so that several lists can
// each own some bits of one device word. The chosen entry's key is written into the field;
// a device value shows the entry whose key the field holds. Device handlers refill the entries
// through the DropListView face. The preset selector derives from it. GUI thread only.

#include "guiobj/FocusableDropList.h"
#include "guiobj/ValueObject.h"
#include "model/SubscriberViews.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace guiobj {

class CDropListObj : public ValueObject<CDropListObj, FocusableDropList, int>, public model::DropListView {
public:
    static constexpr const char* kTypeName = "DROPLIST";
    static constexpr int kWordBits = 32;
    static constexpr int kNullKey = -2147483647 - 1; // no entry shown

    CDropListObj();

    bool Init(int device, const CInit& descriptor) override;

    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    // Value interface.
    void ClearVals() override { ClearList(); }
    void SetReadOnly(bool readOnly) override;
    bool IsReadOnly() const { return readOnly_; }
    // The shown key, or the integer null when none is shown.
    int GetValue() const override;
    int GetHeldValue() const override;
    // Shows the entry with key value and writes the key into the bound field; a refused write
    // shows what the device holds again.
    void SetValue(int value) override;
    int GetMax() const override { return GetValue(); }
    void SetMax(int) override {}
    int GetMin() const override { return GetValue(); }
    void SetMin(int) override {}
    void AddVal(int key, const char* text) override;
    void RemoveVal(int position) { Remove(position); }
    void ShowWithoutPublish(int key) override { showHeld(key); }

    // Face for the device handlers.
    void ClearEntries() override { ClearList(); }
    void AddEntry(int key, const std::string& text) override { AddVal(key, text.c_str()); }
    void SetValue(int value, bool select) override;

    int GetBitPos() const { return bitPos; }
    int GetBitLen() const { return bitLen; }

protected:
    // The drop list's reader, without the final Refresh.
    void InitDropList(int device, const CInit& descriptor);
    // The values of the first subscription's parameter, or nothing when they cannot be read.
    std::optional<std::vector<int>> ReadBack() const;

private:
    void readBitField(const CInit& descriptor);
    void onAction();
    // Writes the key into the bound field; false when the write was refused.
    bool writeField(int value);
    // After a refused write: the entry the device's value names, else the one held before.
    void showDeviceValue();
    // Shows a key that the device holds (or a handler set), not a pick of the user.
    void showHeld(int key);
    void showField(uint32_t element);
    void appendValuesEntry(const std::vector<int>& values);
    uint32_t fieldMask() const;
    bool isWholeElement() const { return bitPos == 0 && bitLen == kWordBits; }

    int bitPos = 0;
    int bitLen = kWordBits;
    bool readOnly_ = false;
    int heldKey = kNullKey; // the key last shown from the device or written to it
};

} // namespace guiobj
