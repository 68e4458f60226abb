#pragma once

// The main window's receiver of integer values: the device chosen in the meter bridge (object
// (60000, 0) of device key 0 with the device's key, or of the chosen device itself, which its
// monitor page publishes) and the FIR commands of a device page (object (61030, s)), which load
// a filter file or reset a filter to bypass. Also the lookups of a device's object that
// dialogs use. Threading: the hub calls OnDispatch on the publishing thread; the actions are
// the owner's and must be safe there.

#include "model/CDispatchObject.h"
#include "model/CDispatchObject0.h"

#include <functional>
#include <string>

namespace model {
class CDispatchBase;
}

namespace shell {

struct MainValueActions {
    // The device chosen in the meter bridge becomes the selected device.
    std::function<void(int devid)> selectFromMeterBridge;
    // "Load FIR-Filter" of filter 0 to 7 of the first (true) or second bank.
    std::function<void(int devid, bool firstBank, int filter)> loadFirFilter;
};

class MainValueReceiver final : public model::CDispatchObject0,
                                public model::CDispatchObject<int>,
                                public model::CDispatchObject<char>,
                                public model::CDispatchObject<float> {
public:
    MainValueReceiver(model::CDispatchBase& hub, MainValueActions actions);
    ~MainValueReceiver() override;

    void OnDispatch(int device, model::ObjectO* object, int flags) override;
    // Publishes a unit impulse to the filter's coefficients and "bypass" to its name.
    void ResetFirToBypass(int devid, bool firstBank, int filter);

private:
    model::CDispatchBase& hub_;
    MainValueActions actions_;
};

// The characters of a device's character object up to the first zero byte: 0; -1 when the hub
// has no such device, -2 when the object is missing or holds no characters.
int FindObjectIndex(const model::CDispatchBase& hub, int devid, int id, int sid, std::string& text);

} // namespace shell
