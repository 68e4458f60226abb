/*
 * Holds one library file in memory and reads it again when its file stamp has changed. Scan and
 * Head parse the heads alone, Get the whole library; both ways go through readText, which drops
 * the old results, and check, and only a Taken library is kept. The public methods lock mutex_ and
 * the private ones rely on that lock. Callers share ownership of const results, so a result they
 * hold outlives a reload.
 */
#include "libraries/DefaultLibrary.h"

#include "base/Log.h"
#include "base/XmlReading.h"
#include "libraries/LibraryFiles.h"
#include "libraries/SlotRecord.h"
#include "model/ObjectListXml.h"

namespace libraries {

namespace {
constexpr const char* kNoName = "notset";
} // namespace

DefaultLibrary::DefaultLibrary(DefaultLibrarySource source) : source_(std::move(source)) {}

DefaultLibraryRead DefaultLibrary::Scan()
{
    std::lock_guard lock(mutex_);
    // Reads even when the stamp is unchanged, and so also drops a whole library loaded before.
    return readHeads(platform::StampOfFile(source_.path));
}

std::shared_ptr<const DefaultLibraryHead> DefaultLibrary::Head() const
{
    std::lock_guard lock(mutex_);
    const auto now = platform::StampOfFile(source_.path);
    // A missing or refused file counts as current too: the answer stays null, without another
    // read, until the stamp changes.
    if (!isCurrent(now))
        readHeads(now);
    return head_;
}

std::shared_ptr<const model::DeviceObjectMap> DefaultLibrary::Get() const
{
    std::lock_guard lock(mutex_);
    const auto now = platform::StampOfFile(source_.path);
    // With a current stamp, a head without a library means only the heads were read so far. No
    // head means the file was missing or refused, and it is not tried again.
    if (!isCurrent(now) || (head_ && !library_))
        readWhole(now);
    return library_;
}

// read_ tells a file not read yet from a missing one, since both have an empty stamp.
bool DefaultLibrary::isCurrent(const std::optional<platform::FileStamp>& now) const { return read_ && now == stamp_; }

// The stamp is taken before the text is read: a file changed in between is read again next time.
bool DefaultLibrary::readText(const std::optional<platform::FileStamp>& now, std::string& text) const
{
    read_ = true;
    stamp_ = now;
    // Cleared before reading, so a failure leaves null rather than the content of an older file.
    head_.reset();
    library_.reset();
    return now && ReadLibraryText(source_.kind, source_.path, source_.fileKey, text);
}

DefaultLibraryRead DefaultLibrary::readHeads(const std::optional<platform::FileStamp>& now) const
{
    std::string text;
    if (!readText(now, text))
        return DefaultLibraryRead::Missing;
    model::DeviceObjectMap head;
    std::vector<model::listinfo> lists;
    pugi::xml_document document;
    if (!base::LoadXml(document, text) || model::ParseHeadsXML(document, source_.typeList, head, lists) < 0) {
        logUnreadable();
        return DefaultLibraryRead::Unreadable;
    }
    // check works through pointers, so lists must not grow from here on. Names it fills in are
    // lost with lists; only the three head texts are kept.
    std::vector<model::listinfo*> heads;
    for (model::listinfo& list : lists)
        heads.push_back(&list);
    const DefaultLibraryRead read = check(head, heads);
    if (read == DefaultLibraryRead::Taken)
        head_ = std::make_shared<const DefaultLibraryHead>(DefaultLibraryHead{head.title, head.version, head.comment});
    return read;
}

DefaultLibraryRead DefaultLibrary::readWhole(const std::optional<platform::FileStamp>& now) const
{
    std::string text;
    if (!readText(now, text))
        return DefaultLibraryRead::Missing;
    auto library = std::make_shared<model::DeviceObjectMap>();
    if (model::ParseXML(*library, text, -1, source_.typeList, true) < 0) {
        logUnreadable();
        return DefaultLibraryRead::Unreadable;
    }
    std::vector<model::listinfo*> heads;
    for (int i = 0; i < library->GetCount(); ++i)
        heads.push_back(&(*library)[i]);
    const DefaultLibraryRead read = check(*library, heads);
    if (read == DefaultLibraryRead::Taken) {
        // Fills the head from the same read, so a later Head call needs none of its own while the
        // stamp stays.
        head_ = std::make_shared<const DefaultLibraryHead>(
            DefaultLibraryHead{library->title, library->version, library->comment});
        library_ = std::move(library);
    }
    return read;
}

// Lists without a name are named after the file of their slot record.
DefaultLibraryRead DefaultLibrary::check(const model::DeviceObjectMap& head,
                                         const std::vector<model::listinfo*>& lists) const
{
    const bool speakers = source_.kind == LibraryFileKind::SpeakerLibrary;
    const std::string& product = source_.product.ProductName;
    // Tested before type and name, so an old library is reported as Old even if those differ too.
    if (head.intern_version.empty()) {
        SV_LOG(base::LogNote, speakers ? "Old Speaker Library, Device: " : "Old Preset Library,Device: ", product);
        return DefaultLibraryRead::Old;
    }
    for (model::listinfo* list : lists) {
        if (list->type != source_.product.Type) {
            SV_LOG(base::LogWarning,
                   speakers ? "ScanDefaultLibraries: Error on reading Preset Library: Type "
                            : "ScanDefaultLibraries: Error on reading Preset Library: type not match ",
                   product);
            return DefaultLibraryRead::Mismatch;
        }
        if (list->name != product) {
            SV_LOG(base::LogWarning,
                   speakers ? "ScanDefaultLibraries: Error on reading Preset Library: Name "
                            : "ScanDefaultLibraries: Error on reading Preset Library: name not match ",
                   product);
            return DefaultLibraryRead::Mismatch;
        }
        if (list->listname.empty()) {
            const SlotRecord record = ParseSlotRecord(list->comment);
            // The path is used only from a record of at least two parts; with fewer the list is
            // called notset.
            list->listname = record.parts < 2 ? kNoName : FileTitle(record.path);
        }
    }
    return DefaultLibraryRead::Taken;
}

void DefaultLibrary::logUnreadable() const
{
    SV_LOG(base::LogWarning, "ScanDefaultLibraries: Error on reading ",
           source_.kind == LibraryFileKind::SpeakerLibrary ? "Speaker" : "Preset", " Library: not readable ",
           source_.path);
}

} // namespace libraries
