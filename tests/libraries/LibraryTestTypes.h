#pragma once

// Two small device types for the library tests: "NV-P44" (type 120: 3 presets, 2 speakers from
// number 4) and "NV-P12" (type 110: 2 presets, no speakers), with setting, preset, DSP and
// speaker objects; a catalog over them; a temporary folder; messages recorded.

#include "LibraryFixture.h"

#include "libraries/LibraryCatalog.h"
#include "libraries/LibraryMessages.h"
#include "libraries/LibraryMixer.h"

#include <deque>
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
// The mixer's dialogs: messages recorded, questions answered from a list (true when it is empty).
class RecordedMixerDialogs final : public libraries::MixerDialogs {
public:
    void Exclamation(const std::string& text, bool) override { exclamations.push_back(text); }
    void Information(const std::string& text, bool) override { informations.push_back(text); }
    bool Ask(const std::string&, const std::string& text, const std::string&, const std::string&, bool) override
    {
        questions.push_back(text);
        if (answers.empty())
            return true;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Tell(const std::string&, const std::string& text, const std::string&, bool) override { tells.push_back(text); }
    void StartProgress(int total, const std::string&) override { progressTotal = total; }
    void SetProgress(int, int, const std::string& text) override { progressTexts.push_back(text); }
    void EndProgress() override { ++progressEnds; }
    void Clear()
    {
        exclamations.clear();
        informations.clear();
        questions.clear();
        tells.clear();
        progressTexts.clear();
    }

    std::vector<std::string> exclamations, informations, questions, tells, progressTexts;
    std::deque<bool> answers;
    int progressTotal = 0;
    int progressEnds = 0;
};

class TempFolder : public libfakes::TempFolder {
public:
    std::string File(const std::string& name) const { return Path() + "/" + name; }
};

using libfakes::ReadAll;
// Writes the file, making its folders.
void WriteAll(const std::string& path, const std::string& bytes);
std::string Encipher(const std::string& text, const std::string& key = kFileKey);

} // namespace libtests
