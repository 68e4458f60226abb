/*
 * Loads control pages from XML and keeps each accepted one as a description until its widgets are
 * first needed. LoadXML brings the work to the GUI thread, ParseXML walks the file's items in
 * order, and addPage checks and stores each page. Template::Page later builds the widgets through
 * BuildPage, while FindFactory searches by page heads and builds nothing. A load that fails
 * partway keeps the pages and settings it has already taken.
 */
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
    // On the GUI thread the read must run directly: a queued call could not start while this same
    // thread waits for its result.
    if (DeliveryMailbox::OnGuiThread() || !QCoreApplication::instance())
        return ParseXML(bytes, flags, checkLevel, title);
    // The result comes back through a promise: a read that never runs (the application is
    // going away) breaks it instead of leaving the worker waiting.
    auto result = std::make_shared<std::promise<int>>();
    std::future<int> done = result->get_future();
    // The lambda takes its own copy of the bytes, as a string_view owns nothing. The calling
    // worker blocks until the GUI thread has run this, so the GUI thread must not be waiting for
    // that worker.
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
            // Attributes missing from the file keep their present value, so a later settings item
            // can change just one of them.
            dimensionWidth = item.settings.width.value_or(dimensionWidth);
            dimensionHeight = item.settings.height.value_or(dimensionHeight);
            columns = item.settings.columns.value_or(columns);
            continue;
        }
        const int result = addPage(item.page, flags, checkLevel, title);
        // An XML error is logged with the reader's text; other negative results go straight back.
        // A page dropped for its type gives a positive result, so the loop carries on.
        if (result == kErrXml)
            return XmlError(file.errorText);
        if (result < 0)
            return result;
    }
    // Tested only after the loop, so items read from a malformed file are still taken although the
    // call reports an error.
    return file.malformed ? XmlError(file.errorText) : 0;
}

// Copies the description, because the parsed file is gone by the time the page is built.
DeviceControlMap::Template::Template(const GuiPageDesc& desc, bool enciphered, const std::string& title,
                                     const model::listinfo& head)
    : head_(head), desc_(std::make_unique<GuiPageDesc>(desc)), enciphered_(enciphered), title_(title)
{
}

DeviceControlMap::Template::~Template() = default;

// Answers from the stored head until the page exists, then from the page itself, so a search never
// forces a build.
const model::listinfo& DeviceControlMap::Template::Head() const
{
    return page_ ? static_cast<const model::listinfo&>(*page_) : head_;
}

CFactory& DeviceControlMap::Template::Page(model::CDispatchBase* hub) const
{
    // The first call builds the page and later calls return the same one, ignoring their hub.
    // Nothing here locks, and widgets are made, so call it on the GUI thread.
    if (!page_) {
        // Stored before the build runs: a page that fails to build whole is kept as far as it got
        // and is not tried again.
        page_ = std::make_unique<CFactory>();
        // It read when the file was loaded; only a description list changed since can fail it.
        if (BuildPage(*page_, *desc_, enciphered_, title_, hub) < 0)
            SV_LOG(0, "DeviceControlMap: page ", head_.name, " no longer builds whole");
        // The description is needed for one build only; page_ is set from here on, so it is not
        // read again.
        desc_.reset();
    }
    return *page_;
}

int DeviceControlMap::BuildPage(CFactory& page, const GuiPageDesc& desc, bool enciphered, const std::string& title,
                                model::CDispatchBase* hub)
{
    page.SetDispatcher(hub);
    page.enciphered = enciphered;
    const int result = page.ParseXML0(desc);
    // The title is applied after the page has been read, so a name from the description cannot
    // replace it. An empty title keeps that name but still empties listname.
    page.listname = title;
    if (!title.empty())
        page.name = title;
    return result;
}

int DeviceControlMap::addPage(const GuiPageDesc& desc, int flags, int checkLevel, const std::string& title)
{
    const bool enciphered = (flags & kEncipheredFlag) != 0;
    // Checked, not built: the page's widgets are made when it is first used.
    const int result = CFactory::CheckXML0(desc, hub_.Get());
    // The precise error goes to the log only; the caller sees one common code for a page that
    // fails the check.
    if (result < 0) {
        SV_LOG(0, "Parsing guilist went wrong, ", result);
        return kErrPageFailed;
    }
    if (desc.broken)
        return kErrXml;
    // The head the built page will have.
    model::listinfo head = desc.head;
    // Follows the same naming rules as BuildPage; if the two differed, FindFactory could find a
    // page before it is built and miss it afterwards.
    head.listname = title;
    if (!title.empty())
        head.name = title;
    // At this check level the accepted types must have been set before loading: with an empty list
    // every page is dropped.
    if (checkLevel >= kCheckGuiTypes && !isAccepted(head.guityp)) {
        SV_LOG(0, "Parsing guilist. ERROR guitype is missing: ", title, ", ", head.name, " GuyTyp=", head.guityp);
        return kPageDropped;
    }
    pages_.Add(head.type, std::make_unique<Template>(desc, enciphered, title, head));
    return kPageAdded;
}

int DeviceControlMap::SetGuiTypes(const std::vector<std::string>& names)
{
    // Replaces the earlier names. Pages already stored are not checked again; the new list counts
    // for later loads.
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
        const model::listinfo& page = pages_[position]->Head();
        // Both texts must match exactly, and the first page that passes all tests wins.
        if (page.guityp != guityp || page.name != name)
            continue;
        // Unless anyType is set, the page must also be in "user" mode and made for this device
        // type. A page that fails here does not end the search, since a later one may share its
        // name.
        if (anyType || (page.usermode == "user" && page.type == deviceType))
            return position;
    }
    return -1;
}

} // namespace guiobj
