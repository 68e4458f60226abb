#pragma once

// The slot record of a library entry, kept in its list's head "comment": the slot number, the
// path of the file the slot was read from and the slot's comment, joined by ",". Reading splits
// at every "," and drops empty parts. Pure functions; any thread.

#include <string>
#include <string_view>

namespace libraries {

struct SlotRecord {
    int parts = 0;           // non-empty comma-separated parts
    int number = 0;          // leading decimal number of the first part; null (base::kIntNull) when none
    std::string path;        // second part
    std::string comment;     // third part
    bool hasComment = false;
};

SlotRecord ParseSlotRecord(std::string_view text);
// "number,path,comment": the record the library dialog writes.
std::string FormatSlotRecord(int number, const std::string& path, const std::string& comment);
// "%d,%s,%s Preset Objectliste XML first shot" (speaker: "... Speaker Objectliste ..."): the
// record of libraries read from devices and written by the library mixer.
std::string DeviceSlotRecord(int number, const std::string& folder, const std::string& typeName, bool speaker);

} // namespace libraries
