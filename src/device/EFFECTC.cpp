/*
 * Keeps snapshots of single effect settings and moves their values between the program's objects
 * and a target channel. MakeEffect chooses the class for an effect code. ReadFromDataBase then
 * fills the snapshot, one table entry per call, and Paste looks up the matching entries of the
 * target channel and publishes the stored values to them. The snapshots share a constant OBJECT2
 * table that leads from effect, section, channel, parameter and band to an object's address. Reads
 * copy the value under the object list's lock, and writes go through the hub's PublishValue.
 */
#include "device/EFFECTC.h"

#include "base/Log.h"
#include "device/CP2.h"
#include "device/EffectCodes.h"
#include "model/CDispatchBase.h"
#include "model/StringHelpers.h"

namespace device {

using model::Obj;
using model::ObjectT;

namespace {

// Joins the characters for the log: 'a' and 'b' become "[a, b]", and an empty vector becomes "[]".
std::string CharsText(const std::vector<char>& chars)
{
    std::string text = "[";
    for (size_t i = 0; i < chars.size(); ++i) {
        if (i)
            text += ", ";
        text += chars[i];
    }
    return text + "]";
}

// The copy to uint8_t turns a negative char into its byte value, so -1 is passed on as 255.
std::string BytesText(const std::vector<char>& chars)
{
    return model::BytesToDecimalList(std::vector<uint8_t>(chars.begin(), chars.end()));
}

// Views the characters in place as bytes; the span has to last only for this call.
std::string NameText(const std::vector<char>& chars)
{
    return model::BytesToStringN(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(chars.data()), chars.size()), 0);
}

// Both parts are narrowed to 16 bits, so callers must pass values from 0 to 65535 to reach the
// object they mean.
Obj Address(int id, int sub) { return Obj(uint16_t(id), uint16_t(sub)); }

// Looks the object up for a getter: 0 and the object, or -1 / -3 (logged) / -2 (silent).
template <typename T>
int FindTyped(CDispatchBase* hub, int device, int id, int sub, const char* wrongDevice,
              const char* notFound, std::shared_ptr<model::ObjectList>& list, ObjectT<T>*& object)
{
    // A null hub takes the same way out as an unknown device. The list goes back to the caller
    // through the reference, which keeps it alive while the caller locks it and uses the raw
    // object pointer.
    list = hub ? hub->FindObjectList(device) : nullptr;
    if (!list) {
        SV_LOG(base::LogWarning, wrongDevice, device);
        return -1;
    }
    model::ObjectO* found = list->FindObject(Address(id, sub).Key());
    if (!found) {
        SV_LOG(base::LogWarning, notFound, device, " Obj(", id, ",", sub);
        return -3;
    }
    // The cast is the type check: asking for an int where the object holds floats yields null and
    // -2. EFFECT_COMP tries both types on each entry, so a mismatch is an expected result there
    // and a log line would only be noise.
    object = dynamic_cast<ObjectT<T>*>(found);
    return object ? 0 : -2;
}

} // namespace

// Base ----------------------------------------------------------------------------------------

EFFECTC::EFFECTC(std::shared_ptr<const OBJECT2> owner_, int effect_, int section_, int channel_, int band_)
    : owner(std::move(owner_))
    , effect(effect_)
    , channel(channel_)
    , section(section_)
    , band(band_)
{
}

// Takes over which setting the snapshot stands for, but neither its value nor its table. The
// receiver's own keepsBand decides about the band, so EFFECT_SPEAKER and EFFECT_NAME stay at band
// 0 whatever the other snapshot has.
void EFFECTC::CopyIdentity(const EFFECTC& other)
{
    effect = other.effect;
    section = other.section;
    channel = other.channel;
    if (keepsBand)
        band = other.band;
}

// Fallback for a class without its own paste: it counts the matching table entries for the log and
// writes nothing.
int EFFECTC::Paste(CDispatchBase*, int, int, const std::vector<int>&, int channel_)
{
    const size_t count = owner ? owner->FindAll(effect, section, channel_, 0, 0, 0).size() : 0;
    SV_LOG(base::LogInfo, "<ERROR>EFFECTC::Paste: Object found = ", count);
    return 0;
}

std::string EFFECTC::BaseText() const
{
    return "Section=" + SectionName(section) + " Channel=" + std::to_string(channel)
           + " Effect=" + EffectName(effect);
}

std::string EFFECTC::ToString() const { return BaseText(); }

