/*
 * Builds default libraries, firmware releases and FIR sample files and writes them below a program
 * folder. For the libraries, a product's object list is copied once per slot, the dirty flag marks
 * which objects belong to that slot, and the result is turned into XML and stored both plain and
 * enciphered. A firmware release starts from a generated image, whose checksum goes into an
 * encrypted configuration beside it. File output goes through Write, which puts the path and
 * reason into the caller's error text, and the first failure ends the run with the files written
 * so far left in place.
 */
#include "LibraryData.h"

#include "base/NumberText.h"
#include "device/DeviceFileKinds.h"
#include "firmware/FirmwareConfigDecoder.h"
#include "libraries/LibraryDialogModel.h"
#include "libraries/LibraryFiles.h"
#include "libraries/LibraryScanner.h"
#include "libraries/SlotRecord.h"
#include "model/CRijndael.h"
#include "model/CryptClass2.h"
#include "model/DescribedFirmware.h"
#include "model/ObjectListXml.h"
#include "model/ObjectT.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace datatool {

namespace {
using namespace model::ObjectFlag;
using libraries::LibraryFileKind;

// Objects with this id or a higher one are kept out of library slots and device settings.
constexpr uint16_t kFirstProgramObject = 60000;
// The factory presets: the first slots of every preset library; the others stay free.
constexpr const char* kPresetNames[] = {"Flat",       "Speech", "Music",    "Live Band", "Dance", "Theatre",
                                        "Conference", "Cinema", "Foldback", "Sub Boost", "Night", "Outdoor"};

int FirstValue(const model::ObjectList& type, uint16_t sid, int fallback)
{
    // The cast gives null both for a missing object and for one that holds another data type, so
    // these cases and an empty value all end in the fallback. Callers choose it to suit: -1 or 0
    // makes a library empty, 24 stands in for a missing preset count.
    const auto* object = dynamic_cast<const model::ObjectT<int>*>(type.FindObject(model::Obj(libraries::kCountId, sid).Key()));
    return object && !object->data.empty() ? object->data.front() : fallback;
}

// A copy of the type's list whose objects that keep accepts are marked as read, the others not.
model::ObjectList MarkedCopy(const model::ObjectList& type, const std::function<bool(const model::ObjectO&)>& keep)
{
    model::ObjectList copy = type;
    // The copy brings along the type's own flags, so they are cleared before the wanted ones are
    // set. All objects stay in the list; virtual ones and those from kFirstProgramObject on remain
    // unmarked even when keep accepts them.
    copy.SetDirty(-1, 0);
    for (model::ObjectO& object : copy)
        if (keep(object) && !object.HasAny(isvirtual) && object.id < kFirstProgramObject)
            object.SetFlag(dirty, true);
    return copy;
}

bool Write(const std::string& path, const std::string& bytes, std::string& error)
{
    // The error text is touched only on failure, so a caller may pass the same string through many
    // writes.
    std::string reason;
    if (platform::WriteFileAtomically(path, bytes, reason))
        return true;
    error = path + ": " + reason;
    return false;
}

// The plain form and the form enciphered with the file key.
bool WriteBoth(const std::string& base, LibraryFileKind kind, const std::string& text, const std::string& key,
               std::string& error)
{
    // Enciphering comes before the first write, so a key that is too short leaves neither file
    // behind.
    std::string enciphered;
    if (model::CryptClass2().Crypt(enciphered, text, key) != 0) {
        error = "the file key is too short";
        return false;
    }
    return Write(base + libraries::InfoOf(kind).plainExtension, text, error) &&
           Write(base + libraries::InfoOf(kind).cipherExtension, enciphered, error);
}

// Presets count from 1, the table from 0: preset 1 is "Flat". The number must lie between 1 and
// the table's length, which MakePresetLibrary ensures by its limit; slot 0 has no name here.
std::string PresetName(int preset) { return kPresetNames[preset - 1]; }

// The loudspeakers of the speaker libraries: each model in its variants, one speaker slot each.
struct SpeakerModel {
    const char* name;
    int highPassHz;
    int lowPassHz;
    int lowBandTenths;  // equaliser band 1 (63 Hz)
    int presenceTenths; // equaliser band 7 (2 kHz)
    // RMS limiter threshold in tenths of a decibel: -60 is -6 dB.
    int thresholdTenths;
};
// Twelve models in six variants give 72 different speaker slots; after that MakeSpeakerLibrary
// starts over. The order decides which slot a model gets.
constexpr SpeakerModel kSpeakerModels[] = {
    {"C8", 80, 20000, 20, -15, -60},  {"C10", 70, 20000, 25, -10, -70}, {"F12", 60, 18000, 15, -20, -80},
    {"F15", 50, 16000, 10, -25, -90}, {"S15", 30, 100, 30, 0, -100},     {"S18", 25, 90, 35, 0, -110},
    {"M12", 70, 18000, 0, -30, -70},  {"M15", 60, 16000, -10, -35, -80}, {"L10", 90, 20000, 10, 5, -60},
    {"L12", 80, 19000, 15, 0, -70},   {"P6", 110, 18000, 40, -5, -50},   {"P8", 100, 18000, 30, -10, -60},
};
struct SpeakerVariant {
    const char* name;
    // In tenths like the model's levels: -60 lowers the output by 6 dB.
    int gainTenths;
    int delay; // the device's delay units
};
constexpr SpeakerVariant kSpeakerVariants[] = {{"Main", 0, 0},      {"Fill", -60, 0},  {"Delay", -30, 960},
                                               {"Front", -90, 240}, {"Out", -20, 480}, {"Low", -120, 0}};

constexpr uint16_t kSelectionId = 5; // the preset and speaker numbers an output runs
constexpr uint16_t kDelayId = 24, kDelaySid = 14;
constexpr uint16_t kGainId = 26, kGainSid = 10;
constexpr uint16_t kCrossoverId = 60, kEqualiserId = 80;
// Sub-ids taken by one equaliser band, counted from 10. SetSpeakerSettings writes 10 + 4 * 1 + 2 =
// 16 and 10 + 4 * 6 + 2 = 36.
constexpr int kEqBandSids = 4;

void SetInt(model::ObjectO& object, int value)
{
    // An object of another data type is left as it is. Otherwise every element gets the value and
    // the element count stays, except that an empty object grows to one element.
    if (auto* typed = dynamic_cast<model::ObjectT<int>*>(&object))
        typed->data.assign(typed->data.empty() ? 1 : typed->data.size(), value);
}

// The limiter settings by the last digit of the sub-id: the RMS threshold (sub-ids below 90) and
// the peak threshold 3 dB above it, each with its dBu twin (the peak's shown 3 dB higher).
void SetLimiter(model::ObjectO& object, const SpeakerModel& speaker)
{
    // For a threshold of -60, sub-ids below 90 ending in 0 or 9 both get -60. From 90 on, those
    // ending in 0 get -30 and those ending in 9 get 0.
    const bool peak = object.sid >= 90;
    const int threshold = speaker.thresholdTenths + (peak ? 30 : 0);
    switch (object.sid % 10) {
    case 0: SetInt(object, threshold); break;
    // Derived from the high-pass with whole-number division: 80 Hz gives 5 + 8 = 13, 25 Hz gives 5
    // + 2 = 7. The next case gives 1000 and 450 for the same two. The peak limiter has fixed
    // values instead.
    case 2: SetInt(object, peak ? 1 : 5 + speaker.highPassHz / 10); break;
    case 3: SetInt(object, peak ? 50 : 200 + 10 * speaker.highPassHz); break;
    case 9: SetInt(object, threshold + (peak ? 30 : 0)); break;
    default: break;
    }
}

// A speaker's settings of output 0: the crossover of its model, two equaliser bands, the
// limiters at its threshold, the gain and delay of its variant.
void SetSpeakerSettings(model::ObjectList& list, const SpeakerModel& speaker, const SpeakerVariant& variant)
{
    for (model::ObjectO& object : list) {
        // Relies on MarkedCopy having run first: on a list without marks this function changes
        // nothing.
        if (!object.IsDirty())
            continue;
        // The branches go from exact objects to the rest. Whatever is marked and has none of the
        // four ids named here is treated as a limiter, so a new kind of speaker object needs its
        // own branch before the last one. Other sub-ids of those four ids keep the type's values.
        if (object.id == kDelayId && object.sid == kDelaySid)
            SetInt(object, variant.delay);
        else if (object.id == kGainId && object.sid == kGainSid)
            SetInt(object, variant.gainTenths);
        else if (object.id == kCrossoverId && (object.sid == 11 || object.sid == 15))
            SetInt(object, object.sid == 11 ? speaker.highPassHz : speaker.lowPassHz);
        else if (object.id == kEqualiserId && object.sid == 10 + kEqBandSids * 1 + 2)
            SetInt(object, speaker.lowBandTenths);
        else if (object.id == kEqualiserId && object.sid == 10 + kEqBandSids * 6 + 2)
            SetInt(object, speaker.presenceTenths);
        else if (object.id != kEqualiserId && object.id != kCrossoverId && object.id != kGainId &&
                 object.id != kDelayId)
            SetLimiter(object, speaker);
    }
}

// Deterministic bytes of a firmware image of its own for every title.
std::string ImageBytes(const std::string& title, size_t size)
{
    // Hashes the title into a start value; the unsigned arithmetic wraps on purpose. The cast to
    // unsigned char keeps bytes above 127 from being sign-extended where char is signed, which
    // would give another image.
    uint32_t state = 2166136261u;
    for (const char c : title)
        state = (state ^ static_cast<unsigned char>(c)) * 16777619u;
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after a few steps.
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string ConfigText(const std::string& title, int32_t checksum, int version, int revision)
{
    // Writes one indented element per number, ended by a carriage return and line feed. The
    // parameter is long long so that the checksum and the plain int values pass through unchanged.
    const auto value = [](const char* name, long long number) {
        return std::string("\t<") + name + " value=\"" + std::to_string(number) + "\"/>\r\n";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Configuration>\r\n" + value("DSPVersion", 3) +
           "\t<Filename>" + title + ".bin</Filename>\r\n" + value("Inputs", 4) + value("Outputs", 8) +
           value("Z6Type", 0) + value("Seriennummer", 0) + value("UseSeriennummer", 0) +
           value("Checksum", checksum) + value("FwVersion", version) + value("FwRevision", revision) +
           "</Configuration>";
}
} // namespace

model::DeviceObjectMap MakePresetLibrary(const model::ObjectList& type, const std::string& folder)
{
    model::DeviceObjectMap library;
    const int presets = FirstValue(type, libraries::kPresetCountSid, -1);
    // A type without a preset count yields -1 and, like a count of 0, an empty library, which
    // WriteDefaultLibraries does not write.
    if (presets < 1)
        return library;
    library.title = "Factory";
    library.version = "1";
    library.comment = "Factory presets of the " + type.name;
    library.intern_version = std::string(libraries::kPresetLibraryTag);
    // A type with 24 presets gets the 12 named ones, a type with 8 only the first 8.
    const int factory = std::min(presets, static_cast<int>(std::size(kPresetNames)));
    // Slot 0 holds the device setting and the presets follow from 1, so the library has one list
    // more than it has presets.
    for (int slot = 0; slot <= factory; ++slot) {
        model::ObjectList list = slot == 0 ? MarkedCopy(type, device::IsSettingObject)
                                           : MarkedCopy(type, [](const model::ObjectO& o) { return device::IsPresetObject(o); });
        list.listname = slot == 0 ? "Dev_Set" : PresetName(slot);
        list.comment = libraries::DeviceSlotRecord(slot, folder, type.name, false);
        // The list is moved away here, so its name and comment must be set before this line.
        library.Add(static_cast<uint32_t>(type.type), std::move(list));
    }
    return library;
}

model::DeviceObjectMap MakeSpeakerLibrary(const model::ObjectList& type, const std::string& folder)
{
    model::DeviceObjectMap library;
    const int speakers = FirstValue(type, libraries::kSpeakerCountSid, 0);
    if (speakers < 1 || !libraries::IsSpeakerLibraryType(type.type))
        return library;
    // Speaker slots are numbered on from the presets: with 24 presets the first speaker is slot
    // 25. The records below use this number, while the tables are indexed from 0.
    const int first = FirstValue(type, libraries::kPresetCountSid, 24) + 1;
    library.title = "Speakers";
    library.version = "1";
    library.comment = "Loudspeaker settings of the " + type.name;
    library.intern_version = std::string(libraries::kSpeakerLibraryTag);
    for (int slot = 0; slot < speakers; ++slot) {
        // The settings of a loudspeaker, not which speaker an output uses.
        model::ObjectList list = MarkedCopy(type, [](const model::ObjectO& o) {
            return device::IsSpeakerObject(o, 0) && o.id != kSelectionId;
        });
        // The variant changes with every slot and the model with every sixth. Slot 7 is 7 / 6 =
        // model 1 with variant 7 % 6 = 1, "C10 Fill"; slot 72 is "C8 Main" again.
        const SpeakerModel& speaker = kSpeakerModels[size_t(slot) / std::size(kSpeakerVariants) % std::size(kSpeakerModels)];
        const SpeakerVariant& variant = kSpeakerVariants[size_t(slot) % std::size(kSpeakerVariants)];
        SetSpeakerSettings(list, speaker, variant);
        list.listname = std::string(speaker.name) + " " + variant.name;
        list.comment = libraries::DeviceSlotRecord(first + slot, folder, type.name, true);
        library.Add(static_cast<uint32_t>(type.type), std::move(list));
    }
    return library;
}

model::ObjectList MakeDeviceSetting(const model::ObjectList& type)
{
    // Unlike MarkedCopy, this drops the objects that do not belong, so everything left can be
    // marked at once.
    model::ObjectList setting = device::FilteredCopy(type, [](const model::ObjectO& o) {
        return device::IsSettingObject(o) && !o.HasAny(isvirtual) && o.id < kFirstProgramObject;
    });
    setting.SetDirty(-1, 1);
    setting.comment = "Default device setting";
    return setting;
}

bool WriteDefaultLibraries(const libraries::LibraryCatalog& catalog, const ShippedFiles& files, std::string& error)
{
    for (const libraries::ProductEntry& product : catalog.Products()) {
        const model::ObjectList* description = catalog.FindTypeList(product.Type);
        // A product skipped here is no error. The name must be plain because it becomes both a
        // folder and a file name.
        if (product.Type == libraries::kNoLibraryType || !description || !libraries::IsPlainName(product.ProductName))
            continue;
        // The lists name the product, as a device's own do: products may share a description.
        model::ObjectList productList = *description;
        productList.name = product.ProductName;
        const model::ObjectList* type = &productList;
        const std::string folder = files.folder + "/products/" + product.ProductName;
        std::error_code ec;
        // The error code form does not throw. A folder that could not be made shows up when the
        // first file in it cannot be written, with a reason for the caller.
        std::filesystem::create_directories(folder, ec);
        const std::string base = folder + "/" + product.ProductName;
        // The slot records get the path relative to the program folder, not the full path used for
        // writing.
        const auto presets = MakePresetLibrary(*type, "products/" + product.ProductName);
        if (!presets.IsEmpty() &&
            !WriteBoth(base, LibraryFileKind::PresetLibrary,
                       model::ToXML(libraries::StoredLibraryCopy(presets, LibraryFileKind::PresetLibrary), -1, false),
                       files.fileKey, error))
            return false;
        const auto speakers = MakeSpeakerLibrary(*type, "products/" + product.ProductName);
        if (!speakers.IsEmpty() &&
            !WriteBoth(base, LibraryFileKind::SpeakerLibrary,
                       model::ToXML(libraries::StoredLibraryCopy(speakers, LibraryFileKind::SpeakerLibrary), 0x120,
                                    false),
                       files.fileKey, error))
            return false;
        // Written without a check for emptiness, so each product that gets this far has a setting
        // even if it has no presets or speakers.
        if (!WriteBoth(base, LibraryFileKind::Setting, model::ToXML(MakeDeviceSetting(*type), issysparam, false, false),
                       files.fileKey, error))
            return false;
    }
    return true;
}

bool WriteFirmwareRelease(const ShippedFiles& files, const std::string& configName, const std::string& title,
                          int version, int revision, size_t size, std::string& error)
{
    const std::string folder = files.folder + "/Firmware";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string image = ImageBytes(title, size);
    std::string config;
    // The image comes first because its checksum goes into the configuration. Encryption precedes
    // both writes, so a short key leaves no half release; it uses aesKey, not the key of the
    // library files.
    if (!model::EncryptAesWithKey(config, ConfigText(title, firmware::BinaryChecksum(image), version, revision),
                                  files.aesKey)) {
        error = "the firmware key is too short";
        return false;
    }
    // The image is written before the configuration that names it, so when the image fails no new
    // configuration points to it.
    return Write(folder + "/" + title + ".bin", image, error) && Write(folder + "/" + configName, config, error);
}

bool WriteFirmwareReleases(const libraries::LibraryCatalog& catalog, const ShippedFiles& files, std::string& error)
{
    constexpr size_t kImageSize = 8192;
    // The release is the next revision of the firmware the description was made for: devices as
    // delivered run the described firmware, so the program offers them the update, and a device
    // that took it reports the release's revision and is current.
    constexpr int kReleaseRevisionsAhead = 1;
    for (const libraries::ProductEntry& product : catalog.Products()) {
        const model::ObjectList* type = catalog.FindTypeList(product.Type);
        // Files are named after the description, not the product. Products that share a
        // description therefore write the same two paths again, with the same title and revision.
        if (!type || !libraries::IsPlainName(type->name))
            continue;
        const model::FirmwareNumbers described = model::DescribedFirmware(type->swver);
        // A description made for version 2 revision 5 gets a release of version 2 revision 6.
        if (!WriteFirmwareRelease(files, type->name + ".cfg", type->name, described.version,
                                  described.revision + kReleaseRevisionsAhead, kImageSize, error))
            return false;
    }
    return true;
}

std::vector<double> LowPassTaps()
{
    // A windowed sinc: cut-off at a fifth of the sample rate, Hamming window, unity gain at DC.
    constexpr int kTaps = 64;
    constexpr double kCutoff = 0.2;
    const double pi = std::acos(-1.0);
    std::vector<double> taps(kTaps);
    double sum = 0;
    for (int n = 0; n < kTaps; ++n) {
        // The centre lies between two taps, at 31.5, so x is never 0 and the division below is
        // defined. An odd number of taps would put x = 0 on the middle tap and need its limit
        // value, 2 * kCutoff.
        const double x = n - (kTaps - 1) / 2.0;
        const double sinc = std::sin(2 * pi * kCutoff * x) / (pi * x);
        // Falls from nearly 1 in the middle to 0.08 at both ends, which softens the cut made by
        // ending the sinc after 64 taps.
        const double window = 0.54 - 0.46 * std::cos(2 * pi * n / (kTaps - 1));
        taps[n] = sinc * window;
        sum += taps[n];
    }
    // Dividing by the sum makes the taps add up to 1, so a constant signal keeps its level.
    for (double& tap : taps)
        tap /= sum;
    return taps;
}

bool WriteFirSamples(const std::string& folder, std::string& error)
{
    const std::string target = folder + "/FIR";
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    const std::vector<double> taps = LowPassTaps();
    std::string doubles, floats, text, coefs;
    for (const double tap : taps) {
        // The bit pattern is copied into an integer and shifted out lowest byte first, so the file
        // is the same whatever the byte order of the machine. The value 1.0 would become six zero
        // bytes, then F0 and 3F. The 64 taps take 512 bytes here and 256 as floats.
        uint64_t bits64;
        std::memcpy(&bits64, &tap, 8);
        for (int i = 0; i < 8; ++i)
            doubles += static_cast<char>(bits64 >> (8 * i));
        const float single = static_cast<float>(tap);
        uint32_t bits32;
        std::memcpy(&bits32, &single, 4);
        for (int i = 0; i < 4; ++i)
            floats += static_cast<char>(bits32 >> (8 * i));
        text += base::FormatDouble(tap) + "\r\n";
        // The separator goes before every tap but the first, since JSON allows no trailing comma.
        coefs += (coefs.empty() ? "" : ", ") + base::FormatDouble(tap);
    }
    // Two blocks: a disabled one with the single coefficient 1.0, and the low-pass, into which the
    // collected taps are inserted as they were formatted.
    const std::string json =
        "{\n  \"program-version\": \"1.0\",\n  \"preset\": {\n    \"title\": \"Low-pass 64 taps\",\n"
        "    \"program\": \"Sonvard FIR samples\",\n    \"date-time\": \"2024-05-01T12:00:00\",\n"
        "    \"processing-blocks\": [\n"
        "      {\"blockname\": \"Bypass\", \"section\": \"output\", \"channel\": 0, \"gain\": 1.0,\n"
        "       \"sample-rate\": 96000, \"fir\": {\"enable\": false, \"latency\": 0, \"coefs\": [1.0]}},\n"
        "      {\"blockname\": \"Low-pass\", \"section\": \"output\", \"channel\": 0, \"gain\": 1.0,\n"
        "       \"sample-rate\": 96000, \"fir\": {\"enable\": true, \"latency\": 32, \"coefs\": [" +
        coefs + "]}}\n    ]\n  }\n}\n";
    const std::string base = target + "/lowpass64";
    return Write(base + ".fir", doubles, error) && Write(base + ".f32", floats, error) &&
           Write(base + ".fit", text, error) && Write(base + ".json", json, error);
}

} // namespace datatool
