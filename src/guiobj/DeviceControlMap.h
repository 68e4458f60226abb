#pragma once

// The template pages read from the GUI description files, by device type in the order read
// (several pages may share a type), with the file settings and the kinds of page accepted.
// A page is built once when read, to check it, and then kept as its description until it is
// first asked for: the widgets of every product's pages would be most of the idle program's
// memory, while a run uses the pages of the devices it meets.
// GUI thread only, except LoadXML, which any thread may call.

#include "base/OrderedMultiMap.h"
#include "base/WeakPtr.h"
#include "guiobj/CFactory.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace model {
class CDispatchBase;
}

namespace guiobj {

struct GuiFileDesc;
struct GuiPageDesc;

class DeviceControlMap {
public:
    // Flag of ParseXML: the pages come from an enciphered file.
    static constexpr int kEncipheredFlag = 0x1000;
    // From this check level on, pages of a kind not accepted are dropped.
    static constexpr int kCheckGuiTypes = 3;

    explicit DeviceControlMap(model::CDispatchBase* hub = nullptr);
    ~DeviceControlMap();
    DeviceControlMap(const DeviceControlMap&) = delete;
    DeviceControlMap& operator=(const DeviceControlMap&) = delete;

    void SetDispatcher(model::CDispatchBase* hub) { hub_ = hub; }

    // Reads one GUI description file into the list on the GUI thread, waiting for it when
    // called on another thread (never from a thread the GUI thread waits for). The result of
    // ParseXML.
    int LoadXML(std::string_view bytes, int flags, int checkLevel, const std::string& title);
    // Adds every page of the file that reads; 0, or the first failure's code (-14 a page
    // failed, -15 a malformed document). Pages added before a failure stay.
    int ParseXML(std::string_view bytes, int flags, int checkLevel, const std::string& title);

    // Replaces the accepted kinds of page; their number.
    int SetGuiTypes(const std::vector<std::string>& names);
    // Index of the first page that matches, or -1. Without anyType a page matches with
    // usermode "user" and equal kind, device type and name; with anyType, kind and name only.
    int FindFactory(int deviceType, std::string_view guityp, std::string_view name, bool anyType) const;

    int GetCount() const { return pages_.GetCount(); }
    // The page, built from its description when first asked for.
    CFactory& GetPage(int position) { return pages_[position]->Page(hub_.Get()); }
    const CFactory& GetPage(int position) const { return pages_[position]->Page(hub_.Get()); }
    // The page's head, without building the page.
    const model::listinfo& GetPageHead(int position) const { return pages_[position]->Head(); }
    int GetPageType(int position) const { return pages_.GetKey(position); }

    int dimensionWidth = 160;
    int dimensionHeight = 160;
    int columns = 6;

private:
    // One page: its head and description until it is built, then the page.
    class Template {
    public:
        Template(const GuiPageDesc& desc, bool enciphered, const std::string& title, const model::listinfo& head);
        ~Template();
        const model::listinfo& Head() const;
        CFactory& Page(model::CDispatchBase* hub) const;

    private:
        model::listinfo head_;
        mutable std::unique_ptr<const GuiPageDesc> desc_; // dropped once built
        bool enciphered_;
        std::string title_;
        mutable std::unique_ptr<CFactory> page_;
    };

    // Builds a page from its description; negative: the first failure's code.
    static int BuildPage(CFactory& page, const GuiPageDesc& desc, bool enciphered, const std::string& title,
                         model::CDispatchBase* hub);

    int addPage(const struct GuiPageDesc& desc, int flags, int checkLevel, const std::string& title);
    bool isAccepted(const std::string& guityp) const;

    base::OrderedMultiMap<int, std::unique_ptr<Template>> pages_;
    base::WeakPtr<model::CDispatchBase> hub_;
    std::vector<std::string> guiTypes_;
};

} // namespace guiobj