// The base has no value to fill, so it reports -1 without looking at the entry.
int EFFECTC::ReadFromDataBase(CDispatchBase*, int, const OBJECT2::Entry&) { return -1; }

// Effect and section come from the snapshot, while channel, parameter and band come from the
// caller. That lets a paste search a channel other than the one the snapshot was taken from. Null,
// also the result without a table, tells the paste methods to skip the parameter.
const OBJECT2::Entry* EFFECTC::FindEntry(int channel_, int param, int band_) const
{
    return owner ? FindUniqueEntry(*owner, effect, section, channel_, param, band_, 0) : nullptr;
}

// Builds a snapshot on the same table as this one and hands its ownership to CP2, so the returned
// pointer is not an owning one. An effect code that MakeEffect does not know is logged and gives
// null.
EFFECTC* EFFECTC::AddEffect(int effect_, int section_, int channel_, int band_)
{
    std::unique_ptr<EFFECTC> made = MakeEffect(owner, effect_, section_, channel_, band_);
    if (!made) {
        SV_LOG(base::LogWarning, "<ERROR>EFFECTC::AddEffect: ERROR !!! Unsupported Effect ",
               EffectName(effect_));
        return nullptr;
    }
    return CP2::AppendSnapshot(std::move(made));
}

// Creates the class that belongs to an effect code, filled with defaults until ReadFromDataBase
// runs. A new effect needs a case here, or AddEffect rejects it as unsupported.
std::unique_ptr<EFFECTC> EFFECTC::MakeEffect(std::shared_ptr<const OBJECT2> o, int e, int s, int c, int b)
{
    switch (e) {
    // EFFECT_GAIN serves three codes, so it is given the code and looks up its entries under it.
    // Gain and microphone gain ignore the caller's band and start at 0; a bus uses the band it is
    // given.
    case E_GAIN:
    case E_MICGAIN:
        return std::make_unique<EFFECT_GAIN>(o, e, s, c, 0);
    case E_BUS:
        return std::make_unique<EFFECT_GAIN>(o, e, s, c, b);
    case E_MUTE:
        return std::make_unique<EFFECT_MUTE>(o, s, c, b);
    case E_DELAY:
        return std::make_unique<EFFECT_DELAY>(o, s, c, b);
    case E_PHASE:
        return std::make_unique<EFFECT_PHASE>(o, s, c, b);
    case E_MODE:
        return std::make_unique<EFFECT_MODE>(o, s, c, b);
    case E_IIR:
        return std::make_unique<EFFECT_IIR>(o, s, c, b);
    case E_FIR:
        return std::make_unique<EFFECT_FIR>(o, s, c, b);
    case E_XOVER:
        return std::make_unique<EFFECT_XOVER>(o, s, c, b);
    case E_RMSLIM:
        return std::make_unique<EFFECT_RMSLIM>(o, s, c, b);
    case E_PEAKLIM:
        return std::make_unique<EFFECT_PEAKLIM>(o, s, c, b);
    case E_OUTSUM:
        return std::make_unique<EFFECT_OUTSUM>(o, s, c, b);
    case E_SPEAKER:
        return std::make_unique<EFFECT_SPEAKER>(o, s, c);
    case E_DYNEQ:
        // Starts at band 0 whatever band the caller passes.
        return std::make_unique<EFFECT_DYNEQ>(o, s, c, 0);
    case E_NAME:
        return std::make_unique<EFFECT_NAME>(o, s, c);
    case E_COMP:
        return std::make_unique<EFFECT_COMP>(o, s, c, b);
    case E_48V:
        // Keeps its own code and band, so that selection by code and the lookup of the table
        // entry (registered under E_48V) find it.
        return std::make_unique<EFFECT_BITMASK>(o, e, s, c, b);
    default:
        return nullptr;
    }
}

// Value getters and setters -------------------------------------------------------------------

int EFFECTC::GetDBVal_INT(CDispatchBase* hub, int device, int id, int sub, int& out)
{
    std::shared_ptr<model::ObjectList> list;
    ObjectT<int>* object = nullptr;
    const int status = FindTyped(hub, device, id, sub, "<ERROR>EFFECTC::GetDBVal_INT: ERROR !!! wrong devid",
                                 "<ERROR>EFFECTC::GetDBVal_INT: ERROR !!! Object not found. Devid=", list,
                                 object);
    // The output is written only when the object was found, has the right type and holds at least
    // one element. Otherwise it keeps what the caller put in, and an empty object still returns 0.
    // EFFECT_INTS and EFFECT_SINGLE count on this to keep their previous value.
    if (status == 0) {
        // Taken after the lookup and held until the copy is done, so that the data cannot change
        // under the read by another holder of the lock.
        const auto lock = list->LockValues();
        if (!object->data.empty())
            out = object->data.front();
    }
    return status;
}

