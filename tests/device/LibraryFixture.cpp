/*
 * Supplies what the library tests run on: fake file services, a temporary folder, and a fixture
 * that joins a simulated device to a handler. The file choosers record the request and answer with
 * a path the test set beforehand. Connected is the main route: it adds a device, fills its stores,
 * starts the simulator, connects a handler and runs the GUI queue until the first load has
 * finished. The stores and the handler are built from the same type list, so their keys agree.
 */
#include "LibraryFixture.h"

#include "model/ObjectListXml.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace libfakes {

std::string FakeFiles::ChooseOpenFile(const device::FileSelector& selector)
{
    selectors.push_back(selector);
    return nextPath;
}

std::string FakeFiles::ChooseSaveFile(const device::FileSelector& selector)
{
    selectors.push_back(selector);
    return nextPath;
}

// The fake's maps outlive every lookup: the libraries are lent, not shared.
std::shared_ptr<const model::DeviceObjectMap> FakeFiles::FindDefaultPresetLibrary(const std::string& devName) const
{
    auto found = presetLibraries.find(devName);
    // The aliasing constructor with an empty owner gives a non-null pointer that deletes nothing.
    // It stays valid while other entries are added to the map, but not once this entry is erased.
    return found == presetLibraries.end() ? nullptr
                                          : std::shared_ptr<const model::DeviceObjectMap>(std::shared_ptr<void>(),
                                                                                          &found->second);
}

std::shared_ptr<const model::DeviceObjectMap> FakeFiles::FindDefaultSpeakerLibrary(const std::string& devName) const
{
    auto found = speakerLibraries.find(devName);
    return found == speakerLibraries.end() ? nullptr
                                           : std::shared_ptr<const model::DeviceObjectMap>(std::shared_ptr<void>(),
                                                                                           &found->second);
}

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "sv-devfiles-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern then holds the real name. On
    // failure path stays empty, and the destructor has nothing to remove.
    if (::mkdtemp(pattern.data()))
        path = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps a file system error from being thrown out of the destructor.
    std::error_code ignored;
    if (!path.empty())
        std::filesystem::remove_all(path, ignored);
}

std::string ReadAll(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, just like an empty file; use Exists
    // to tell them apart.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, closed at the end of this statement, so the bytes can be read
    // back as soon as the call returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

LibraryFixture::LibraryFixture(int presets_)
    : presets(presets_)
    , source(LibraryTypeList(presets_))
    , simulator(source)
{
    files.folder = temp.Path();
    hub.GetTypeLists().Add(kLibraryType, LibraryTypeList(presets));
}

// The devices member is destroyed before the simulator, so the simulator must stop first or it
// could still call stores that are gone.
LibraryFixture::~LibraryFixture() { simulator.Stop(); }

std::unique_ptr<LibraryTestHandler> LibraryFixture::MakeHandler()
{
    device::DeviceInfo info;
    info.Type = kLibraryType;
    info.DevName = kLibraryDevName;
    info.UserName = "Stage left";
    info.LibName = "Factory";
    info.Version = 3;
    info.SpkLib = "Cabinets";
    info.SpkVersion = 2;
    // The hub takes the list and returns the devid under which the handler will find it, so this
    // comes before the handler is built.
    info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(LibraryTypeList(presets)));
    auto handler = std::make_unique<LibraryTestHandler>(info, &hub, app.Services(), presets);
    handler->SetFileServices(&files);
    // This is a bare pointer; the caller owns the handler and must keep it alive while it is
    // looked up by devid.
    files.handlers[info.devid] = handler.get();
    return handler;
}

SimLibraryDevice& LibraryFixture::NewDevice()
{
    // Held by pointer so that the returned reference survives growth of the vector.
    devices.push_back(std::make_unique<SimLibraryDevice>());
    return *devices.back();
}

std::unique_ptr<LibraryTestHandler> LibraryFixture::Connected(SimLibraryDevice& target)
{
    std::string error;
    target.device =
        simulator.AddDevice("127.0.19." + std::to_string(nextAddress++), 0, kLibraryType, error);
    if (!target.device)
        return nullptr;
    // Texts are words of four characters on the device.
    for (const model::ObjectO& object : LibraryTypeList(presets))
        if (object.id == device::DeviceObject::kNameId)
            target.device->Store().Put(sim::SimObject::Ints(object.id, object.sid, {0, 0, 0, 0}));
    target.control = std::make_unique<sim::ControlObjects>(source.Keys());
    // The stores refer to the control objects, which therefore have to exist first.
    target.stores = std::make_unique<sim::LibraryStores>(*target.control, LibraryKeys(LibraryTypeList(presets)));
    target.device->SetBehaviour(target.stores.get());
    simulator.Start();
    auto handler = MakeHandler();
    handler->SetPhysical();
    handler->InitDevice();
    if (handler->Connect(target.device->Address(), target.device->Port()) != 0)
        return nullptr;
    auto* raw = handler.get();
    // The end of the load is reported through the GUI queue, so this thread has to run that queue
    // while waiting; it gives up after five seconds.
    if (!app.gui.RunUntil([raw] { return raw->LoadsDone() >= 1; }, 5000))
        return nullptr;
    return handler;
}

int LibraryFixture::Value(LibraryTestHandler& handler, int id, int sid)
{
    // If the read leaves value untouched, the caller sees -12345.
    int value = -12345;
    handler.GetObjValueI32(handler.GetDeviceKey(), id, sid, value);
    return value;
}

} // namespace libfakes
