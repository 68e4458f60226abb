/*
 * Receives the integer objects published through the hub and turns the command objects among them
 * into calls of the owner's actions or into new values for a device. The constructor attaches the
 * receiver to the hub and subscribes it; OnDispatch then sorts each object by device, id and sid.
 * A filter reset goes the other way and publishes coefficients and a name.
 */
#include "shell/MainValueReceiver.h"

#include "model/CDispatchBase.h"
#include "model/ObjectT.h"

#include <algorithm>

namespace shell {

namespace {
constexpr int kFirstProgramCommand = 60000;
constexpr model::Obj kMeterBridgeChoice{60000, 0};
constexpr int kFirCommands = 61030;
constexpr int kFilters = 8;
constexpr int kNameBytes = 16;
constexpr int kNameNotice = 0x2000000;
} // namespace

MainValueReceiver::MainValueReceiver(model::CDispatchBase& hub, MainValueActions actions)
    : model::CDispatchObject<int>(this)
    , model::CDispatchObject<char>(this)
    , model::CDispatchObject<float>(this)
    , hub_(hub)
    , actions_(std::move(actions))
{
    SetDispatcher(&hub);
    // Through the global set: every device that has subscribers of its own (a device's handler,
    // the meter bridge's device 0) passes its values on to it.
    Subscribe(-1, model::kAllObjects.id, model::kAllObjects.sid);
}

// The hub is held by reference and must outlive this object.
MainValueReceiver::~MainValueReceiver() { SetDispatcher(nullptr); }

void MainValueReceiver::OnDispatch(int device, model::ObjectO* object, int)
{
    // The cast gives null for float and character objects, so what ResetFirToBypass publishes is
    // never taken for a command.
    const auto* ints = dynamic_cast<const model::ObjectT<int>*>(object);
    if (!ints || ints->id < kFirstProgramCommand)
        return;
    // From device 0 the value names the chosen device; from any other, the sender is the choice.
    // Value 5 from device 0 selects 5, but from device 7 it selects 7.
    if (device == 0) {
        if (object->Address() == kMeterBridgeChoice && !ints->data.empty() && actions_.selectFromMeterBridge)
            actions_.selectFromMeterBridge(ints->data.front());
        return;
    }
    if (object->Address() == kMeterBridgeChoice) {
        if (!ints->data.empty() && actions_.selectFromMeterBridge)
            actions_.selectFromMeterBridge(device);
        return;
    }
    if (ints->id != kFirCommands)
        return;
    const int sid = ints->sid;
    // First bank: sids 10 to 17 load, 30 to 37 reset. Second bank: 110 to 117 and 130 to 137. The
    // ranges do not overlap, so one command runs at most one action. Sid 133 gives 133 - 110 - 20
    // = 3, a reset of filter 3 in the second bank.
    for (const bool firstBank : {true, false}) {
        const int base = firstBank ? 10 : 110;
        if (sid >= base && sid < base + kFilters) {
            if (actions_.loadFirFilter)
                actions_.loadFirFilter(device, firstBank, sid - base);
        } else if (sid >= base + 20 && sid < base + 20 + kFilters) {
            ResetFirToBypass(device, firstBank, sid - base - 20);
        }
    }
}

void MainValueReceiver::ResetFirToBypass(int devid, bool firstBank, int filter)
{
    // Expects filter 0 to 7, unchecked here. Filter 3 of the second bank has its coefficients at
    // (73, 100) and its name at (9, 213).
    const model::Obj coefficients(static_cast<uint16_t>((firstBank ? 40 : 70) + filter), 100);
    const model::Obj name(9, static_cast<uint16_t>((firstBank ? 200 : 210) + filter));
    // Used only when the device holds no such coefficients; otherwise the stored length is kept.
    int count = firstBank ? 512 : 1024;
    if (const auto list = hub_.FindObjectList(devid)) {
        std::vector<float> values;
        if (list->ReadValues(coefficients.Key(), values))
            count = static_cast<int>(values.size());
    }
    // An empty stored list gives 0, and impulse[0] would then be out of bounds.
    if (count > 0) {
        std::vector<float> impulse(static_cast<size_t>(count), 0.0f);
        impulse[0] = 1.0f; // a unit impulse passes the signal unchanged
        model::CDispatchObject<float>::NotifyFloats(devid, coefficients, impulse, 0, true);
    }
    // Sent at its full 16 bytes, so zeros follow the six letters and overwrite the rest of a
    // longer old name.
    std::vector<char> text(kNameBytes, '\0');
    const std::string bypass = "bypass";
    std::copy(bypass.begin(), bypass.end(), text.begin());
    model::CDispatchObject<char>::NotifyChars(devid, name, text, kNameNotice, true);
}

// The text is changed only when 0 is returned. id and sid are cut to 16 bits for the lookup.
int FindObjectIndex(const model::CDispatchBase& hub, int devid, int id, int sid, std::string& text)
{
    const auto list = hub.FindObjectList(devid);
    if (!list)
        return -1;
    std::vector<char> chars;
    if (!list->ReadValues(model::Obj(static_cast<uint16_t>(id), static_cast<uint16_t>(sid)).Key(), chars))
        return -2;
    // Without a zero byte, find returns the end and all characters are taken.
    text.assign(chars.begin(), std::find(chars.begin(), chars.end(), '\0'));
    return 0;
}

} // namespace shell
