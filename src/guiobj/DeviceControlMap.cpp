#include "guiobj/DeviceControlMap.h"

#include "base/Log.h"
#include "guiobj/DeliveryMailbox.h"
#include "guiobj/GuiDescription.h"
#include "guiobj/GuiReaderCodes.h"
#include "model/CDispatchBase.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <future>
#include <memory>

namespace guiobj {

namespace {
constexpr int kPageAdded = 0;
constexpr int kPageDropped = 1;

int XmlError(const std::string& text)
{
    SV_LOG(0, "DeviceControlMap::ParseXML: Error reading the input file!", text);
    return kErrXml;
}
} // namespace

DeviceControlMap::DeviceControlMap(model::CDispatchBase* hub) : hub_(hub) {}

DeviceControlMap::~DeviceControlMap() = default;

int DeviceControlMap::LoadXML(std::string_view bytes, int flags, int checkLevel, const std::string& title)
{
    if (DeliveryMailbox::OnGuiThread() || !QCoreApplication::instance())
        return ParseXML(bytes, flags, checkLevel, title);
    // The result comes back through a promise: a read that never runs (the application is
    // going away) breaks it instead of leaving the worker waiting.
    auto result = std::make_shared<std::promise<int>>();
    std::future<int> done = result->get_future();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, result, copy = std::string(bytes), flags, checkLevel, title] {
            result->set_value(ParseXML(copy, flags, checkLevel, title));
        },
        Qt::QueuedConnection);
    try {
        return done.get();
    } catch (const std::future_error&) {
        return kErrXml;
    }
}

int DeviceControlMap::ParseXML(std::string_view bytes, int flags, int checkLevel, const std::string& title)
{
    const GuiFileDesc file = ReadGuiDescription(bytes);
    if (file.controlsTooDeep > 0)
        SV_LOG(0, "DeviceControlMap::ParseXML: ", file.controlsTooDeep,
               " controls nested deeper than ", kMaxControlDepth, " left out, ", title);
    for (const GuiFileItem& item : file.items) {
        if (item.kind == GuiFileItem::Kind::Settings) {
            dimensionWidth = item.settings.width.value_or(dimensionWidth);
            dimensionHeight = item.settings.height.value_or(dimensionHeight);
            columns = item.settings.columns.value_or(columns);
            continue;
        }
        const int result = addPage(item.page, flags, checkLevel, title);
        if (result == kErrXml)
            return XmlError(file.errorText);
        if (result < 0)
            return result;
    }
    return file.malformed ? XmlError(file.errorText) : 0;
}

int DeviceControlMap::addPage(const GuiPageDesc& desc, int flags, int checkLevel, const std::string& title)
{
    auto page = std::make_unique<CFactory>();
    page->SetDispatcher(hub_.Get());
    page->enciphered = (flags & kEncipheredFlag) != 0;
    const int result = page->ParseXML0(desc);
    if (result < 0) {
        SV_LOG(0, "Parsing guilist went wrong, ", result);
        return kErrPageFailed;
    }
    if (desc.broken)
        return kErrXml;
    page->listname = title;
    if (!title.empty())
        page->name = title;
    if (checkLevel >= kCheckGuiTypes && !isAccepted(page->guityp)) {
        SV_LOG(0, "Parsing guilist. ERROR guitype is missing: ", title, ", ", page->name, " GuyTyp=", page->guityp);
        return kPageDropped;
    }
    const int pageType = page->type;
    pages_.Add(pageType, std::move(page));
    return kPageAdded;
}

int DeviceControlMap::SetGuiTypes(const std::vector<std::string>& names)
{
    guiTypes_ = names;
    return static_cast<int>(guiTypes_.size());
}

bool DeviceControlMap::isAccepted(const std::string& guityp) const
{
    return std::find(guiTypes_.begin(), guiTypes_.end(), guityp) != guiTypes_.end();
}

int DeviceControlMap::FindFactory(int deviceType, std::string_view guityp, std::string_view name, bool anyType) const
{
    for (int position = 0; position < pages_.GetCount(); ++position) {
        const CFactory& page = *pages_[position];
        if (page.guityp != guityp || page.name != name)
            continue;
        if (anyType || (page.usermode == "user" && page.type == deviceType))
            return position;
    }
    return -1;
}

} // namespace guiobj