// Reads the whole array through the vector overload and passes on its first element. As with the
// int getter, an empty array returns 0 and leaves the output alone.
int EFFECTC::GetDBVal_FLOAT(CDispatchBase* hub, int device, int id, int sub, float& out)
{
    std::vector<float> values;
    const int status = GetDBVal_FLOAT(hub, device, id, sub, values);
    if (status == 0 && !values.empty())
        out = values.front();
    return status;
}

int EFFECTC::GetDBVal_FLOAT(CDispatchBase* hub, int device, int id, int sub, std::vector<float>& out)
{
    std::shared_ptr<model::ObjectList> list;
    ObjectT<float>* object = nullptr;
    const int status = FindTyped(hub, device, id, sub, "<ERROR>EFFECTC::GetDBVal_FLOAT: ERROR wrong devid",
                                 "<ERROR>EFFECTC::GetDBVal_INT: ERROR Object not found. Devid=", list, object);
    if (status == 0) {
        const auto lock = list->LockValues();
        // Replaces the caller's vector as a whole, so an empty object empties it. On a failed
        // lookup the vector stays as it was.
        out = object->data;
    }
    return status;
}

// Follows the float array getter: the whole vector is replaced on success and left alone on
// failure.
int EFFECTC::GetDBVal_CHAR(CDispatchBase* hub, int device, int id, int sub, std::vector<char>& out)
{
    std::shared_ptr<model::ObjectList> list;
    ObjectT<char>* object = nullptr;
    const int status = FindTyped(hub, device, id, sub, "<ERROR>EFFECTC::GetDBVal_CHAR: ERROR wrong devid",
                                 "<ERROR>EFFECTC::GetDBVal_CHAR: ERROR Object not found. Devid=", list, object);
    if (status == 0) {
        const auto lock = list->LockValues();
        out = object->data;
    }
    return status;
}

// Publishes a list of exactly one element. Arrays such as filter coefficients therefore bypass
// this helper and call PublishValue themselves.
int EFFECTC::SetDBVal_INT(CDispatchBase* hub, int device, int id, int sub, int value)
{
    return hub ? hub->PublishValue<int>(device, Address(id, sub), {value}, 0, nullptr) : -1;
}

int EFFECTC::SetDBVal_FLOAT(CDispatchBase* hub, int device, int id, int sub, float value)
{
    return hub ? hub->PublishValue<float>(device, Address(id, sub), {value}, 0, nullptr) : -1;
}

// Blocks of int parameters ---------------------------------------------------------------------

template <size_t N>
EFFECT_INTS<N>::EFFECT_INTS(std::shared_ptr<const OBJECT2> o, int e, int s, int c, int b,
                            const char* className_, const Labels& labels_,
                            const std::array<int, N>& defaults)
    : EFFECTC(std::move(o), e, s, c, b)
    , className(className_)
    , labels(labels_)
    , values(defaults)
{
}

// Each table entry carries one parameter, and its number is the index into values and labels. In
// an EFFECT_IIR, an entry with param 1 sets the frequency, so four entries must be read to fill
// the snapshot.
template <size_t N>
int EFFECT_INTS<N>::ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry)
{
    int value = 0;
    const int status = GetDBVal_INT(hub, device, entry.id, entry.sub, value);
    // Guards both arrays below. With N = 4, parameters 0 to 3 go on, while -1 or 4 return the
    // status of the read and store nothing.
    if (entry.param < 0 || entry.param >= int(N))
        return status;
    // After a failed read the old value stays, and the log line below shows that old value.
    if (status == 0)
        values[size_t(entry.param)] = value;
    SV_LOG(base::LogInfo, className, "::ReadFromDataBase: ", OBJECT2::ObjToString(entry),
           labels[size_t(entry.param)], values[size_t(entry.param)]);
    return status;
}

// Writes the parameters one by one to the same band of the target channel. A parameter without an
// entry there is skipped, so a target with only parameters 0 and 1 receives just those two. The
// result is 0 in either case.
template <size_t N>
int EFFECT_INTS<N>::Paste(CDispatchBase* hub, int device, int, const std::vector<int>&, int channel_)
{
    for (size_t k = 0; k < N; ++k) {
        const OBJECT2::Entry* entry = FindEntry(channel_, int(k), band);
        if (!entry)
            continue;
        SV_LOG(base::LogInfo, className, "::Paste: Band=", band, " Param=", k, ":",
               OBJECT2::ObjToString(*entry), " =", values[k]);
        SetDBVal_INT(hub, device, entry->id, entry->sub, values[k]);
    }
    return 0;
}

