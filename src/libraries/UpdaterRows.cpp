/*
 * Turns the device list into grid rows and picks out those that are outdated. UpdaterRows stores
 * the states the index reports, and StateText and MarkOld interpret them by the same two codes.
 */
#include "libraries/UpdaterRows.h"

namespace libraries {

namespace {
constexpr int kCurrent = 1;
constexpr int kOld = 2;
} // namespace

const char* StateText(int state)
{
    // A state other than 1 or 2, such as 0, gives an empty text.
    return state == kCurrent ? "ACTUAL" : state == kOld ? "UPDATE" : "";
}

std::vector<UpdaterRow> UpdaterRows(const std::vector<std::pair<device::DeviceInfo, bool>>& devices,
                                    const LibraryIndex* index)
{
    std::vector<UpdaterRow> rows;
    for (size_t k = 0; k < devices.size(); ++k) {
        const auto& [info, physical] = devices[k];
        if (!physical)
            continue;
        UpdaterRow row;
        // Holds the list position, not the row number: with a planned device in front, the first
        // row has index 1.
        row.index = static_cast<int>(k);
        row.typeName = info.DevName;
        row.ip = info.Con.IpToString();
        row.type = info.Type;
        row.userName = info.UserName;
        row.serial = info.Serial;
        row.presetLibrary = info.LibName;
        row.presetVersion = info.Version;
        row.speakerLibrary = info.SpkLib;
        row.speakerVersion = info.SpkVersion;
        row.firmware = info.Name + " V" + std::to_string(info.HwVersion) + "." + std::to_string(info.SwVersion);
        row.devid = info.devid;
        if (index)
            row.states = index->CheckVersion(info);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<bool> MarkOld(const std::vector<UpdaterRow>& rows, int kind)
{
    std::vector<bool> marks;
    for (const UpdaterRow& row : rows) {
        // Any kind other than 0 and 1 selects the firmware state.
        const int state = kind == 0 ? row.states.preset : kind == 1 ? row.states.speaker : row.states.firmware;
        marks.push_back(state == kOld);
    }
    return marks;
}

} // namespace libraries
