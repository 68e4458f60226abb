/*
 * Pairs real devices with planned ones and has SystemDevices carry out each merge.
 * MergeDeviceLists walks the real devices in order, and a planned record leaves the list once it
 * is merged, so later devices cannot take it again. Each real device ends up either in the
 * result's pairs or in its failures, with one reason. The object holds the current run's real
 * devices as state for the name check, so one merger must not run two merges at once.
 */
#include "sysfile/DeviceMerger.h"

#include "base/Log.h"
#include "device/CDeviceHandler.h"
#include "sysfile/SystemDevices.h"

#include <algorithm>

namespace sysfile {

namespace {

// Checked in every pass, so an equal serial number, address or name never pairs devices of
// different type or device name.
bool SameKind(const device::DeviceInfo& a, const device::DeviceInfo& b)
{
    return a.Type == b.Type && a.DevName == b.DevName;
}

// The connection text, empty for a device without a connection.
std::string AddressOf(const device::DeviceInfo& info)
{
    return info.Con.Kind == device::ConNotSet ? std::string() : info.Con.Text;
}

// A planned record linked to a serial number stands for that device alone.
bool IsBoundElsewhere(const device::DeviceInfo& plan, const device::DeviceInfo& real)
{
    // A plan with serial 7 is closed to a real device with serial 9, even if address or name
    // agree; a plan with -1 is open to both.
    return plan.Serial != -1 && plan.Serial != real.Serial;
}

// Indexed by the Pass value, so the texts must stay in the order Serial, Address, Name.
const char* PassText(int pass)
{
    static const char* const texts[] = {"MERGE: By Serial: real=", "MERGE: By Adress: real=", "MERGE: By Name: real="};
    return texts[pass];
}

} // namespace

std::string MergeResult::Text() const { return base::EnglishText(Message()); }

base::UserText MergeResult::Message() const
{
    return base::UserText("MERGE RESULT: merged=%1 not merged=%2", {std::to_string(merged), std::to_string(notMerged)});
}

std::vector<device::DeviceInfo> CollectDevices(SystemDevices& devices, bool physical)
{
    std::vector<device::DeviceInfo> out;
    // The second test flips with physical: real devices are taken when they have no place in the
    // rack, virtual ones when they have one.
    for (device::CDeviceHandler* handler : devices.GetDeviceHandlers())
        if (handler->IsPhysical() == physical && handler->IsPlacedInRack() != physical)
            out.push_back(handler->GetDeviceInfo());
    return out;
}

MergeResult DeviceMerger::MergeVirtualSystemWithNetwork()
{
    return MergeDeviceLists(CollectDevices(devices, false), CollectDevices(devices, true));
}

// The planned list is taken by value because records are erased from it during the run; the
// caller's list stays whole.
MergeResult DeviceMerger::MergeDeviceLists(std::vector<device::DeviceInfo> planned,
                                           const std::vector<device::DeviceInfo>& real)
{
    // Kept complete for the whole run, so IsNameUnique also counts real devices that are already
    // merged.
    realInRun = real;
    MergeResult result;
    const int n = int(real.size());
    if (progress)
        progress->StartMerge(n);
    SV_LOG(base::LogInfo, "MERGING Devices. Count=", n);
    for (const device::DeviceInfo& device : real) {
        // The loop goes on after a cancel instead of breaking off, so that each remaining device
        // gets its own failure entry.
        if (cancel && cancel->load()) {
            Fail(device, base::UserText("the merge was cancelled"), result);
            continue;
        }
        const int index = FindDeviceAndMerge(device, planned, result);
        if (index >= 0)
            planned.erase(planned.begin() + index);
    }
    result.notMerged = n - result.merged;
    SV_LOG(base::LogInfo, result.Text());
    Step(result.Message());
    realInRun.clear();
    return result;
}

int DeviceMerger::FindDeviceAndMerge(const device::DeviceInfo& real, const std::vector<device::DeviceInfo>& planned,
                                     MergeResult& result)
{
    const base::UserText step("Merging DeviceName=%1 DevId=%2", {real.UserName, std::to_string(real.devid)});
    SV_LOG(base::LogDebug, base::EnglishText(step));
    Step(step);
    if (real.Serial == -1) {
        SV_LOG(base::LogWarning,
               "Sonvard3::FindDeviceAndMerge: ERROR physical Device with no serail number not allowed. ", real.devid);
        Fail(real, base::UserText("the device has no serial number"), result);
        return -1;
    }
    // The passes run from the strongest evidence to the weakest, and the first candidate found is
    // final: when its merge is refused or its name is ambiguous, no later pass is tried.
    for (Pass pass : {Pass::Serial, Pass::Address, Pass::Name}) {
        const int index = FindCandidate(real, planned, pass);
        if (index < 0)
            continue;
        if (pass == Pass::Name && !IsNameUnique(real, planned)) {
            Fail(real, base::UserText("its name is not unique, so the planned device cannot be told by name"), result);
            return -1;
        }
        SV_LOG(base::LogInfo, PassText(int(pass)), real.devid, " and virtual=", planned[index].Serial);
        return Merge(real, planned[index], result) == 0 ? index : -1;
    }
    Fail(real, base::UserText("no planned device of its type has its serial number, address or name"), result);
    return -1;
}

int DeviceMerger::FindCandidate(const device::DeviceInfo& real, const std::vector<device::DeviceInfo>& planned,
                                Pass pass) const
{
    const std::string address = AddressOf(real);
    // An empty address or name must not count as a match, or two devices that both lack one would
    // be paired.
    if ((pass == Pass::Address && address.empty()) || (pass == Pass::Name && real.UserName.empty()))
        return -1;
    for (int i = 0; i < int(planned.size()); ++i) {
        const device::DeviceInfo& plan = planned[i];
        if (!SameKind(plan, real))
            continue;
        // A caller has already turned away a real serial of -1, so the serial pass cannot match a
        // plan without a serial number. The other passes need the check for a foreign serial,
        // since they compare weaker marks.
        const bool match = pass == Pass::Serial    ? plan.Serial == real.Serial
                           : pass == Pass::Address ? !IsBoundElsewhere(plan, real) && AddressOf(plan) == address
                                                   : !IsBoundElsewhere(plan, real) && plan.UserName == real.UserName;
        if (match)
            return i;
    }
    return -1;
}

// Pairing by name is only sound while one real device and one planned record carry the name.
bool DeviceMerger::IsNameUnique(const device::DeviceInfo& real, const std::vector<device::DeviceInfo>& planned) const
{
    const auto sameName = [&](const device::DeviceInfo& other) {
        return SameKind(other, real) && other.UserName == real.UserName;
    };
    const auto candidates = std::count_if(planned.begin(), planned.end(), [&](const device::DeviceInfo& plan) {
        return sameName(plan) && !IsBoundElsewhere(plan, real);
    });
    // Two real devices called "Amp" of one kind block the name pass for both, even after one was
    // merged by serial. The test is <= 1 rather than == 1 because the run list is empty when
    // FindDeviceAndMerge is called directly.
    return candidates == 1 && std::count_if(realInRun.begin(), realInRun.end(), sameName) <= 1;
}

int DeviceMerger::Merge(const device::DeviceInfo& real, const device::DeviceInfo& plan, MergeResult& result)
{
    // The planned id comes first and the real id second, the same order as in pairs. Counters and
    // pairs change only after code 0, so a refused plan stays available to later devices.
    const int code = devices.MergeDevice(plan.devid, real.devid);
    if (code != 0) {
        Fail(real, base::UserText("the device refused the merge (%1)", {std::to_string(code)}), result);
        return code;
    }
    ++result.merged;
    result.pairs.push_back({plan.devid, real.devid});
    return 0;
}

void DeviceMerger::Fail(const device::DeviceInfo& real, base::UserText reason, MergeResult& result) const
{
    // The reason is logged before the next statement moves it into the result; swapping the two
    // would log a moved-from text.
    SV_LOG(base::LogNote, "Sonvard3::FindDeviceAndMerge: not merged DevId=", real.devid, ": ", base::EnglishText(reason));
    result.failures.push_back({real.devid, real.UserName, std::move(reason)});
}

void DeviceMerger::Step(const base::UserText& text) const
{
    if (progress)
        progress->ShowMergeStep(text);
}

} // namespace sysfile