// A count above N is cut to N, so the arrays are not read past their end.
template <size_t N>
std::string EFFECT_INTS<N>::LabelledValues(size_t count) const
{
    std::string text;
    for (size_t k = 0; k < count && k < N; ++k)
        text += std::string(labels[k]) + std::to_string(values[k]);
    return text;
}

template <size_t N>
std::string EFFECT_INTS<N>::ToString() const
{
    return BaseText() + LabelledValues(N) + " Band=" + std::to_string(band);
}

// The template's members are defined only in this file, so other files can link only against the
// sizes instantiated here: 2 for the crossover, 4 for the IIR filter and the limiters, 16 for the
// dynamic equalizer. A block of another size needs its own line.
template class EFFECT_INTS<2>;
template class EFFECT_INTS<4>;
template class EFFECT_INTS<16>;

// Labels and defaults share one order, which is also the order of the parameter numbers in the
// table: 0 mode, 1 frequency, 2 gain, 3 quality. Reordering one list alone would mislabel values
// or store them in the wrong place.
EFFECT_IIR::EFFECT_IIR(std::shared_ptr<const OBJECT2> o, int s, int c, int b)
    : EFFECT_INTS(std::move(o), E_IIR, s, c, b, "EFFECT_IIR", {" Mode=", " Freq=", " Gain=", " Quality="},
                  {0, 1000, 0, 1000})
{
}

EFFECT_XOVER::EFFECT_XOVER(std::shared_ptr<const OBJECT2> o, int s, int c, int b)
    : EFFECT_INTS(std::move(o), E_XOVER, s, c, b, "EFFECT_XOVER", {" Mode=", " Freq="}, {0, 1000})
{
}

// Common part of the RMS and peak limiters, which differ only in effect code and log name. Both
// start with the same four defaults.
EFFECT_LIMITER::EFFECT_LIMITER(std::shared_ptr<const OBJECT2> o, int e, int s, int c, int b,
                               const char* className_)
    : EFFECT_INTS(std::move(o), e, s, c, b, className_,
                  {" ThresholdDBU=", " Attack=", " Release=", " Hold="}, {500, 0, 1000, 1000})
{
}

EFFECT_RMSLIM::EFFECT_RMSLIM(std::shared_ptr<const OBJECT2> o, int s, int c, int b)
    : EFFECT_LIMITER(std::move(o), E_RMSLIM, s, c, b, "EFFECT_RMSLIM")
{
}

EFFECT_PEAKLIM::EFFECT_PEAKLIM(std::shared_ptr<const OBJECT2> o, int s, int c, int b)
    : EFFECT_LIMITER(std::move(o), E_PEAKLIM, s, c, b, "EFFECT_PEAKLIM")
{
}

// Parameters 0 to 7 hold the general and limiter settings, followed by two filters of four values
// each. Filter f starts at 8 + 4 * f, so the frequency of filter 1 is at 8 + 4 + 1 = 13, with the
// default 20.
EFFECT_DYNEQ::EFFECT_DYNEQ(std::shared_ptr<const OBJECT2> o, int s, int c, int b)
    : EFFECT_INTS(std::move(o), E_DYNEQ, s, c, b, "EFFECT_DYNEQ",
                  {" Mode=", " Threshold=", " Attack=", " Release=", " Slope=", " LimiterMode=",
                   " LimiterFreq=", " LimiterGuete=", " FilterMode[0]=", " FilterFreq[0]=",
                   " FilterGain[0]=", " FilterGuete[0]=", " FilterMode[1]=", " FilterFreq[1]=",
                   " FilterGain[1]=", " FilterGuete[1]="},
                  {1, 0, 100, 100, 100, 1, 1000, 1000, 0, 20000, 0, 1000, 0, 20, 0, 1000})
{
}

std::string EFFECT_DYNEQ::ToString() const
{
    std::string text = BaseText();
    // Shows only threshold, attack, release and slope, at indexes 1 to 4, to keep the text short.
    // With the defaults this adds " Threshold=0 Attack=100 Release=100 Slope=100".
    for (size_t k = 1; k <= 4; ++k)
        text += std::string(labels[k]) + std::to_string(values[k]);
    return text;
}

// Single values ----------------------------------------------------------------------------------

