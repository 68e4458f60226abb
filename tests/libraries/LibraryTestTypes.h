#pragma once

// Two small device types for the library tests: "NV-P44" (type 120: 3 presets, 2 speakers from
// number 4) and "NV-P12" (type 110: 2 presets, no speakers), with setting, preset, DSP and
// speaker objects; a catalog over them; a temporary folder; messages recorded.

#include "LibraryFixture.h"

#include "libraries/LibraryCatalog.h"
#include "libraries/LibraryMessages.h"
#include "model/DeviceObjectMap.h"

#include <string>
#include <vector>

namespace libtests {

inline constexpr int kSpeakerType = 120;
inline constexpr const char* kSpeakerProduct = "NV-P44";
inline constexpr int kPresetType = 110;
inline constexpr const char* kPresetProduct = "NV-P12";
inline constexpr const char* kFileKey = "Qv8#LmtNordvik Audio Systems";

const model::DeviceObjectMap& TestTypes();
std::vector<libraries::ProductEntry> TestProducts();

class RecordedMessages final : public libraries::LibraryMessages {
public:
    void Exclamation(const std::string& text, bool translate) override
    {
        exclamations.push_back(text);
        translated.push_back(translate);
    }
    void Information(const std::string& text, bool) override { informations.push_back(text); }
    void Clear()
    {
        exclamations.clear();
        informations.clear();
        translated.clear();
    }

    std::vector<std::string> exclamations;
    std::vector<std::string> informations;
    std::vector<bool> translated;
};

// A temporary folder that goes with the test, and its files.
class TempFolder : public libfakes::TempFolder {
public:
    std::string File(const std::string& name) const { return Path() + "/" + name; }
};

using libfakes::ReadAll;
// Writes the file, making its folders.
void WriteAll(const std::string& path, const std::string& bytes);
std::string Encipher(const std::string& text, const std::string& key = kFileKey);

} // namespace libtests
