/*
 * Splits and joins the comma-separated text that ties a library entry to its slot; the mixer's
 * import takes the slot number from it.
 */
#include "libraries/SlotRecord.h"

#include "base/NumberText.h"

namespace libraries {

SlotRecord ParseSlotRecord(std::string_view text)
{
    SlotRecord record;
    record.number = base::kIntNull;
    size_t start = 0;
    // A start equal to the size is still admitted and gives an empty part; the next start, size +
    // 1, ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view part = text.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        // Counts kept parts, not commas: "7,,Hall" gives number 7 and path "Hall" without a
        // comment. Parts after the third are counted but not stored.
        switch (record.parts++) {
        case 0: record.number = base::ScanInt(part); break;
        case 1: record.path = part; break;
        case 2:
            record.comment = part;
            record.hasComment = true;
            break;
        default: break;
        }
    }
    return record;
}

std::string FormatSlotRecord(int number, const std::string& path, const std::string& comment)
{
    return std::to_string(number) + "," + path + "," + comment;
}

std::string DeviceSlotRecord(int number, const std::string& folder, const std::string& typeName, bool speaker)
{
    return std::to_string(number) + "," + folder + "," + typeName +
           (speaker ? " Speaker Objectliste XML first shot" : " Preset Objectliste XML first shot");
}

} // namespace libraries
