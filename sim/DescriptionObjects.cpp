/*
 * Turns a device description into what simulated devices start with, kept per device type. Load
 * reads and parses the file into a map of object lists, and Add converts each list into plain
 * values and into the keys of the objects that the memories keep. The lookups then return copies,
 * or empty results for a type that was not described.
 */
#include "sim/DescriptionObjects.h"

#include "model/CipherKeys.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectT.h"

namespace sim {

namespace {
// Ids from here up are the program's own objects; a device never holds them.
constexpr std::uint16_t kFirstProgramId = 1000;
} // namespace

std::vector<SimObject> SimObjectsOf(const model::ObjectList& list)
{
    std::vector<SimObject> objects;
    for (const model::ObjectO& object : list) {
        if (object.id >= kFirstProgramId)
            continue;
        // The element type is known only from the object's dynamic type; an object of another
        // element type is left out.
        if (const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object))
            objects.push_back(SimObject::Ints(object.id, object.sid, ints->data));
        else if (const auto* floats = dynamic_cast<const model::ObjectT<float>*>(&object))
            objects.push_back(SimObject::Floats(object.id, object.sid, floats->data));
        else if (const auto* chars = dynamic_cast<const model::ObjectT<char>*>(&object))
            objects.push_back(SimObject::Text(object.id, object.sid, std::string(chars->data.begin(), chars->data.end())));
    }
    return objects;
}

LibraryKeys LibraryKeysOf(const model::ObjectList& list)
{
    using namespace model::ObjectFlag;
    LibraryKeys keys;
    for (const model::ObjectO& object : list) {
        if (object.id >= kFirstProgramId)
            continue;
        // The three tests are independent, so one object can be in several lists.
        if (object.HasAny(preset))
            keys.preset.push_back(object.Key());
        if (object.HasAny(SPKLIB)) {
            // The list grows to the highest channel met: a first object on channel 2 makes three
            // entries, of which 0 and 1 stay empty until an object names them.
            const auto output = static_cast<std::size_t>(object.GetChannel());
            if (keys.speakerOfOutput.size() <= output)
                keys.speakerOfOutput.resize(output + 1);
            keys.speakerOfOutput[output].push_back(object.Key());
        }
        // Comparing against both flags at once takes objects with issysparam set and DSPPROC
        // clear; with both set the masked value differs and the object is left out.
        if ((object.flags & (issysparam | DSPPROC)) == issysparam)
            keys.setting.push_back(object.Key());
    }
    // The first output's objects also serve as the general speaker list; this list can be empty
    // when only later outputs have objects.
    if (!keys.speakerOfOutput.empty())
        keys.speaker = keys.speakerOfOutput.front();
    return keys;
}

bool DescriptionObjects::Load(const std::string& path, std::string& error, std::string_view systemKey)
{
    std::string bytes;
    if (!model::ReadFileBytes(path, bytes)) {
        error = path + ": cannot be read";
        return false;
    }
    // The last character of the path decides, not the content. An enciphered file uses the
    // caller's key, or the default one when none is given.
    const bool enciphered = !path.empty() && path.back() == model::kEncipheredSuffix;
    const std::string key(enciphered ? (systemKey.empty() ? model::kDefaultSystemKey : systemKey) : "");
    model::DeviceObjectMap map;
    if (model::ReadDescriptionMap(map, std::move(bytes), key, path, error) != 0)
        return false;
    // Reached only after the whole file has been read, so a failed Load leaves the types held
    // before unchanged.
    for (int i = 0; i < map.GetCount(); ++i)
        Add(map[i]);
    return true;
}

void DescriptionObjects::Add(const model::ObjectList& list)
{
    // A list for a type already held replaces its objects and profile; nothing is merged.
    Type& type = types_[list.type];
    type.objects = SimObjectsOf(list);
    type.profile = {list.name, LibraryKeysOf(list), list.swver};
}

std::vector<SimObject> DescriptionObjects::ObjectsOf(int deviceType) const
{
    const auto found = types_.find(deviceType);
    return found == types_.end() ? std::vector<SimObject>{} : found->second.objects;
}

TypeProfile DescriptionObjects::ProfileOf(int deviceType) const
{
    const auto found = types_.find(deviceType);
    return found == types_.end() ? TypeProfile{} : found->second.profile;
}

std::vector<int> DescriptionObjects::Types() const
{
    // In ascending order, as the map is sorted by type.
    std::vector<int> types;
    for (const auto& [type, described] : types_)
        types.push_back(type);
    return types;
}

} // namespace sim