EFFECT_SINGLE::EFFECT_SINGLE(std::shared_ptr<const OBJECT2> o, int e, int s, int c, int b,
                             const char* className_, const char* label_)
    : EFFECTC(std::move(o), e, s, c, b)
    , className(className_)
    , label(label_)
{
}

// Does not look at the entry's parameter number: whatever entry is passed sets the one value. A
// failed read leaves the value as it was, and the log shows it.
int EFFECT_SINGLE::ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry)
{
    const int status = GetDBVal_INT(hub, device, entry.id, entry.sub, value);
    SV_LOG(base::LogInfo, className, "::ReadFromDataBase: ", OBJECT2::ObjToString(entry), label, value);
    return status;
}

// The value belongs to parameter 0, searched in the snapshot's own band. A target channel without
// that entry is left alone.
int EFFECT_SINGLE::Paste(CDispatchBase* hub, int device, int, const std::vector<int>&, int channel_)
{
    const OBJECT2::Entry* entry = FindEntry(channel_, 0, band);
    if (!entry)
        return 0;
    SV_LOG(base::LogInfo, className, "::Paste: Band=", band, ":", OBJECT2::ObjToString(*entry), " =", value);
    SetDBVal_INT(hub, device, entry->id, entry->sub, value);
    return 0;
}

std::string EFFECT_SINGLE::ToString() const
{
    return BaseText() + label + std::to_string(value) + " Band=" + std::to_string(band);
}

EFFECT_MUTE::EFFECT_MUTE(std::shared_ptr<const OBJECT2> o, int s, int c, int b)
    : EFFECT_SINGLE(std::move(o), E_MUTE, s, c, b, "EFFECT_MUTE", " Mute=")
{
}
EFFECT_DELAY::EFFECT_DELAY(std::shared_ptr<const OBJECT2> o, int s, int c, int b)
    : EFFECT_SINGLE(std::move(o), E_DELAY, s, c, b, "EFFECT_DELAY", " Delay=")
{
}
EFFECT_PHASE::EFFECT_PHASE(std::shared_ptr<const OBJECT2> o, int s, int c, int b)
    : EFFECT_SINGLE(std::move(o), E_PHASE, s, c, b, "EFFECT_PHASE", " Phase=")
{
}
EFFECT_MODE::EFFECT_MODE(std::shared_ptr<const OBJECT2> o, int s, int c, int b)
    : EFFECT_SINGLE(std::move(o), E_MODE, s, c, b, "EFFECT_MODE", " Value=")
{
}

// Channel values: gain and speaker ------------------------------------------------------------

EFFECT_CHANNELVALUE::EFFECT_CHANNELVALUE(std::shared_ptr<const OBJECT2> o, int e, int s, int c, int b,
                                         const char* className_, const char* label_)
    : EFFECTC(std::move(o), e, s, c, b)
    , className(className_)
    , label(label_)
{
}

// Writes only when the search gives exactly one entry. With none or several the target is not
// clear, so the count is logged and nothing is published.
int EFFECT_CHANNELVALUE::Paste(CDispatchBase* hub, int device, int, const std::vector<int>&, int channel_)
{
    // Without a table the list is empty, which leads to the same warning as a search without a
    // match.
    const std::vector<int> found = owner ? owner->FindAll(effect, section, channel_, 0, 0, 0) : std::vector<int>{};
    if (found.size() != 1) {
        // A speaker snapshot logs this without the error tag, unlike the gains.
        SV_LOG(base::LogWarning, effect == E_SPEAKER ? "" : "<ERROR>", className, "::Paste: ERROR Count=",
               found.size());
        return 0;
    }
    // FindAll returns positions in the table, not entries, so the position is resolved here.
    const OBJECT2::Entry& entry = (*owner)[found.front()];
    SV_LOG(base::LogInfo, className, "::Paste: ", OBJECT2::ObjToString(entry), " =", value);
    SetDBVal_INT(hub, device, entry.id, entry.sub, value);
    return 0;
}

EFFECT_GAIN::EFFECT_GAIN(std::shared_ptr<const OBJECT2> o, int e, int s, int c, int b)
    : EFFECT_CHANNELVALUE(std::move(o), e, s, c, b, "EFFECT_GAIN", " Gain=")
{
}

// Logs the effect code as well, because the class name alone does not tell a gain, a microphone
// gain and a bus apart.
int EFFECT_GAIN::ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry)
{
    const int status = GetDBVal_INT(hub, device, entry.id, entry.sub, value);
    SV_LOG(base::LogInfo, "EFFECT_GAIN::ReadFromDataBase: Effect=", effect, " ", OBJECT2::ObjToString(entry),
           " Gain=", value);
    return status;
}

