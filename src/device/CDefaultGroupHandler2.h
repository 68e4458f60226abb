#pragma once

// The one concrete group handler: forwards group values to its members and keeps the group
// page's bands in step with the band count. Threading as CGroupHandler2.

#include "device/CGroupHandler2.h"

namespace device {

class CDefaultGroupHandler2 : public CGroupHandler2 {
public:
    CDefaultGroupHandler2(const GroupInfo& info, model::CDispatchBase* hub, GroupHandlerServices* mainWindow);
    ~CDefaultGroupHandler2() override;

    void SetName(const std::string& name) override;
    void PushValuesToDevice(int devid) override;
    void UpdateGroup(int devid) override;

    void OnDispatch(int device, model::ObjectO* object, int flags) override;

private:
    void OnIntObject(const model::ObjectO& object);
    // The stored value of band object sid, with a frequency or Q of 0 read as 1000.
    int BandValue(int sid) const;
};

} // namespace device
