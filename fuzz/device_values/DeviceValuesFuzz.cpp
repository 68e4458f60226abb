// Values a device reports, in any order and size, through the handler's publication, the
// output level rules and the amplifier rules: no crash, no undefined arithmetic.

#include "DeviceFakes.h"
#include "TestAmpHandler.h"
#include "model/CDispatchBase.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

struct Program {
    Program()
    {
        device::DeviceInfo info;
        info.Type = fakes::kTestType;
        info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(fakes::TestTypeList()));
        handler = std::make_unique<fakes::TestAmpHandler>(info, &hub, app.Services());
        handler->InitDevice();
    }
    fakes::FakeApp app;
    model::CDispatchBase hub;
    std::unique_ptr<fakes::TestAmpHandler> handler;
};

// Objects whose values feed the rules.
constexpr uint16_t kIds[] = {25, 61034, 28, 29, 8, 26, 5, 61002, 61006};
constexpr int kFlags[] = {0, 0x100, 0x400, 0x800, 0x900};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Program program;
    constexpr size_t kRecord = 8;
    for (size_t at = 0; at + kRecord <= size; at += kRecord) {
        const uint16_t id = kIds[data[at] % std::size(kIds)];
        const uint16_t sid = uint16_t(data[at + 1] | (data[at + 2] << 8)) % 250;
        const int flags = kFlags[data[at + 3] % std::size(kFlags)];
        int32_t value = 0;
        std::memcpy(&value, data + at + 4, sizeof value);
        program.hub.PublishValue<int>(program.handler->GetDeviceKey(), model::Obj(id, sid), {value},
                                      flags | model::DispatchFlag::Force, nullptr);
        if (data[at] & 0x80)
            program.handler->SetPhysical();
    }
    program.handler->ReannounceChangedKeys();
    program.app.gui.RunDue();
    return 0;
}
