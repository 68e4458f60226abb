/*
 * Loads the program's description files at startup and hands the results to the hub, the page
 * loader and the catalogue. StartupLoader::Run drives the imports in a fixed order, showing each
 * step in the view; most problems are reported and skipped, so startup goes on with what could be
 * read. Files come in a plain and an enciphered form, and the mode decides which are considered.
 * DescriptionCatalog is the store for the results, with one mutex guarding all its fields.
 */
#include "shell/StartupLoading.h"

#include "shell/LibraryStartup.h"

#include "base/Log.h"
#include "model/CDispatchBase.h"
#include "model/BoundedFile.h"
#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "shell/GuiDirectory.h"
#include "shell/GuiPageLoader.h"
#include "shell/ProductChecks.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <thread>

namespace shell {

namespace {

constexpr int kKeepValue = 4;
const char* const kGuiFolder = "#GUI";
const char* const kStyleFile = "style.xml";
// A few styles of the pages' controls.
constexpr std::uint64_t kMaxStyleFileBytes = std::uint64_t(1) << 20;

// Compares titles in lower case, so "Style.XML" counts as well. The lambda takes unsigned char
// because tolower is undefined for negative values.
bool isStyleFile(const std::string& name)
{
    std::string title = TitleOf(name);
    std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return title == TitleOf(kStyleFile);
}

std::string encipheredName(const std::string& name) { return name + model::kEncipheredSuffix; }

} // namespace

// Both lists grow under one lock and so stay in step, entry for entry. A type added twice is kept
// twice.
void DescriptionCatalog::AddDeviceType(const std::string& name, std::int32_t type)
{
    std::lock_guard lock(lock_);
    typeIds_.push_back(type);
    typeNames_.push_back({name, type});
}

// Returns a copy, as the other list getters do, so the caller can walk it without the lock. Two
// separate calls may see different states if a writer comes between them.
std::vector<std::int32_t> DescriptionCatalog::DeviceTypeIds() const
{
    std::lock_guard lock(lock_);
    return typeIds_;
}

std::vector<DeviceTypeName> DescriptionCatalog::DeviceTypeNames() const
{
    std::lock_guard lock(lock_);
    return typeNames_;
}

// The first entry with the type wins; an unknown type gives an empty name.
std::string DescriptionCatalog::GetNameById(std::int32_t type) const
{
    std::lock_guard lock(lock_);
    for (const auto& entry : typeNames_)
        if (entry.type == type)
            return entry.name;
    return {};
}

void DescriptionCatalog::SetProducts(PRODUCTNAMES products)
{
    std::lock_guard lock(lock_);
    products_ = std::move(products);
}

PRODUCTNAMES DescriptionCatalog::Products() const
{
    std::lock_guard lock(lock_);
    return products_;
}

// Adds to what is there, so loading a style a second time would double the text.
void DescriptionCatalog::AppendStyle(const std::string& text)
{
    std::lock_guard lock(lock_);
    style_ += text;
}

std::string DescriptionCatalog::StyleText() const
{
    std::lock_guard lock(lock_);
    return style_;
}

bool DescriptionCatalog::HasVirtualObjects() const
{
    std::lock_guard lock(lock_);
    return virtualObjects_;
}

void DescriptionCatalog::SetVirtualObjects(bool loaded)
{
    std::lock_guard lock(lock_);
    virtualObjects_ = loaded;
}

// Hub, pages, view and catalogue are kept as references and must outlive the loader.
StartupLoader::StartupLoader(LoadingContext context, model::CDispatchBase& hub, model::CDispatchObject0* sender,
                             GuiPageLoader& pages, LoadingView& view, DescriptionCatalog& catalog)
    : context_(std::move(context)), hub_(hub), sender_(sender), pages_(pages), view_(view), catalog_(catalog)
{
}

// The order matters: device objects are merged with the virtual ones, the product check needs the
// loaded GUI pages, and the libraries take the product table from the catalogue.
void StartupLoader::Run()
{
    SV_LOG(base::LogDebug, "Sonvard3::LoadingXMLFiles: START");
    view_.ShowLoading(true);
    int counter = 0;
    ImportVirtualObjects(counter);
    ImportObjectList(counter);
    ImportGroupObjects(counter);
    ImportGuiDirectory(counter);
    LoadProductNames();
    step("Init Library", counter);
    if (libraries_)
        libraries_->InitLibrary(catalog_.Products());
    // The counter was not raised for the step before, hence the + 1. When every import runs, the
    // steps count 0 to 6, with "Init Library" at 5; a skipped step, such as the style after a
    // failed folder scan, moves the later ones down by one.
    step("Reading Libraries", counter + 1);
    if (libraries_)
        libraries_->ReadLibraries(catalog_.Products(), view_);
    view_.ShowLoading(false);
    SV_LOG(base::LogDebug, "Sonvard3::LoadingXMLFiles: DONE");
}

void StartupLoader::step(const std::string& text, int value)
{
    if (context_.stepPause.count() > 0)
        std::this_thread::sleep_for(context_.stepPause);
    view_.SetStep(text, value, kLoadingTotal);
    SV_LOG(base::LogInfo, "VersionDlgC::SetStep: ", text);
}

// True only for a file that was read and has content. An empty file is reported as not found,
// while a refused one is shown with the reason for its refusal.
bool StartupLoader::readReported(const std::string& path, std::string& bytes)
{
    model::RefusedFile refused;
    const model::BoundedRead read =
        model::ReadBoundedFile(path, platform::kMaxReadBytes, model::FilePlace::Program, bytes, refused);
    if (read == model::BoundedRead::Read && !bytes.empty())
        return true;
    view_.ShowMessage(read == model::BoundedRead::Refused ? refused.Message()
                                                          : base::UserText("File '" + path + "' not found"));
    return false;
}

// The returned password also tells the form: empty means plain text, otherwise the bytes are still
// enciphered and the parser needs the key. readName is the file actually tried, for use in
// messages. The plain file counts in debug mode only, and if it is missing or empty the enciphered
// one is tried without a message.
std::string StartupLoader::readDescription(const std::string& fileName, std::string& readName, std::string& password)
{
    const std::string plainPath = context_.programDir + "/" + fileName;
    std::string bytes;
    if (context_.debugMode && model::ReadFileBytes(plainPath, bytes) && !bytes.empty()) {
        readName = fileName;
        password.clear();
        return bytes;
    }
    readName = encipheredName(fileName);
    password = context_.keys.systemKey;
    // Drops whatever the attempt at the plain file left, since bytes is returned even when the
    // next read fails.
    bytes.clear();
    readReported(context_.programDir + "/" + readName, bytes);
    return bytes;
}

void StartupLoader::ImportVirtualObjects(int& counter)
{
    step("LoadingVirtual Objects", counter++);
    base::WriteLogLine("Importing Virtual Objects");
    std::string readName, password, error;
    std::string bytes = readDescription(std::string(model::kVirtualObjectFile), readName, password);
    if (bytes.empty())
        return;
    // Parsed into a list of its own, so a damaged file leaves the hub without a half-filled list.
    auto list = std::make_unique<model::ObjectList>();
    if (model::ReadDescriptionList(*list, std::move(bytes), password, readName, error) < 0) {
        view_.ShowMessage(base::UserText("Could not parse " + std::string(password.empty() ? "virtual objects" : readName)));
        return;
    }
    // Marked before the move, so the objects are never in the hub without the flag.
    for (auto& object : *list)
        object.flags |= model::ObjectFlag::isvirtual;
    const auto created = hub_.CreateObjectList(0);
    *created = std::move(*list);
    // ImportObjectList asks for this flag before it looks up list 0. The notifications follow
    // last, when the hub already holds the complete list.
    catalog_.SetVirtualObjects(true);
    for (int i = 0; i < created->GetCount(); ++i)
        hub_.NotifyObject(0, model::Obj::FromKey(created->GetKey(i)), kKeepValue, 0, sender_);
}

void StartupLoader::ImportObjectList(int& counter)
{
    // Without virtual objects no device description is read at all, and the step is neither shown
    // nor counted.
    const auto virtualObjects = catalog_.HasVirtualObjects() ? hub_.FindObjectList(0) : nullptr;
    if (!virtualObjects) {
        base::WriteLogLine("Sonvard3::ImportObjectList: ERROR no VirtualObjectList available");
        return;
    }
    step("Loading Objects", counter++);
    base::WriteLogLine("Importing Objects");
    std::string readName, password, error;
    std::string bytes = readDescription(std::string(model::kDeviceDescriptionFile), readName, password);
    model::DeviceObjectMap& lists = hub_.GetTypeLists();
    // A parse error is only reported; the loops below still run over whatever lists the hub holds.
    // An empty result was already reported by readDescription.
    if (!bytes.empty() && model::ReadDescriptionMap(lists, std::move(bytes), password, readName, error) < 0)
        view_.ShowMessage(base::UserText("Could not parse " + readName));
    for (int i = 0; i < lists.GetCount(); ++i)
        lists[i].SetDirty(-1, 0);
    // Runs before the group file is read into the same map, so lists first added by that file are
    // neither merged here nor entered as device types. Moving ImportGroupObjects ahead of this
    // would change both.
    for (int i = 0; i < lists.GetCount(); ++i) {
        lists[i].Merge(*virtualObjects);
        catalog_.AddDeviceType(lists[i].name, lists[i].type);
    }
}

void StartupLoader::ImportGroupObjects(int& counter)
{
    step("Loading Group Objects", counter++);
    base::WriteLogLine("Importing Group-Objects");
    std::string readName, password, error;
    std::string bytes = readDescription(std::string(model::kGroupDescriptionFile), readName, password);
    if (!bytes.empty() && model::ReadDescriptionMap(hub_.GetTypeLists(), std::move(bytes), password, readName, error) < 0)
        view_.ShowMessage(base::UserText("Could not parse " + readName));
}

void StartupLoader::ImportGuiDirectory(int& counter)
{
    step("Analyzing GUI Directory", counter++);
    base::WriteLogLine("Importing GUIs");
    const std::string guiFolder = context_.programDir + "/" + kGuiFolder + "/";
    GuiDirectoryListing listing;
    // A failed scan ends the whole import, including the style step at the end.
    if (!ScanDirectory(guiFolder, "*.xml *.xml$", listing))
        return;
    base::WriteLogLine(listing.ToString());
    pages_.SetGuiTypes({"GROUPGUI", "DEVGUI", "MONGUI"});
    const bool privileged = context_.manufacturerMode || context_.debugMode;
    for (const auto& file : listing.files) {
        // The style lies in the same folder but is no page; it is read on its own below.
        if (isStyleFile(file.name))
            continue;
        const std::string path = guiFolder + file.name;
        const bool enciphered = IsEncipheredGuiFile(file.name);
        // Plain pages count only in manufacturer or debug mode; other users get the enciphered
        // ones alone. The test comes before the read, so a skipped page causes no message.
        if (!enciphered && !privileged)
            continue;
        std::string text;
        if (!readReported(path, text))
            continue;
        if (enciphered)
            model::CryptClass2().Crypt(text, text, context_.fileKey);
        // Tells the page loader which form the page came from, as the text looks alike once
        // deciphered.
        const int flags = enciphered ? kGuiFromEncipheredFile : kGuiFromPlainFile;
        // A page that cannot be parsed is only logged, and the remaining files are still loaded.
        if (pages_.LoadXML(text, flags, kGuiFolderLevel, TitleOf(file.name)) < 0)
            SV_LOG(base::LogWarning, "Could not parse file ", path);
    }
    // Has to wait for the loop, because it works from the pages loaded there.
    if (context_.manufacturerMode)
        EncipherUserPages(guiFolder, pages_.Pages(), context_.fileKey, [this](const std::string& text) { view_.ShowMessage(base::UserText(text)); });
    step("Importing style", counter++);
    importStyle();
}

void StartupLoader::importStyle()
{
    const std::string plainPath = context_.programDir + "/" + kGuiFolder + "/" + kStyleFile;
    const std::string encipheredPath = encipheredName(plainPath);
    std::string text;
    // Remembers that the user has already seen a message about a refused style, so that "not
    // found" is not shown on top of it.
    bool refusedOne = false;
    // A style refused at its bound is named; the other form may still serve.
    const auto read = [&](const std::string& path) {
        model::RefusedFile refused;
        const auto result = model::ReadBoundedFile(path, kMaxStyleFileBytes, model::FilePlace::Program, text, refused);
        if (result == model::BoundedRead::Refused) {
            view_.ShowMessage(refused.Message());
            refusedOne = true;
        }
        return result == model::BoundedRead::Read && !text.empty();
    };
    // The plain style comes first in every mode; the enciphered one is read, and deciphered in
    // place, only when the plain one is missing, empty or refused.
    if (!read(plainPath)) {
        text.clear();
        if (read(encipheredPath))
            model::CryptClass2().Crypt(text, text, context_.fileKey);
    }
    if (text.empty()) {
        if (!refusedOne)
            view_.ShowMessage(base::UserText("File '" + encipheredPath + "' not found"));
        base::WriteLogLine("ERROR on reading style.xml");
    }
    // Also reached with an empty text, which adds nothing to the catalogue.
    catalog_.AppendStyle(text);
}

void StartupLoader::LoadProductNames()
{
    const std::string plainPath = context_.programDir + "/" + std::string(kProductFile);
    const std::string encipheredPath = encipheredName(plainPath);
    std::string text;
    // Manufacturer mode prefers the plain table; both modes fall back to the enciphered one.
    if (context_.manufacturerMode && (!model::ReadFileBytes(plainPath, text) || text.empty()))
        text.clear();
    // Still empty in two cases: outside manufacturer mode, where the plain table is not tried, and
    // when the plain table gave nothing. A missing enciphered table is reported in manufacturer
    // mode only; other users start without a message.
    if (text.empty()) {
        if (model::ReadFileBytes(encipheredPath, text) && !text.empty())
            model::CryptClass2().Crypt(text, text, context_.fileKey);
        else if (context_.manufacturerMode)
            view_.ShowMessage(base::UserText("FILE productname2.xml$ not found"));
    }
    // Leaving here, or after a parse error, keeps the catalogue's products as they were.
    if (text.empty())
        return;
    PRODUCTNAMES products;
    std::string error;
    if (!products.FromXml(text, error)) {
        SV_LOG(base::LogWarning, "Sonvard3::LoadProductNames: ERROR ", error);
        view_.ShowMessage(base::UserText("Could not parse " + std::string(kProductFile)));
        return;
    }
    // Product names become folder names of the product pictures: only plain names are kept.
    std::vector<PRODUCTNAME> usable;
    // One bad name costs only its own entry: "a/b" is reported and dropped, and the others keep
    // their order. The message is built before the record is moved from, while its name is still
    // intact.
    for (auto& product : products.products) {
        if (!IsPlainFileName(product.ProductName)) {
            view_.ShowMessage(base::UserText("Product entry skipped: '" + product.ProductName + "'"));
            continue;
        }
        usable.push_back(std::move(product));
    }
    products.products = std::move(usable);
    // Checked while still local, so that readers of the catalogue get the table only after the
    // check against the loaded pages.
    CheckGUIs(products, pages_.Pages());
    catalog_.SetProducts(std::move(products));
}

} // namespace shell
