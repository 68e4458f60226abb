// The beam models' export of their array as a GLL configuration text, and the speaker-export
// entries of the device menu.

#include "models/ModelHandler.h"

#include "base/Log.h"
#include "device/DeviceFileServices.h"
#include "device/UserFileWriter.h"
#include "models/BeamArray.h"
#include "models/GllConfigWriter.h"

#include <optional>
#include <string>

namespace models {

namespace {
constexpr int kExportImage = 20;
constexpr const char* kNoArrayToExport =
    "The device holds an element count its array cannot have: nothing was exported.";
} // namespace

std::vector<ModelHandler::MenuEntry> ModelHandler::SpeakerExportMenu()
{
    std::vector<MenuEntry> entries;
    for (int n = 1; n <= traits_.speakerExportChannels; ++n)
        entries.push_back({false, "Export Speaker channel " + std::to_string(n) + " to File", kExportImage,
                           [this, n] { StoreSpeakerToDiskDlg(n - 1); }});
    return entries;
}

std::vector<ModelHandler::MenuEntry> ModelHandler::XGLCExportMenu()
{
    if (!beamArray_)
        return {};
    return {{true, beamArray_->Traits().gllMenuText, kExportImage, [this] { ExportXGLC(); }}};
}

// One element filter per element of the array, beam 1's elements first, then beam 2's; an
// element neither beam covers gets no gain and no delay. A total the device cannot hold (beyond
// its described range or the array's outputs) makes no text: no box is named and no filter
// counted from it.
std::optional<std::string> ModelHandler::GllConfigurationText()
{
    const std::optional<int> total = beamArray_ ? HeldArrayTotal() : std::nullopt;
    if (!total)
        return std::nullopt;
    const BeamTraits& texts = beamArray_->Traits();
    GllConfiguration root;
    root.header = texts.gllHeader;
    GllBox& box = root.boxes.emplace_back();
    box.boxType = texts.gllBoxPrefix + std::to_string(*total) + ".0";
    GllInput& input = box.inputs.emplace_back();
    std::vector<float> delays, gains;
    for (int beam = 0; beam < 2; ++beam) {
        std::vector<float> d, g;
        beamArray_->BeamLists(beam, d, g);
        delays.insert(delays.end(), d.begin(), d.end());
        gains.insert(gains.end(), g.begin(), g.end());
    }
    for (int i = 0; i < *total; ++i) {
        GllElementFilter& filter = input.filters.emplace_back();
        filter.number = i + 1;
        filter.gain = size_t(i) < gains.size() ? gains[size_t(i)] : 0.0f;
        filter.SetDelay(size_t(i) < delays.size() ? delays[size_t(i)] : 0.0f);
    }
    return root.Render();
}

int ModelHandler::RefuseExport()
{
    int held = 0;
    GetObjValueI32(GetDeviceKey(), 15, 21, held);
    SV_LOG(base::LogWarning, traits_.className, "::ExportXGLC: ERROR OBJ(15,21)=", held, " is no element total of ",
           "an array of ", ArrayOutputs(), " outputs; nothing exported");
    pFiles->ErrorPrompt(kNoArrayToExport);
    return -2;
}

// The total is checked before the user is asked for a file and again before the file is written:
// another controller may change it meanwhile.
int ModelHandler::ExportXGLC()
{
    if (!beamArray_ || !pFiles)
        return -1;
    const std::optional<int> total = HeldArrayTotal();
    if (!total)
        return RefuseExport();
    device::FileSelector selector;
    selector.title = "Export XGLC File";
    selector.typeName = "XGLC File";
    selector.patterns = "*.xglc";
    selector.defaultExtension = "*.xglc";
    selector.folder = pFiles->GetProgramFolder();
    selector.fileName = beamArray_->Traits().gllFilePrefix + std::to_string(*total);
    std::string path = pFiles->ChooseSaveFile(selector);
    if (path.empty())
        return -1;
    if (!device::EndsWith(path, ".xglc"))
        path += ".xglc";
    const std::optional<std::string> text = GllConfigurationText();
    if (!text)
        return RefuseExport();
    std::string error;
    if (!device::WriteUserFile(device::StoreTarget{path, false}, *text, {}, error)) {
        SV_LOG(base::LogWarning, traits_.className, "::ExportXGLC: ERROR writing ", path, ": ", error);
        pFiles->ErrorPrompt("Could not write file " + path);
        return -3;
    }
    return 0;
}

} // namespace models