std::string EFFECT_GAIN::ToString() const { return BaseText() + " Value=" + std::to_string(value); }

EFFECT_SPEAKER::EFFECT_SPEAKER(std::shared_ptr<const OBJECT2> o, int s, int c)
    : EFFECT_CHANNELVALUE(std::move(o), E_SPEAKER, s, c, 0, "EFFECT_SPEAKER", " Speaker=")
{
    // A speaker belongs to a whole channel. Clearing the flag makes CopyIdentity leave the band at
    // the 0 set above.
    keepsBand = false;
}

int EFFECT_SPEAKER::ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry)
{
    const int status = GetDBVal_INT(hub, device, entry.id, entry.sub, value);
    SV_LOG(base::LogInfo, "EFFECT_SPEAKER::ReadFromDataBase: ", OBJECT2::ObjToString(entry), " Speaker=", value);
    return status;
}

std::string EFFECT_SPEAKER::ToString() const { return BaseText() + " Speaker=" + std::to_string(value); }

// Compressor ------------------------------------------------------------------------------------

EFFECT_COMP::EFFECT_COMP(std::shared_ptr<const OBJECT2> o, int s, int c, int b)
    : EFFECTC(std::move(o), E_COMP, s, c, b)
{
}

namespace {
// Indexed by parameter number, 0 to 7, and must stay in step with the switches in ValueText and
// ReadFromDataBase.
constexpr const char* kCompLabels[] = {" ThresholdDB10[0]=", " ThresholdDB10[1]=", " Slope[0]=",
                                       " Slope[1]=",         " Attack=",           " Release=",
                                       " Tav=",              " Enable="};
// Both slopes and Tav are published as floats, the other five parameters as ints. Publishing must
// follow the type of the target object, so a change here has to match the switch in
// ReadFromDataBase.
bool IsCompFloat(int param) { return param == 2 || param == 3 || param == 6; }
} // namespace

// The default branch stands for parameter 7. Callers pass 0 to 7 only: ReadFromDataBase leaves
// early for other numbers, and Paste counts no further.
std::string EFFECT_COMP::ValueText(int param) const
{
    switch (param) {
    case 0:
    case 1:
        return std::to_string(ThresholdDB10[param]);
    case 2:
    case 3:
        return base::LogText(Slope[param - 2]);
    case 4:
        return std::to_string(Attack);
    case 5:
        return std::to_string(Release);
    case 6:
        return base::LogText(Tav);
    default:
        return Enable ? "true" : "false";
    }
}

int EFFECT_COMP::ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry)
{
    int asInt = 0;
    float asFloat = 1.0f;
    // Reads the object as both types before looking at the parameter. An object has one element
    // type, so at most one of the reads succeeds, and the other leaves its local at the starting
    // value. The switch then picks the local that fits the parameter.
    GetDBVal_INT(hub, device, entry.id, entry.sub, asInt);
    const int status = GetDBVal_FLOAT(hub, device, entry.id, entry.sub, asFloat);
    switch (entry.param) {
    case 0:
    case 1:
        ThresholdDB10[entry.param] = asInt;
        break;
    case 2:
    case 3:
        Slope[entry.param - 2] = asFloat;
        break;
    case 4:
        Attack = asInt;
        break;
    case 5:
        Release = asInt;
        break;
    case 6:
        Tav = asFloat;
        break;
    case 7:
        Enable = asInt != 0;
        break;
    default:
        // Must return before the log line, as kCompLabels has only eight texts.
        return status;
    }
    SV_LOG(base::LogInfo, "EFFECT_COMP::ReadFromDataBase: ", OBJECT2::ObjToString(entry),
           kCompLabels[entry.param], ValueText(entry.param));
    return status;
}

int EFFECT_COMP::Paste(CDispatchBase* hub, int device, int, const std::vector<int>&, int channel_)
{
    for (int k = 0; k < 8; ++k) {
        const OBJECT2::Entry* entry = FindEntry(channel_, k, band);
        if (!entry)
            continue;
        SV_LOG(base::LogInfo, "EFFECT_COMP::Paste: Band=", band, " Param=", k, ":", OBJECT2::ObjToString(*entry),
               " =", ValueText(k));
        // Slopes are stored from index 0 but numbered from 2, so k = 3 publishes Slope[1]; k = 6
        // publishes Tav.
        if (IsCompFloat(k)) {
            SetDBVal_FLOAT(hub, device, entry->id, entry->sub, k == 6 ? Tav : Slope[k - 2]);
            continue;
        }
        // Parameters 2, 3 and 6 have already left through the continue, so the last branch can
        // only be 7, the switch, sent as 0 or 1.
        const int value = k < 2 ? ThresholdDB10[k] : k == 4 ? Attack : k == 5 ? Release : int(Enable);
        SetDBVal_INT(hub, device, entry->id, entry->sub, value);
    }
    return 0;
}

