// A Morra master links the unit at the next address only when it is one of the linked-unit
// types at module position 2, and looks for none past the last host address.

#include "ModelSimSupport.h"
#include "models/ModelFactory.h"

#include <gtest/gtest.h>

using namespace modeltests;
using model::Obj;

namespace {

// Answers address lookups from a fixed list and logs them, so a test can tell a lookup that found
// nothing suitable from one that was never made.
class RecordShell final : public models::ModelShellServices {
public:
    device::CDeviceHandler* FindDeviceHandler(int) override { return nullptr; }
    void GUI_RemoveDevice(int, int) override {}
    // Returns 0 and fills found from the first record at that address; otherwise returns 1 and
    // leaves found as it was. The address is logged before the search, so misses are logged too.
    int IsConnStringFree(const device::ConnString& con, device::DeviceInfo& found) override
    {
        asked.push_back(con.GetAddress());
        for (const device::DeviceInfo& record : records)
            if (record.Con.GetAddress() == con.GetAddress()) {
                found = record;
                return 0;
            }
        return 1;
    }
    std::vector<device::DeviceInfo> records;
    std::vector<std::string> asked;
};

// The number last becomes the final part of 127.0.0.x. Type is not set here; the master's is
// filled in by the test.
device::DeviceInfo Record(int last, const std::string& typeName, int position, int devid)
{
    device::DeviceInfo info;
    info.DevName = typeName;
    info.LinkPosition = position;
    info.devid = devid;
    info.Con.Ethernet({127, 0, 0, last});
    return info;
}

TEST(BeamLink, MorraLinksOnlyALinkedUnitTypeAtTheNextAddress)
{
    struct Case {
        int masterLast;
        std::string unitType;
        int position;
        bool linked;
    };
    // Each refused row breaks one condition: the type, the position or the address range.
    const Case cases[] = {
        {30, "SWUX816", 2, true},
        {30, "SWUX1632", 2, true},
        {30, "WUX816", 2, false}, // a single unit that happens to sit there
        {30, "SWUX816", 3, false},
        {255, "SWUX816", 2, false}, // no address past the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitType + " " + std::to_string(c.masterLast));
        // A new hub for each case keeps devices and published values from carrying over.
        fakes::FakeApp app{1};
        model::CDispatchBase hub;
        const model::ObjectList& type = *DescribedType(115);
        device::DeviceInfo info = Record(c.masterLast, "WUX2448", 1, 0);
        info.Type = 115;
        info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(type));
        std::unique_ptr<models::ModelHandler> master(
            dynamic_cast<models::ModelHandler*>(models::CreateModelHandler(info, &hub, app.Services()).release()));
        master->SetPhysical();
        RecordShell shell;
        shell.records.push_back(Record(c.masterLast + 1, c.unitType, c.position, 77));
        master->SetShellServices(&shell);
        master->InitDevice();
        hub.PublishValue<int>(master->GetDeviceKey(), Obj(60001, 60), {2}, 0, nullptr);
        EXPECT_EQ(master->GetArrayRole(), 1);
        const std::vector<int> units = master->GetLinkedUnits();
        EXPECT_EQ(!units.empty() && units.front() == 77, c.linked);
        // An empty unit list could also follow a failed lookup; the empty log proves none was
        // made.
        if (c.masterLast == 255) {
            EXPECT_TRUE(shell.asked.empty());
        }
    }
}

} // namespace
