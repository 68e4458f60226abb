/*
 * Splits old description files that hold many pages into one XML file per page. ImportOldGuis runs
 * ImportOldGuiList over a fixed table of files and adds up the counts; each run parses a file,
 * renames and relabels its pages, and writes them out.
 */
#include "app/OldGuiImport.h"

#include "guiobj/DeviceControlMap.h"
#include "model/CDispatchBase.h"
#include "model/DescriptionFiles.h"
#include "platform/AtomicFile.h"
#include "shell/ProductTable.h"

#include <QDateTime>

#include <filesystem>

namespace app {

namespace {

constexpr int kPlainFile = 1;
constexpr int kOldFileLevel = 2;

// Gives the first non-empty part of a comma-separated name: for ",,Mixer,Amp" the empty parts at 0
// and 1 are passed over and "Mixer" is returned. A name of commas alone, or none, gives an empty
// string.
std::string firstNamePart(const std::string& name)
{
    std::size_t start = 0;
    while (start < name.size()) {
        const std::size_t end = std::min(name.find(',', start), name.size());
        if (end > start)
            return name.substr(start, end - start);
        start = end + 1;
    }
    return {};
}

// Other modes add no letter, so a page "Mixer" becomes "Mixer_DEVGUI.xml" for the user and
// "Mixer_MDEVGUI.xml" for the manufacturer.
std::string modeLetter(const std::string& userMode)
{
    if (userMode == "manufacturer")
        return "M";
    if (userMode == "debug")
        return "D";
    return {};
}

} // namespace

OldGuiImportResult ImportOldGuiList(const std::string& path, const std::string& guiType, const std::string& userMode,
                                    const std::string& targetFolder, model::CDispatchBase& hub,
                                    const std::function<void(const std::string&)>& report)
{
    OldGuiImportResult result;
    std::string text;
    // A file that cannot be read or is empty yields zero counts and no message.
    if (!model::ReadFileBytes(path, text) || text.empty())
        return result;
    guiobj::DeviceControlMap pages(&hub);
    // A parse error is reported but does not end the import; the pages that were read are still
    // converted.
    if (pages.ParseXML(text, kPlainFile, kOldFileLevel, "") < 0)
        report("ImportOldGuiList: Could not parse device gui User in admin mode");
    std::error_code ec;
    // The error code only keeps this from throwing; a folder that could not be made shows up as a
    // failed write for each page.
    std::filesystem::create_directories(targetFolder, ec);
    const std::string stamp = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
    for (int i = 0; i < pages.GetCount(); ++i) {
        guiobj::CFactory& page = pages.GetPage(i);
        const std::string name = firstNamePart(page.name);
        const std::string fileName = name + "_" + modeLetter(userMode) + guiType + ".xml";
        if (name.empty() || !shell::IsPlainFileName(fileName)) {
            ++result.skipped;
            continue;
        }
        page.name = name;
        page.guityp = guiType;
        page.usermode = userMode;
        page.comment += stamp + ":Converted by Sonvard3 ";
        std::string error;
        // A failed write is reported and enters neither count, so written and skipped need not add
        // up to the number of pages.
        if (platform::WriteFileAtomically(targetFolder + "/" + fileName, page.WriteXml(), error))
            ++result.written;
        else
            report("Error saving configuration for " + fileName);
    }
    return result;
}

OldGuiImportResult ImportOldGuis(const std::string& programDir, const std::string& targetFolder,
                                 model::CDispatchBase& hub, const std::function<void(const std::string&)>& report)
{
    const struct {
        const char* file;
        const char* guiType;
        const char* userMode;
    } lists[] = {
        {"devgui.xml", "DEVGUI", "manufacturer"},
        {"devgui_user.xml", "DEVGUI", "user"},
        {"mongui.xml", "MONGUI", "user"},
        {"groupgui.xml", "GROUPGUI", "user"},
    };
    OldGuiImportResult total;
    for (const auto& list : lists) {
        const OldGuiImportResult one =
            ImportOldGuiList(programDir + "/" + list.file, list.guiType, list.userMode, targetFolder, hub, report);
        total.written += one.written;
        total.skipped += one.skipped;
    }
    return total;
}

} // namespace app