// A short form: of the two thresholds and two slopes only the first is shown, and the threshold
// appears as the stored integer, without scaling.
std::string EFFECT_COMP::ToString() const
{
    return BaseText() + " ThresholdDB=" + std::to_string(ThresholdDB10[0]) + " Attack=" + std::to_string(Attack)
           + " Release=" + std::to_string(Release) + " Slope=" + base::LogText(Slope[0]);
}

// FIR, output sum, name ----------------------------------------------------------------------------

EFFECT_FIR::EFFECT_FIR(std::shared_ptr<const OBJECT2> o, int s, int c, int b)
    : EFFECTC(std::move(o), E_FIR, s, c, b)
{
}

// The filter consists of two objects, the coefficients as floats under parameter 0 and the name as
// characters under parameter 1. A complete snapshot therefore takes two calls, in either order.
// Other parameters return -1 and change nothing.
int EFFECT_FIR::ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry)
{
    if (entry.param == 0) {
        const int status = GetDBVal_FLOAT(hub, device, entry.id, entry.sub, coefficients);
        SV_LOG(base::LogInfo, "EFFECT_FIR::ReadFromDataBase: ", OBJECT2::ObjToString(entry), " NumKoeffs=",
               coefficients.size());
        return status;
    }
    if (entry.param == 1) {
        const int status = GetDBVal_CHAR(hub, device, entry.id, entry.sub, name);
        SV_LOG(base::LogInfo, "EFFECT_FIR::ReadFromDataBase: ", OBJECT2::ObjToString(entry), " Name=",
               NameText(name));
        return status;
    }
    return -1;
}

// Coefficients and name are looked up and written separately, so a target that has only one of
// them still receives that one.
int EFFECT_FIR::Paste(CDispatchBase* hub, int device, int, const std::vector<int>&, int channel_)
{
    if (const OBJECT2::Entry* entry = FindEntry(channel_, 0, band)) {
        SV_LOG(base::LogInfo, "EFFECT_FIR::Paste: Band=", band, ": Param0 =", OBJECT2::ObjToString(*entry), " =",
               coefficients.size());
        // Publishes the whole vector at once, so the target gets as many coefficients as the
        // snapshot holds.
        if (hub)
            hub->PublishValue<float>(device, Address(entry->id, entry->sub), coefficients, 0, nullptr);
    }
    if (const OBJECT2::Entry* entry = FindEntry(channel_, 1, band)) {
        SV_LOG(base::LogInfo, "EFFECT_FIR::Paste: Band=", band, ": Param 1=", OBJECT2::ObjToString(*entry), " =",
               NameText(name));
        if (hub)
            hub->PublishValue<char>(device, Address(entry->id, entry->sub), name, 0, nullptr);
    }
    return 0;
}

std::string EFFECT_FIR::ToString() const
{
    return BaseText() + " NumKoeffs=" + std::to_string(coefficients.size()) + " Band=" + std::to_string(band);
}

EFFECT_OUTSUM::EFFECT_OUTSUM(std::shared_ptr<const OBJECT2> o, int s, int c, int b)
    : EFFECTC(std::move(o), E_OUTSUM, s, c, b)
{
}

// Reads into a local vector and moves it over only on success, so a failed read keeps the earlier
// Sum and logs no count.
int EFFECT_OUTSUM::ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry)
{
    std::vector<char> bytes;
    const int status = GetDBVal_CHAR(hub, device, entry.id, entry.sub, bytes);
    if (status == 0) {
        Sum = std::move(bytes);
        SV_LOG(base::LogInfo, "EFFECT_OUTSUM::ReadFromDataBase: ", OBJECT2::ObjToString(entry), " Count=",
               Sum.size());
    }
    return status;
}

