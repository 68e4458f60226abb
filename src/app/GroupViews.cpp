/*
 * Keeps one page per group id and shows it in the tab bar. CreateGroupGUI fills the page from a
 * template, and AddGroupTab then scales it and puts it in its tab; RemoveGroupPage drops both.
 * FindGroupPage hands out raw pointers to adapters owned here, which are dropped before a page is
 * rebuilt or erased. Designer calls are passed on while a designer is set; without one they do
 * nothing or give an empty string.
 */
#include "app/GroupViews.h"

#include "app/Tr.h"
#include "app/DesignerHost.h"
#include "rack/UniqueIdGenerator.h"

#include "base/Log.h"
#include "guiobj/CFactory.h"
#include "guiobj/DeviceControlMap.h"
#include "guiobj/IIRDiagramObj.h"
#include "model/CDispatchBase.h"
#include "widgets/BoxTitle.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>

namespace app {

namespace {

// An equaliser diagram of a group page, as the group handler shows and hides its bands.
class GroupPageBands final : public device::GroupBandDiagram {
public:
    explicit GroupPageBands(guiobj::CIIRDiagramObj& diagram) : diagram_(diagram) {}

    int GetBoundObjectId() const override
    {
        // The first subscription stands for the whole diagram; a diagram without subscriptions
        // reports -1.
        const auto& subscriptions = diagram_.GetSubscriptions();
        return subscriptions.empty() ? -1 : subscriptions.front().id;
    }
    bool HasBand(int band) const override { return diagram_.HasBand(band); }
    void AddBand(int band) override { diagram_.AddBand(band, true); }
    void RemoveBand(int band) override { diagram_.RemoveBand(band); }

private:
    guiobj::CIIRDiagramObj& diagram_;
};

} // namespace

GroupViews::GroupViews(QTabWidget& tabs, const guiobj::DeviceControlMap& templates, QWidget& window)
    : tabs_(tabs), templates_(templates), window_(window)
{
    QWidget* placeholder = KeyedTabs::PlaceholderPage("DummyGroup", 416, 216);
    if (auto* hint = placeholder->findChild<QLabel*>("hint"))
        Kept(hint, "The page of each group shows here. Groups are made in the rack designer.");
    tabs_.AddPlaceholder(placeholder);
    widgets::KeepTranslatedTab(tabs, tabs_.IndexOf(0), "Groups", TableWords());
}

GroupViews::~GroupViews()
{
    // pages_ is declared after tabs_ and so is destroyed before it; the tabs are taken out here
    // while their pages still exist.
    for (auto& [groupid, page] : pages_)
        tabs_.Remove(groupid);
}

guiobj::CFactory* GroupViews::GroupPage(int groupid) const
{
    const auto found = pages_.find(groupid);
    return found == pages_.end() ? nullptr : found->second.get();
}

void GroupViews::CreateGroupGUI(const device::GroupInfo& info)
{
    // The adapters hold references to diagrams on pages, so they go before the page is cleared.
    // This ends the pointers of every group, not just this one.
    bandDiagrams_.clear();
    auto& slot = pages_[info.groupid];
    if (!slot)
        slot = std::make_unique<guiobj::CFactory>();
    // An existing page object is emptied and refilled rather than replaced, so a pointer from
    // GroupPage outlives a rebuild.
    slot->Clear();
    const int found = templates_.FindFactory(info.Type, "GROUPGUI", info.TypeName, false);
    // Without a template the page stays empty but is still kept and given its group id, so
    // AddGroupTab can show it.
    if (found >= 0)
        slot->CopyObjects(templates_.GetPage(found));
    else
        SV_LOG(base::LogWarning, "Sonvard3::CreateGroupGUI: ERROR Could not find the GroupView for device type ", info.Type);
    slot->SetDevice(info.groupid);
}

void GroupViews::AddGroupTab(int groupid, const std::string& name)
{
    guiobj::CFactory* page = GroupPage(groupid);
    if (!page)
        return;
    // A page is scaled when it enters its tab, not again when its tab is renamed.
    if (tabs_.IndexOf(groupid) < 0)
        page->Zoom(zoom_);
    tabs_.Add(groupid, *page, name);
}

void GroupViews::ZoomPages(float factor)
{
    for (const auto& [groupid, page] : pages_)
        if (tabs_.IndexOf(groupid) >= 0) {
            page->Zoom(factor);
            tabs_.FitPage(groupid);
        }
    // The product of all factors so far: after steps of 1.5 and 2 it is 3, and a page entering its
    // tab next is zoomed by 3 at once.
    zoom_ *= factor;
}

void GroupViews::RemoveGroupPage(int groupid)
{
    bandDiagrams_.clear();
    tabs_.Remove(groupid);
    pages_.erase(groupid);
}

bool GroupViews::FindGroupPage(int groupid, std::vector<device::GroupBandDiagram*>& diagrams)
{
    diagrams.clear();
    bandDiagrams_.clear();
    guiobj::CFactory* page = GroupPage(groupid);
    if (!page)
        return false;
    std::vector<guiobj::CIIRDiagramObj*> equalisers;
    page->GetIIRDiagramObjs(equalisers);
    for (guiobj::CIIRDiagramObj* equaliser : equalisers) {
        // Each adapter has its own heap allocation, so the raw pointers in diagrams stay valid
        // while bandDiagrams_ grows.
        bandDiagrams_.push_back(std::make_unique<GroupPageBands>(*equaliser));
        diagrams.push_back(bandDiagrams_.back().get());
    }
    return true;
}

void GroupViews::ShowGroupMessage(const std::string& text)
{
    // The box opens later from the event loop, so the caller is not held up by it. That is why
    // text is captured by copy and the window through a QPointer, which turns null if the window
    // is deleted.
    QPointer<QWidget> window(&window_);
    QMetaObject::invokeMethod(
        &window_,
        [window, text] {
            if (window)
                QMessageBox::information(window, widgets::BoxTitle(window), QString::fromStdString(text));
        },
        Qt::QueuedConnection);
}

void GroupViews::GenerateDUID(device::DUID& duid, const std::string& prefix) { duid = rack::NewGroupId(prefix.c_str()).Duid(); }

void GroupViews::RemoveDesignerTile(int id)
{
    if (designer_)
        designer_->RemoveTile(id);
}

std::string GroupViews::FindGroupCtrl(const device::DUID& duid) const
{
    return designer_ ? designer_->FindGroupCtrl(duid) : std::string();
}

void GroupViews::AddGroupCtrl(const device::NewBar_Group& group, pugi::xml_node stored)
{
    if (designer_)
        designer_->AddGroupCtrl(group, stored);
}

} // namespace app
