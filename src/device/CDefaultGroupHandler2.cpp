/*
 * Forwards int values published for a group to the group's member devices, and sends the group's
 * stored values to one device on request. The constructor subscribes to every object under the
 * group id, so publications there arrive in OnDispatch, which sorts them by value type and hands
 * ints to OnIntObject. PushValuesToDevice and UpdateGroup start from the stored values instead and
 * read bands through BandValue. All paths share one numbering, four consecutive sids for each
 * band, so a change to it must be made in each of them.
 */
#include "device/CDefaultGroupHandler2.h"

#include "base/Log.h"
#include "device/GroupServices.h"
#include "model/CDispatchBase.h"

namespace device {

using model::Obj;
namespace GH = GroupHandlerObject;

namespace {
constexpr int kForce = 0x100000;
constexpr int kNameCopyFlags = 0x100010;
constexpr int kUpdateFlags = 0x320000;
constexpr int kMemberArrayFlags = 0x200;
constexpr int kFirstGroupObjectId = 1000;
constexpr int kNeutral = 1000;

// Group value kind of band object sid.
int BandKind(int sid)
{
    static constexpr int kinds[4] = {GroupBandType, GroupBandFrequency, GroupBandGain, GroupBandQ};
    // Needs sid at or above kBandSidBase, since a negative remainder would index before the table.
    // An offset of 9 gives 9 % 4 = 1, a frequency.
    return kinds[(sid - GH::kBandSidBase) % 4];
}
} // namespace

CDefaultGroupHandler2::CDefaultGroupHandler2(const GroupInfo& info_, model::CDispatchBase* hub,
                                             GroupHandlerServices* mainWindow)
    : CGroupHandler2(info_, hub, mainWindow)
{
    // A DUID the main window already knows is kept. This comes before the subscription because
    // forwarded values are sent under the DUID.
    if (!pMainWindow->IsDUID(info.duid))
        pMainWindow->GenerateDUID(info.duid, "G1CH");
    AddSubscription(info.groupid, model::kAllObjectsKey);
    SetDispatcher(hub);
    SubscribeAll();
}

CDefaultGroupHandler2::~CDefaultGroupHandler2()
{
    // Stopped here and not left to the base class: once this body ends, a virtual call no longer
    // reaches this class's OnDispatch.
    StopDispatch();
}

void CDefaultGroupHandler2::SetName(const std::string& name)
{
    CGroupHandler2::SetName(name);
    const auto chars = model::StringToFixedBytes(name, 16);
    // The same characters go to four objects, sids 10 to 13, under the group id.
    for (int sid = 10; sid <= 13; ++sid)
        model::CDispatchObject<char>::NotifyChars(info.groupid, Obj(GH::kNameCopyId, sid), chars, kNameCopyFlags,
                                                  false);
}

int CDefaultGroupHandler2::BandValue(int sid) const
{
    const int value = ReadOwnInt(GH::kBandId, sid);
    const int kind = BandKind(sid);
    // A stored 0 for type or gain is returned as it is.
    return value == 0 && (kind == GroupBandFrequency || kind == GroupBandQ) ? kNeutral : value;
}

void CDefaultGroupHandler2::PushValuesToDevice(int devid)
{
    // The order must follow the sids from kGainSid on: k = 1 reads kGainSid + 1 and reports it as
    // GroupMute.
    const int kinds[3] = {GroupGain, GroupMute, GroupDelay};
    for (int k = 0; k < 3; ++k) {
        const int sid = GH::kGainSid + k;
        const int value = ReadOwnInt(GH::kGroupId, sid);
        PublishInts(devid, Obj(GH::kGroupId, sid), {value}, kForce, true);
        pMainWindow->Group_SetValue(devid, info.duid, kinds[k], 0, value);
    }
    const int bands = ReadOwnInt(GH::kGroupId, GH::kBandCountSid);
    // The stored count is capped at kPageBands, and a count of 0 or less sends no bands.
    for (int b = 0; b < bands && b < GH::kPageBands; ++b) {
        for (int k = 0; k < 4; ++k) {
            const int sid = GH::kBandSidBase + 4 * b + k;
            const int value = BandValue(sid);
            PublishInts(devid, Obj(GH::kBandId, sid), {value}, kForce, true);
            pMainWindow->Group_SetValue(devid, info.duid, BandKind(sid), b, value);
        }
    }
}

void CDefaultGroupHandler2::UpdateGroup(int devid)
{
    SV_LOG(base::LogDebug, "CDefaultGroupHandler::UpdateGroup: [", info.groupid, "] GroupId=", devid);
    // Publishes the same objects as PushValuesToDevice, but with other flags and without calling
    // Group_SetValue.
    for (int sid = GH::kGainSid; sid <= GH::kDelaySid; ++sid)
        PublishInts(devid, Obj(GH::kGroupId, sid), {ReadOwnInt(GH::kGroupId, sid)}, kUpdateFlags, true);
    const int bands = ReadOwnInt(GH::kGroupId, GH::kBandCountSid);
    for (int b = 0; b < bands && b < GH::kPageBands; ++b)
        for (int k = 0; k < 4; ++k) {
            const int sid = GH::kBandSidBase + 4 * b + k;
            PublishInts(devid, Obj(GH::kBandId, sid), {BandValue(sid)}, kUpdateFlags, true);
        }
}

void CDefaultGroupHandler2::OnDispatch(int, model::ObjectO* object, int)
{
    if (!object)
        return;
    if (dynamic_cast<model::ObjectT<int>*>(object)) {
        OnIntObject(*object);
    } else if (dynamic_cast<model::ObjectT<float>*>(object)) {
        // Group objects carry no floats; tell the user without holding up the publisher.
        pMainWindow->ShowGroupMessage("float:OBJ(" + std::to_string(object->id) + "," + std::to_string(object->sid) +
                                      ")\n");
    }
}

void CDefaultGroupHandler2::OnIntObject(const model::ObjectO& object)
{
    if (object.id < kFirstGroupObjectId)
        return;
    // The unchecked cast relies on OnDispatch having tested the type. An object without values
    // counts as 0.
    const auto& values = static_cast<const model::ObjectT<int>&>(object).data;
    const int v = values.empty() ? 0 : values[0];
    if (object.id == GH::kGroupId) {
        switch (object.sid) {
        case GH::kMemberArraySid:
            for (int member : Members())
                PublishInts(member, Obj(GH::kMemberArrayTargetId, GH::kMemberArrayTargetSid), values,
                           kMemberArrayFlags, true);
            return;
        case GH::kBandCountSid:
            if (!Members().empty())
                return;
            // With v = 3, bands 0 to 2 are passed 2 and the remaining ones 1.
            for (int b = 0; b < GH::kPageBands; ++b)
                SetBandShown(info.groupid, GH::kBandId, b, b < v ? 2 : 1);
            return;
        case GH::kGainSid:
        case GH::kMuteSid:
        case GH::kDelaySid:
            // The sum works only while the group kinds are numbered in the same order as the sids.
            ForwardToMembers(GroupGain + (object.sid - GH::kGainSid), 0, v);
            return;
        case GH::kTableEntrySid:
            for (int member : Members())
                pMainWindow->Group_SetValue(member, info.duid, values);
            return;
        default:
            return;
        }
    }
    // Reverses the sid formula: offset 9 is kind 9 % 4 = 1 of band 9 / 4 = 2. Lower sids are kept
    // out because BandKind cannot take them.
    if (object.id == GH::kBandId && object.sid >= GH::kBandSidBase)
        ForwardToMembers(BandKind(object.sid), (object.sid - GH::kBandSidBase) / 4, v);
}

} // namespace device
