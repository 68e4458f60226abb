// The device's own element of the system file: its type, names and stored parameters.

#include "device/CDeviceHandler.h"

#include "base/Log.h"
#include "base/XmlWriter.h"
#include "device/ConnInfoXml.h"
#include "model/CDispatchBase.h"
#include "model/ObjectListXml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <memory>
#include <vector>

namespace device {

namespace {
constexpr Obj kLastPreset(60001, 20);
constexpr int kSystemKeepMask = 0x2028;
constexpr int kSystemWriteMask = 0x28;
constexpr int kSystemReadMask = 0x2C;
constexpr int kFirstControlId = 60000;
constexpr size_t kReservedBytesPerObject = 1024;

void LogUnknownTag(const std::string& className, const char* name)
{
    SV_LOG(base::LogNote, className, "::ParseSystemXMLskipping unknown tag '", name, "'");
}
// The description XML of the device's kept objects, two levels deep (device, head); the last
// preset is always kept. Written from the list itself under its value lock: the file of a
// system holds a few hundred kilobytes per device, and copying the list first cost more than
// writing it.
void AppendSystemEntryHead(std::string& out, CDeviceHandler& handler, const model::ObjectList& list,
                           const std::function<bool(const ObjectO&)>& keep, const std::string* version)
{
    const auto lock = list.LockValues();
    model::listinfo info = list;
    if (version)
        info.version = *version;
    info.uid = handler.GetDeviceKey();
    const auto kept = [&handler, &keep](const ObjectO& object) {
        if (object.Address() == kLastPreset)
            return true;
        const bool isKept = keep(object);
        handler.ExportSystemTest(object, isKept, 0);
        return isKept;
    };
    model::AppendDescriptionXML(out, info, list, kept, kSystemWriteMask, false, false, 2);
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
    auto list = keep && pDispatch ? pDispatch->FindObjectList(GetDeviceKey()) : nullptr;
    std::string name = GetUserName();
    // Names kept on devices are NUL-padded; XML attributes cannot hold NULs.
    name.erase(std::min(name.find('\0'), name.size()));
    std::string out;
    // Room for the largest objects: pages that stay unused are never touched, while growing the
    // text would copy it again and again.
    out.reserve(256 + tail.size() + (list ? size_t(list->GetCount()) * kReservedBytesPerObject : 0));
    // `device` > `head` > the description, then the tail's elements.
    base::XmlTag("device")
        .Attr("type", deviceInfo.Type)
        .Attr("DeviceTypeName", deviceInfo.DevName)
        .Attr("DeviceName", name)
        .AppendNested(out, 0, [&](std::string& content) {
            if (list)
                base::XmlTag("head").AppendNested(content, 1, [&](std::string& head) {
                    AppendSystemEntryHead(head, *this, *list, keep, version);
                });
            else
                content += base::XmlTag("head").Inline({});
            if (const std::string conninfo = ConnInfoXml(GetDeviceInfo()); !conninfo.empty()) {
                base::AppendXmlLineBreak(content, 1);
                content += conninfo;
            }
            if (tail.find_first_not_of(" \t\r\n") != std::string::npos) {
                base::AppendXmlLineBreak(content, 1);
                base::AppendIndentedXml(content, tail, 1);
            }
        });
    return out;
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
            // The live list's uid names this device, and its type is the device's own (a file
            // may be of the unknown type its product had): stored ones must not replace them.
            const int32_t uid = list->uid;
            const int32_t type = list->type;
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
            list->type = type;
            // Publishing takes the value lock: copies of the objects read, in list order, and
            // the keys of every value the file gave, which the rules run by publishing must
            // leave as the file holds them.
            std::vector<std::unique_ptr<ObjectO>> read;
            std::vector<uint32_t> stored;
            {
                const auto lock = list->LockValues();
                for (const ObjectO& object : *list) {
                    if (object.IsDirty())
                        stored.push_back(object.Key());
                    if (object.Address() == kLastPreset
                        || (object.IsDirty() && !object.HasAny(model::ObjectFlag::isvirtual)
                            && object.id < kFirstControlId))
                        read.push_back(object.Clone());
                }
            }
            std::vector<const ObjectO*> objects;
            for (const auto& object : read)
                objects.push_back(object.get());
            PublishSystemValues(stored, objects, className);
            list->SetDirty(-1, 0);
        }
    }
    return 0;
}

// The file's values are the settings the device was stored with, no change of the user's against
// its speakers: as a stored set they leave the speaker-change marks as they were.
void CDeviceHandler::PublishSystemValues(const std::vector<uint32_t>& stored,
                                         const std::vector<const ObjectO*>& objects, const std::string& className)
{
    ApplyStoredSet(stored, objects, [this, &className](const ObjectO& object) {
        if (object.Address() == kLastPreset) {
            const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object);
            SV_LOG(base::LogDebug, className, "::ParseSystemXML: LastPreset=",
                   ints && !ints->data.empty() ? ints->data[0] : 0);
        }
        SetObjectFromTyped(object);
    });
}

} // namespace device
