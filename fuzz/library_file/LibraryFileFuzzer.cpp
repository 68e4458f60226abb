// Feeds arbitrary text to the library readers of the library dialog (a preset and a speaker
// library into their pages, a single file into a slot), of the library mixer (an import into
// its main and auxiliary libraries) and to the overview's head scan: whatever the text, reading
// ends without a crash, the pages keep their slot counts, and the mixer's libraries keep the
// slot counts of their type.

#include "base/XmlReading.h"
#include "libraries/LibraryDialogModel.h"
#include "libraries/LibraryFiles.h"
#include "libraries/LibraryMixer.h"
#include "libraries/MixerLoader.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectListXml.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Takes the place of a user: the question is answered yes, and messages and progress are dropped,
// so an import never waits for anyone.
class Quiet final : public libraries::MixerDialogs {
public:
    void Exclamation(const std::string&, bool) override {}
    void Information(const std::string&, bool) override {}
    bool Ask(const std::string&, const std::string&, const std::string&, const std::string&, bool) override
    {
        return true;
    }
    void Tell(const std::string&, const std::string&, const std::string&, bool) override {}
    void StartProgress(int, const std::string&) override {}
    void SetProgress(int, int, const std::string&) override {}
    void EndProgress() override {}
};

// Built on the first call and shared by all later inputs, so the fixed description is parsed once
// per process. It is handed out const, so that one input does not change what the next is read
// against.
const model::DeviceObjectMap& Types()
{
    static const model::DeviceObjectMap types = [] {
        const std::string object = "<object name=\"g\" id=\"26\" sid=\"10\" dtype=\"int\"><readable/><writeable/>"
                                   "<preset/><ch c=\"0\"/><count>1</count><def><int>0</int></def>"
                                   "<initial><def/></initial></object>";
        const std::string count = "<object name=\"n\" id=\"5\" sid=\"4\" dtype=\"int\"><count>1</count>"
                                  "<def><int>3</int></def><initial><def/></initial></object>"
                                  "<object name=\"s\" id=\"5\" sid=\"5\" dtype=\"int\"><count>1</count>"
                                  "<def><int>2</int></def><initial><def/></initial></object>";
        // Type 120 and the name NV-P44 must stay equal to those in the product entries and in the
        // FindList, ReadSlotList and SlotCount calls below, which look this device up.
        const std::string text = "<root><objectlist><head><deviceinfo><type>120</type><name>NV-P44</name>"
                                 "</deviceinfo></head><body>" + object + count + "</body></objectlist></root>";
        model::DeviceObjectMap map;
        std::string error;
        // A negative result means the built-in text itself did not read. The run stops at once, as
        // every later check would otherwise work against an empty or partial map.
        if (model::ReadDescriptionMap(map, text, "", "fuzz types", error) < 0)
            std::abort();
        return map;
    }();
    return types;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Quiet quiet;
    libraries::LibraryDialogModel dialog(quiet, [] { return libraries::FileForm{"fuzz key 12345", true}; }, "/nowhere");
    dialog.InitLibrary(std::make_unique<libraries::LibraryCatalog>(Types(), std::vector<libraries::ProductEntry>{
                                                                                {"NV-P44", 120}}),
                       {{{"NV-P44", 120}}, {{"NV-P44", 120}}});
    // The same text goes to both pages, so each also meets libraries meant for the other. The
    // count is taken after InitLibrary and before the load, and must hold whatever the load made
    // of the text.
    for (libraries::LibraryPage* page : {&dialog.Presets(), &dialog.Speakers()}) {
        const int slots = page->SlotCount();
        page->LoadLibraryText(text);
        if (page->SlotCount() != slots)
            std::abort();
    }
    model::ObjectList list;
    const auto error = libraries::ReadSlotList(text, Types().FindList(120), 120, "NV-P44", list);
    // Only a read that reports no error is held to a result: its list must be of the type asked
    // for. After an error the list is not checked.
    if (error == libraries::SlotReadError::None && list.GetType() != 120)
        std::abort();
    libraries::LibraryMixer mixer({quiet, [] { return libraries::FileForm{"fuzz key 12345", true}; }, "/nowhere"});
    mixer.SetCatalog(std::make_unique<libraries::LibraryCatalog>(Types(), std::vector<libraries::ProductEntry>{
                                                                               {"NV-P44", 120}}));
    mixer.FillLibMixerTypes({true, false, false, {}});
    for (const auto kind : {libraries::MixerKind::Preset, libraries::MixerKind::Speaker}) {
        // New libraries are made once per kind, before both imports. The auxiliary one is imported
        // first and the main one second, so the second import runs on a mixer that has already
        // taken the text once.
        mixer.Loader().NewLibMixerLibs(kind);
        for (const bool main : {false, true}) {
            mixer.Loader().ImportLibraryText(kind, text, main);
            const auto& library = main ? mixer.Tab(kind).main : mixer.Tab(kind).aux;
            if (library.entries.GetCount() != mixer.SlotCount(kind, 120))
                std::abort();
        }
    }
    pugi::xml_document document;
    model::DeviceObjectMap head;
    std::vector<model::listinfo> lists;
    // The head scan works on a parsed document, so text that does not load as XML skips it. Its
    // results are compared with nothing; the scan only has to finish.
    if (base::LoadXml(document, text))
        model::ParseHeadsXML(document, Types().FindList(120), head, lists);
    return 0;
}
