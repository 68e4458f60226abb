#include "app/DesignerHost.h"

#include "app/Sonvard3.h"
#include "app/Tr.h"
#include "designer/Sonvard3Test1.h"
#include "device/CDeviceHandler.h"
#include "device/ui/DeviceCtrl.h"
#include "device/ui/DeviceMenu.h"
#include "model/CDispatchBase.h"
#include "shell/DeviceSystem.h"

namespace app {

DesignerHost::DesignerHost(Sonvard3& window, std::string layoutFile, sysfile::SystemDesigner& placements)
    : window_(window), placements_(placements), designer_(new designer::Sonvard3Test1(&window.Hub(), &window))
{
    designer_->setWindowFlags(Qt::Widget);
    designer_->SetTranslator([](std::string_view key) { return T(key); });
    designer_->SetLayoutFile(std::move(layoutFile));
    installHooks();
}

DesignerHost::~DesignerHost() { delete designer_.data(); }

void DesignerHost::DefaultLayout()
{
    if (designer_)
        designer_->DefaultLayout();
}

void DesignerHost::installHooks()
{
    designer::DesignerHooks& hooks = designer_->hooks;
    hooks.WhenQuery = [this](int command, int value, designer::QueryData& data, int* result) {
        Query(command, value, data, result);
    };
    hooks.WhenSelectDevice = [this](int key, int flag) {
        if (window_.HasDevices())
            window_.Devices().GUI_SelectDevice(key, flag != 0);
    };
    hooks.WhenShowDeviceView = [this](int key, int pane) { window_.ShowDevicePane(key, pane); };
}

void DesignerHost::Query(int command, int value, designer::QueryData& data, int* result)
{
    if (!result)
        return;
    device::CDeviceHandler* handler = window_.HasDevices() ? window_.Devices().FindDeviceHandler(value) : nullptr;
    switch (command) {
    case designer::Query::DeviceInfo:
        *result = handler && data.info ? (*data.info = handler->GetDeviceInfo(), 0) : -1;
        return;
    case designer::Query::Products:
        if (data.products) {
            data.products->clear();
            for (const shell::PRODUCTNAME& product : window_.Catalog().Products().products)
                if (product.Enable)
                    data.products->push_back(product.ExtendedDatas);
        }
        *result = 0;
        return;
    case designer::Query::DeviceByUid: {
        const int key = window_.Hub().FindDeviceByUid(value);
        device::CDeviceHandler* found = key != 0 && window_.HasDevices() ? window_.Devices().FindDeviceHandler(key) : nullptr;
        *result = found && data.info ? (*data.info = found->GetDeviceInfo(), 0) : -1;
        return;
    }
    case designer::Query::DaisyChain:
        if (data.keys)
            *data.keys = handler ? handler->GetDaisyChain() : std::vector<int>{};
        *result = handler ? 0 : -1;
        return;
    case designer::Query::StatusFlags:
        if (handler && data.flags)
            *data.flags = static_cast<int>(handler->GetStatus());
        *result = handler ? 0 : -1;
        return;
    case designer::Query::EditDevice:
        if (handler)
            handler->EditDevice();
        *result = handler ? 0 : -1;
        return;
    case designer::Query::DeviceMenu:
        if (auto* tile = handler ? dynamic_cast<deviceui::DeviceCtrl*>(handler->GetControl()) : nullptr; tile && data.menu)
            deviceui::FillDeviceMenu(*data.menu, *tile, true);
        *result = 0;
        return;
    default:
        *result = designer::Query::Unknown;
        return;
    }
}

std::string DesignerHost::GetXML() { return designer_ ? designer_->GetXML() : "<GUI-Objects></GUI-Objects>"; }

int DesignerHost::ParseXML(pugi::xml_node guiObjects)
{
    lastReport_ = designer_ ? designer_->ParseXML(guiObjects) : std::vector<std::string>{};
    return 0;
}

void DesignerHost::ClearLayout()
{
    if (designer_)
        designer_->PurgeCtrls();
}

void DesignerHost::PlaceDeviceCtrl(const device::DeviceInfo& info, const std::vector<int>& verifyInfo)
{
    placements_.PlaceDeviceCtrl(info, verifyInfo);
}

void DesignerHost::AddGroupCtrlFromDevice(const device::GroupTableEntry& entry)
{
    placements_.AddGroupCtrlFromDevice(entry);
}

} // namespace app
