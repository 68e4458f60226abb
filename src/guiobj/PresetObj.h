#pragma once

// The preset selector of a device page: a drop list of the device's preset slots 1 to 99, each
// shown as "number|name|family|amplifier type". It follows the device's preset-used flags
// (5, 15), the preset to show (5, 11), two change indicators (5, 12) and (5, 13), whose changes
// lead 200 ms after the last one to a fresh request of the flags and the shown preset, and the
// three texts of every slot (9, n+9), (9, n+399), (9, n+499). Picking a slot, or a click on the
// shown one, writes its number into the bound parameter. GUI thread only.

#include "guiobj/DropListObj.h"
#include "guiobj/OneShotTimer.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace guiobj {

class CPresetObj : public CDropListObj, public GuiDispatch<char> {
public:
    static constexpr const char* kTypeName = "PRESET";
    static constexpr int kSlots = 99;
    static constexpr int kRequestDelayMs = 200;

    CPresetObj();
    ~CPresetObj() override;

    bool Init(int device, const CInit& descriptor) override;
    // The drop list's refresh, then a request of the used flags and the shown preset.
    bool Refresh() override;
    std::unique_ptr<CBase> Clone() const override { return CloneAs(*this); }
    std::string GetTypeName() const override { return kTypeName; }

    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    // The texts of slot n (1..99) as the list shows them.
    std::string EntryText(int slot) const;
    const std::vector<char>& GetUsedFlags() const { return usedFlags; }
    // Replaces the request timer (tests drive their own clock).
    void SetRequestTimer(std::unique_ptr<OneShotTimer> timer) { requestTimer = std::move(timer); }

private:
    enum class Names { Preset, Family, AmpType };
    struct Slot {
        Names list;
        int number;
    };

    int onInt(const model::ObjectT<int>& parameter, int device, int flags);
    int onChars(const model::ObjectT<char>& parameter);
    void onUsedFlags(const std::vector<char>& flags);
    // Takes a slot's text, or asks the device for it when none is given; false for a key
    // outside the slot ranges or beyond the used flags.
    bool updateSlot(int sid, const std::vector<char>* text);
    static std::optional<Slot> slotOf(int sid);
    std::string& nameOf(Slot slot);
    void rebuild();
    // Whether the list holds exactly the entries of slots 1..last.
    bool hasSlotEntries(int last) const;
    void onPush();
    void requestState();
    void request(uint16_t id, uint16_t sid);
    void fillPlaceholders(int device);

    std::array<std::array<std::string, kSlots>, 3> names;
    std::vector<char> usedFlags;
    std::unique_ptr<OneShotTimer> requestTimer;
};

} // namespace guiobj
