/*
 * Passes requests on to the process's designer and fetches it anew for each call, so nothing is
 * kept here between calls. A function tests that the designer and the hook or callback it needs
 * are there, and otherwise falls back to a fixed result. Group commands share one runner, which
 * packs its arguments in a block that the hook fills in; queries, the group template and messages
 * to the user reach the designer directly.
 */
#include "designer/DesignerCommands.h"

#include "base/Log.h"
#include "designer/DCtrl.h"
#include "designer/PictureIntake.h"
#include "designer/Sonvard3Test1.h"
#include "rack/LayoutBudget.h"
#include "rack/TileLayout.h"

namespace designer {

namespace {

// A group command through the hook: the record's result (-2 when the hook is missing).
int RunGroupCommand(int command, int id, const device::_GroupInfoGui& group, int argument,
                    GroupCommandParam* filled = nullptr, const std::string& text = {})
{
    Sonvard3Test1* designer = Sonvard3Test1::Instance();
    if (!designer)
        return -1;
    // The block starts with result -2 and the hook gets it by reference, so -2 comes back both
    // when the hook is missing and when it leaves result alone.
    GroupCommandParam param(id, group);
    param.argument = argument;
    param.text = text;
    if (designer->hooks.WhenGroupCommand)
        designer->hooks.WhenGroupCommand(command, param);
    // The copy is taken after the hook has run, so it holds what the hook filled in. Without a
    // designer this point is not reached and filled keeps the caller's values.
    if (filled)
        *filled = param;
    return param.result;
}

} // namespace

int GroupCmdAddDevice(int key, const device::_GroupInfoGui& group, int channel)
{
    return RunGroupCommand(GroupCommand::AddDevice, key, group, channel);
}

int GroupCmdRemoveDevice(int key, const device::_GroupInfoGui& group, int channel)
{
    return RunGroupCommand(GroupCommand::RemoveDevice, key, group, channel);
}

// The runner's result is dropped, so the caller does not learn whether the rename took place. The
// null pointer only fills the place before text.
void GroupCmdRename(int groupId, const device::_GroupInfoGui& group, const std::string& name)
{
    RunGroupCommand(GroupCommand::Rename, groupId, group, 0, nullptr, name);
}

int GroupCmdCheckGroups(int key, const device::_GroupInfoGui& group, bool rebuild)
{
    // The flag travels in the field that carries the channel for other commands: 1 for a rebuild,
    // 0 for none.
    return RunGroupCommand(GroupCommand::CheckGroups, key, group, rebuild ? 1 : 0);
}

int GroupCmdPublishTable(int key) { return RunGroupCommand(GroupCommand::PublishTable, key, {}, 0); }

int GroupCmdHasEntries(int key) { return RunGroupCommand(GroupCommand::HasGroupEntries, key, {}, 0); }

// The designer is tested here because the runner's own -1 is not looked at. Once there is a
// designer the answer is 0, even if the hook reports a failure in the block's result; out then
// holds whatever devices the block has, perhaps none.
int GroupCmdGetDevices(int groupId, std::vector<int>& out)
{
    out.clear();
    if (!Sonvard3Test1::Instance())
        return -1;
    GroupCommandParam filled(groupId, {});
    RunGroupCommand(GroupCommand::GetDevices, groupId, {}, 0, &filled);
    out = filled.devices;
    return 0;
}

// The hook has no result of its own, so the size of out stands for one: four states give 0, none
// give -2. Emptying out first keeps states of an earlier call from passing as an answer.
int QueryGroupStates(int key, const device::_GroupInfoGui& group, std::vector<device::_GROUPSTATE>& out)
{
    out.clear();
    Sonvard3Test1* designer = Sonvard3Test1::Instance();
    if (!designer)
        return -1;
    if (designer->hooks.WhenCheckGrouping)
        designer->hooks.WhenCheckGrouping(key, group, out);
    return out.empty() ? -2 : 0;
}

// A return of 0 means only that a designer exists, not that flags was written, so give flags a
// value before the call.
int QueryDeviceFlags(int key, int& flags)
{
    Sonvard3Test1* designer = Sonvard3Test1::Instance();
    if (!designer)
        return -1;
    if (designer->hooks.WhenQuery) {
        QueryData data;
        data.flags = &flags;
        // The query needs a place for its result or it does nothing; the value that comes back is
        // not passed on.
        int result = -2;
        designer->hooks.WhenQuery(Query::StatusFlags, key, data, &result);
    }
    return 0;
}

// Gathers one list of states per tile, in tile order, and leaves the comparison to the rack
// function of the same name. The return value of QueryGroupStates can be ignored, as a failed
// query leaves the list empty.
CommonTileStates CommonGroupStates(const std::vector<DCtrl*>& tiles, const device::_GroupInfoGui& group)
{
    std::vector<std::vector<int>> perDevice;
    for (DCtrl* tile : tiles) {
        std::vector<device::_GROUPSTATE> states;
        QueryGroupStates(tile->GetDevice(), group, states);
        perDevice.emplace_back(states.begin(), states.end());
        // The size is 1 only in the first round. If the first device has no states, nothing can be
        // common and the other devices are not asked; a later empty list stays in and takes part
        // in the comparison.
        if (perDevice.size() == 1 && states.empty())
            return {};
    }
    const rack::CommonStates common = rack::CommonGroupStates(perDevice);
    return {common.states, common.channels};
}

// The page pointer is passed by reference so that the hook can replace it; set it before the call,
// because it may come back unchanged.
void GetGroupPageTemplate(const guiobj::CFactory*& page, int second, int typeId)
{
    Sonvard3Test1* designer = Sonvard3Test1::Instance();
    if (designer && designer->hooks.WhenGetGroupPage)
        designer->hooks.WhenGetGroupPage(page, second, typeId);
}

void BroadcastDeviceCommand(const std::array<int, 9>& values, int key)
{
    Sonvard3Test1* designer = Sonvard3Test1::Instance();
    if (designer && designer->hooks.WhenDeviceCommand)
        designer->hooks.WhenDeviceCommand(values, key);
}

rack::GroupDescription DefaultGroupTemplate()
{
    rack::GroupDescription group;
    group.name = "4CH Grp";
    group.enable = false;
    group.mode = rack::GroupMode::Template;
    return group;
}

// The caller gets a copy: changes to it reach the designer only through SetGroupTemplate.
rack::GroupDescription GetGroupTemplate()
{
    Sonvard3Test1* designer = Sonvard3Test1::Instance();
    return designer ? designer->GroupTemplate() : DefaultGroupTemplate();
}

void SetGroupTemplate(const rack::GroupDescription& group)
{
    if (Sonvard3Test1* designer = Sonvard3Test1::Instance())
        designer->SetGroupTemplate(group);
}

// A missing Ask callback counts as no, just as a missing designer does.
bool AskDesigner(const QString& text)
{
    Sonvard3Test1* designer = Sonvard3Test1::Instance();
    return designer && designer->Ask && designer->Ask(text);
}

std::uint64_t PictureRoomFor(const DCtrl& replaced)
{
    Sonvard3Test1* designer = Sonvard3Test1::Instance();
    return designer ? designer->PictureRoom(&replaced) : rack::kMaxLayoutPictureBytes;
}

void TellTextCut(std::size_t typedBytes)
{
    Sonvard3Test1* designer = Sonvard3Test1::Instance();
    // The numbers are put in after translation, by their place marks, so a translation may name
    // them in either order.
    if (designer && designer->Inform)
        designer->Inform(designer
                             ->Tr("The text has %1 bytes: a text of the rack layout keeps at most %2 bytes, so its end "
                                  "was cut.")
                             .arg(static_cast<qulonglong>(typedBytes))
                             .arg(static_cast<qulonglong>(rack::kMaxElementTextBytes)));
}

void TellPictureRefused(const PictureIntake& picture)
{
    Sonvard3Test1* designer = Sonvard3Test1::Instance();
    if (!designer || !designer->Inform)
        return;
    // A picture no longer wanted (its designer closing) goes without a word.
    const QString text = RefusalText(picture, [designer](std::string_view key) { return designer->Tr(key); });
    if (!text.isEmpty())
        designer->Inform(text);
}

void TellPictureUnread(const DCtrl& bitmap, const PictureIntake& picture)
{
    // The designer is looked up from the bitmap, where the other functions here take the process's
    // one; if none is found for it, the message is dropped.
    if (Sonvard3Test1* designer = Sonvard3Test1::Of(&bitmap))
        designer->PictureUnread(
            UnreadText(bitmap.GetName(), picture, [designer](std::string_view key) { return designer->Tr(key); }));
}

} // namespace designer
