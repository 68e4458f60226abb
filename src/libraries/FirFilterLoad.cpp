/*
 * Carries one filter file to a device channel in a fixed order: channel check, tap limit, reading,
 * count checks, zero filling, publishing. Nothing is published until every check has passed, so a
 * refused file leaves the device's objects as they were. The device's object list may be null; the
 * limit then comes from the bank's constant and no filling takes place.
 */
#include "libraries/FirFilterLoad.h"

#include "base/Log.h"
#include "model/CDispatchBase.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectT.h"

#include <filesystem>

namespace libraries {

namespace {
constexpr int kNameFlags = model::DispatchFlag::Fit;

// The value count a fixed-size coefficient object takes; 0 when it takes any count.
size_t FixedCount(const model::ObjectList* list, model::Obj key)
{
    if (!list)
        return 0;
    // The lock is held until the return, because the object's data is read through a pointer into
    // the list.
    const auto lock = list->LockValues();
    // The cast gives null for a missing object as well as for one that holds no floats; both count
    // as taking any number of values.
    const auto* object = dynamic_cast<const model::ObjectT<float>*>(list->FindObject(key.Key()));
    return object && object->maxdatacount < 0 ? object->data.size() : 0;
}
} // namespace

const char* FirLoadMessage(FirLoadStatus status)
{
    switch (status) {
    case FirLoadStatus::ReadError: return "Error on reading file";
    case FirLoadStatus::TooManyTaps: return "Error on number of FIR-taps";
    default: return "";
    }
}

FirLoadStatus LoadFirFilter(model::CDispatchBase& hub, const FirLoadRequest& request, model::CDispatchObject0* sender)
{
    // Comes first because the object ids are made by adding the channel; one out of range would
    // address a different object.
    if (request.channel < 0 || request.channel >= kFirChannels)
        return FirLoadStatus::NoSuchChannel;
    const auto list = hub.FindObjectList(request.devid);
    const int limit = FirTapLimit(list.get(), request.firstBank, request.channel);
    std::string bytes, error;
    std::vector<float> coefficients;
    std::error_code fileError;
    // The order matters for the log: error is still empty when one of the first two tests fails,
    // and the general text is logged instead.
    if (!std::filesystem::is_regular_file(request.path, fileError) || !model::ReadFileBytes(request.path, bytes) ||
        !ReadFirCoefficients(request.format, bytes, coefficients, error)) {
        SV_LOG(base::LogWarning, "Sonvard3::LoadFirFilter: ERROR ", request.path, ": ",
               error.empty() ? std::string("cannot read the file") : error);
        return FirLoadStatus::ReadError;
    }
    if (static_cast<int>(coefficients.size()) > limit) {
        SV_LOG(base::LogWarning, "Sonvard3::LoadFirFilter: ERROR ", static_cast<int>(coefficients.size()),
               " taps for ", limit);
        return FirLoadStatus::TooManyTaps;
    }
    // Must come before the filling, which would turn an empty list into a filter of zeros only.
    if (coefficients.empty())
        return FirLoadStatus::ReadError;
    const model::Obj coefficientKey = FirCoefficientObject(request.firstBank, request.channel);
    const size_t fixed = FixedCount(list.get(), coefficientKey);
    // With a fixed count of 512 and 300 taps read, 212 zeros are added at the end.
    if (fixed > coefficients.size())
        coefficients.resize(fixed, 0.0f);
    hub.PublishValue<float>(request.devid, coefficientKey, coefficients, 0, sender);
    hub.PublishValue<char>(request.devid, FirNameObject(request.firstBank, request.channel),
                           model::StringToFixedBytes(FirFilterName(request.path), kFirNameBytes), kNameFlags, sender);
    SV_LOG(base::LogInfo, "Sonvard3::LoadFirFilter: ", request.path, " taps=", static_cast<int>(coefficients.size()),
           " devid=", request.devid);
    return FirLoadStatus::Loaded;
}

} // namespace libraries
