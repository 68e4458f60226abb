// The device's own element of the system file: its type, names and stored parameters.

#include "device/CDeviceHandler.h"

#include "base/Log.h"
#include "base/XmlWriter.h"
#include "model/CDispatchBase.h"
#include "model/ObjectListXml.h"

#include <pugixml.hpp>

#include <algorithm>

namespace device {

namespace {
constexpr Obj kLastPreset(60001, 20);
constexpr int kSystemKeepMask = 0x2028;
constexpr int kSystemWriteMask = 0x28;
constexpr int kSystemReadMask = 0x2C;
constexpr int kFirstControlId = 60000;

void LogUnknownTag(const std::string& className, const char* name)
{
    SV_LOG(base::LogNote, className, "::ParseSystemXMLskipping unknown tag '", name, "'");
}
// The filtered copy of the device's list as description XML; the last preset is always kept.
std::string SystemEntryHead(CDeviceHandler& handler, const model::ObjectList& list,
                            const std::function<bool(const ObjectO&)>& keep, const std::string* version)
{
    model::ObjectList copy = FilteredCopy(list, [&handler, &keep](const ObjectO& object) {
        if (object.Address() == kLastPreset)
            return true;
        const bool kept = keep(object);
        handler.ExportSystemTest(object, kept, 0);
        return kept;
    });
    if (version)
        copy.version = *version;
    copy.uid = handler.GetDeviceKey();
    return model::DescriptionToXML(copy, kSystemWriteMask, false, false);
}
} // namespace

std::string CDeviceHandler::SystemToXML()
{
    const auto keep = [](const ObjectO& object) { return object.HasAny(kSystemKeepMask); };
    return SystemEntry(keep, &kStoredListVersion, {});
}

std::string CDeviceHandler::SystemEntry(const std::function<bool(const ObjectO&)>& keep, const std::string* version,
                                        const std::string& tail)
{
    std::string head;
    auto list = keep && pDispatch ? pDispatch->FindObjectList(GetDeviceKey()) : nullptr;
    if (list)
        head = SystemEntryHead(*this, *list, keep, version);
    std::string name = GetUserName();
    // Names kept on devices are NUL-padded; XML attributes cannot hold NULs.
    name.erase(std::min(name.find('\0'), name.size()));
    return base::XmlTag("device")
        .Attr("type", deviceInfo.Type)
        .Attr("DeviceTypeName", deviceInfo.DevName)
        .Attr("DeviceName", name)
        .Nested(base::XmlTag("head").Nested(head) + (tail.empty() ? "" : "\n" + tail));
}

int CDeviceHandler::ParseSystemXML(pugi::xml_node device) { return ParseSystemEntry(device, "CDeviceHandler"); }

int CDeviceHandler::ParseSystemEntry(pugi::xml_node device, const std::string& className)
{
    for (pugi::xml_node child : device.children()) {
        if (child.type() != pugi::node_element || std::string(child.name()) == "conninfo")
            continue;
        if (std::string(child.name()) != "head") {
            LogUnknownTag(className, child.name());
            continue;
        }
        for (pugi::xml_node part : child.children()) {
            if (part.type() != pugi::node_element)
                continue;
            if (std::string(part.name()) != "objectlist") {
                LogUnknownTag(className, part.name());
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
                    SV_LOG(base::LogDebug, className, "::ParseSystemXML: LastPreset=",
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