int EFFECT_OUTSUM::Paste(CDispatchBase* hub, int device, int, const std::vector<int>&, int channel_)
{
    if (const OBJECT2::Entry* entry = FindEntry(channel_, 0, band)) {
        SV_LOG(base::LogInfo, "EFFECT_OUTSUM::Paste: Band=", band, ":", OBJECT2::ObjToString(*entry), " =",
               BytesText(Sum));
        // Sends the complete byte list as one value; single inputs are not merged with what the
        // target already has.
        if (hub)
            hub->PublishValue<char>(device, Address(entry->id, entry->sub), Sum, 0, nullptr);
    }
    return 0;
}

std::string EFFECT_OUTSUM::ToString() const
{
    return BaseText() + " Sum=" + BytesText(Sum) + " Band=" + std::to_string(band);
}

EFFECT_NAME::EFFECT_NAME(std::shared_ptr<const OBJECT2> o, int s, int c)
    : EFFECTC(std::move(o), E_NAME, s, c, 0)
{
    // A name belongs to the channel and not to a band, so CopyIdentity must not bring one in.
    keepsBand = false;
}

// A failed read leaves the earlier name in place, and the log line then shows that name.
int EFFECT_NAME::ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry)
{
    const int status = GetDBVal_CHAR(hub, device, entry.id, entry.sub, Name);
    SV_LOG(base::LogInfo, "EFFECT_NAME::ReadFromDataBase: ", OBJECT2::ObjToString(entry), " Name=", CharsText(Name));
    return status;
}

int EFFECT_NAME::Paste(CDispatchBase* hub, int device, int, const std::vector<int>&, int channel_)
{
    // Searches band 0 explicitly rather than the snapshot's band, in line with the cleared
    // keepsBand.
    if (const OBJECT2::Entry* entry = FindEntry(channel_, 0, 0)) {
        SV_LOG(base::LogInfo, "EFFECT_NAME::Paste: channel=", channel_, ":", OBJECT2::ObjToString(*entry), " =",
               CharsText(Name));
        if (hub)
            hub->PublishValue<char>(device, Address(entry->id, entry->sub), Name, 0, nullptr);
    }
    return 0;
}

// Lists the characters one by one, so a name of 'A' and '1' reads "[A, 1]".
std::string EFFECT_NAME::ToString() const { return BaseText() + " Name=" + CharsText(Name); }

// Bit masks ---------------------------------------------------------------------------------------

EFFECT_BITMASK::EFFECT_BITMASK(std::shared_ptr<const OBJECT2> o, int e, int s, int c, int b)
    : EFFECTC(std::move(o), e, s, c, b)
{
}

int EFFECT_BITMASK::ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry)
{
    int mask = 0;
    const int status = GetDBVal_INT(hub, device, entry.id, entry.sub, mask);
    // One int holds the switches of up to 32 channels, and the snapshot keeps only the bit of its
    // own channel. Channel 35 uses bit 35 % 32 = 3, so a mask of 8 gives On = 1. The unsigned cast
    // keeps the sign bit, used by channel 31, from spreading in the shift.
    if (status == 0)
        On = (uint32_t(mask) >> (uint32_t(channel) % 32)) & 1;
    SV_LOG(base::LogInfo, "EFFECT_BITMASK::ReadFromDataBase: ", OBJECT2::ObjToString(entry), " On=", On);
    return status;
}

// Read-modify-write of the target channel's bit; the other channels' bits stay.
int EFFECT_BITMASK::Paste(CDispatchBase* hub, int device, int, const std::vector<int>&, int channel_)
{
    // Looks up the mask through the target channel, which may use another object than the source
    // channel did.
    const OBJECT2::Entry* entry = FindEntry(channel_, 0, band);
    if (!entry)
        return 0;
    SV_LOG(base::LogInfo, "EFFECT_BITMASK::Paste: Channel=", channel_, ":", OBJECT2::ObjToString(*entry), " =", On);
    int mask = 0;
    GetDBVal_INT(hub, device, entry->id, entry->sub, mask);
    // The bit comes from the target channel, not from the one the snapshot was read from. For
    // channel 5 the bit is 32: a mask of 3 becomes 35 when On is set, and a mask of 35 goes back
    // to 3 when it is not.
    const uint32_t bit = 1u << (uint32_t(channel_) % 32);
    mask = int(On ? uint32_t(mask) | bit : uint32_t(mask) & ~bit);
    SetDBVal_INT(hub, device, entry->id, entry->sub, mask);
    return 0;
}

// Shows the source channel's switch, not the whole mask, since the other bits are not part of the
// snapshot.
std::string EFFECT_BITMASK::ToString() const
{
    return BaseText() + " EFFECT_BITMASK: On=" + (On ? "true" : "false") + " Ch=" + std::to_string(channel);
}

} // namespace device
