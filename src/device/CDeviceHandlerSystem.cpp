// The device's own element of the system file: its type, names and stored parameters.

#include "device/CDeviceHandler.h"

#include "base/Log.h"
#include "base/XmlWriter.h"
#include "model/CDispatchBase.h"
#include "model/ObjectListXml.h"

#include <pugixml.hpp>

namespace device {

namespace {
constexpr Obj kLastPreset(60001, 20);
constexpr int kSystemKeepMask = 0x2028;
constexpr int kSystemWriteMask = 0x28;
constexpr int kSystemReadMask = 0x2C;
constexpr int kFirstControlId = 60000;

void LogUnknownTag(const char* name)
{
    SV_LOG(base::LogNote, "CDeviceHandler::ParseSystemXMLskipping unknown tag '", name, "'");
}
} // namespace

std::string CDeviceHandler::SystemToXML()
{
    std::string head;
    if (auto list = pDispatch ? pDispatch->FindObjectList(GetDeviceKey()) : nullptr) {
        model::ObjectList copy = FilteredCopy(*list, [this](const ObjectO& object) {
            if (object.Address() == kLastPreset)
                return true;
            const bool kept = object.HasAny(kSystemKeepMask);
            ExportSystemTest(object, kept, 0);
            return kept;
        });
        copy.version = kStoredListVersion;
        copy.uid = GetDeviceKey();
        head = model::DescriptionToXML(copy, kSystemWriteMask, false, false);
    }
    return base::XmlTag("device")
        .Attr("type", deviceInfo.Type)
        .Attr("DeviceTypeName", deviceInfo.DevName)
        .Attr("DeviceName", GetUserName())
        .Nested(base::XmlTag("head").Nested(head));
}

int CDeviceHandler::ParseSystemXML(pugi::xml_node device)
{
    for (pugi::xml_node child : device.children()) {
        if (child.type() != pugi::node_element || std::string(child.name()) == "conninfo")
            continue;
        if (std::string(child.name()) != "head") {
            LogUnknownTag(child.name());
            continue;
        }
        for (pugi::xml_node part : child.children()) {
            if (part.type() != pugi::node_element)
                continue;
            if (std::string(part.name()) != "objectlist") {
                LogUnknownTag(part.name());
                continue;
            }
            auto list = pDispatch ? pDispatch->FindObjectList(GetDeviceKey()) : nullptr;
            if (!list)
                continue;
            // The live list's uid names this device; a stored one must not replace it.
            const int32_t uid = list->uid;
            int parsed = 0;
            {
                const auto lock = list->LockValues();
                parsed = model::ParseXML(*list, part, kSystemReadMask, false);
            }
            if (parsed < 0) {
                SV_LOG(base::LogWarning, "Could not parse device preset");
                return -1;
            }
            list->uid = uid;
            // Publishing takes the value lock: walk a copy.
            const model::ObjectList read(*list);
            for (const ObjectO& object : read) {
                if (object.Address() == kLastPreset) {
                    const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object);
                    SV_LOG(base::LogDebug, "CDeviceHandler::ParseSystemXML: LastPreset=",
                           ints && !ints->data.empty() ? ints->data[0] : 0);
                    SetObjectFromTyped(object);
                } else if (object.IsDirty() && !object.HasAny(model::ObjectFlag::isvirtual) &&
                           object.id < kFirstControlId) {
                    SetObjectFromTyped(object);
                }
            }
            list->SetDirty(-1, 0);
        }
    }
    return 0;
}

} // namespace device
