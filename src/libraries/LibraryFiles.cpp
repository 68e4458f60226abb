/*
 * Moves library data between disk, text and object lists. A read goes through ReadLibraryText and
 * then ReadSlotList, which parses the text and checks which device it belongs to. A store thins
 * the library out with StoredLibraryCopy, and WriteLibraryText puts the resulting text on disk.
 * Both readers work on local values and hand them over last, so a failed read leaves the caller's
 * output as it was.
 */
#include "libraries/LibraryFiles.h"

#include "device/DeviceFileKinds.h"
#include "device/UserFileWriter.h"
#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectListXml.h"

#include <filesystem>

namespace libraries {

using namespace model::ObjectFlag;

bool ReadLibraryText(LibraryFileKind kind, const std::string& path, const std::string& fileKey, std::string& text)
{
    std::error_code error;
    // Paths may come from inside library files: only regular files are read, never a device or
    // a pipe that would never end.
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::string bytes;
    if (!model::ReadFileBytes(path, bytes) || bytes.empty())
        return false;
    // The name alone decides whether the bytes are deciphered; any result but 0 fails the read.
    if (IsEncipheredName(kind, path) && model::CryptClass2().Crypt(bytes, bytes, fileKey) != 0)
        return false;
    text = std::move(bytes);
    return true;
}

SlotReadError ReadSlotList(const std::string& text, const model::ObjectList* typeList, int32_t type,
                           const std::string& productName, model::ObjectList& out)
{
    if (text.empty())
        return SlotReadError::Empty;
    model::ObjectList list = typeList ? *typeList : model::ObjectList();
    // StoredLibraryCopy keeps dirty objects only, so flags copied from the description must not
    // survive into the list read here.
    list.SetDirty(-1, 0);
    if (model::LoadXML(list, text, -1, true) < 0)
        return SlotReadError::InvalidXml;
    // Type and name are compared after the load, on the list as the document left it.
    if (list.GetType() != type)
        return SlotReadError::WrongType;
    if (list.name != productName)
        return SlotReadError::WrongDevice;
    out = std::move(list);
    return SlotReadError::None;
}

model::DeviceObjectMap FilteredLibraryCopy(
    const model::DeviceObjectMap& library,
    const std::function<bool(int position, const model::ObjectList& list, const model::ObjectO& object)>& keep)
{
    model::DeviceObjectMap copy;
    copy.title = library.title;
    copy.version = library.version;
    copy.comment = library.comment;
    copy.intern_version = library.intern_version;
    for (int i = 0; i < library.GetCount(); ++i) {
        const model::ObjectList& slot = library[i];
        // Empty slots are skipped, but keep still gets the position in the source: with slot 1
        // empty, slot 2 is still reported as 2.
        if (!slot.IsEmpty())
            copy.Add(library.GetKey(i),
                     device::FilteredCopy(slot, [&](const model::ObjectO& object) { return keep(i, slot, object); }));
    }
    return copy;
}

model::DeviceObjectMap StoredLibraryCopy(const model::DeviceObjectMap& library, LibraryFileKind kind)
{
    return FilteredLibraryCopy(library, [kind](int position, const model::ObjectList&, const model::ObjectO& object) {
        if (!object.IsDirty())
            return false;
        if (kind == LibraryFileKind::SpeakerLibrary)
            return true;
        // This relies on source positions: an empty setting slot does not make the first preset
        // slot count as position 0.
        const bool setting = kind == LibraryFileKind::PresetLibrary && position == 0;
        return setting ? object.HasAny(issysparam) : object.HasAny(preset | DSPPROC);
    });
}

std::string WriteLibraryText(LibraryFileKind kind, const std::string& chosen, const std::string& text,
                             const FileForm& form, std::string& error)
{
    // The path can differ from the chosen name: "x" for a preset library becomes "x.cdlb" outside
    // Debug mode, so callers should go on with the returned one.
    const device::StoreTarget target{StorePathForMode(kind, chosen, form.debugMode), !form.debugMode};
    if (!device::WriteUserFile(target, text, form.fileKey, error))
        return {};
    return target.path;
}

} // namespace libraries
