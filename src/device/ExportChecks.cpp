/*
 * Logs, at debug level, how well the flags of an object that an export kept or left out match what
 * that kind of export expects. Each check builds a list of messages with their conditions and
 * hands it to WriteLines, which prints those that hold. The object is not changed and findings
 * reach the log only, so a caller cannot use the result to stop an export.
 */
#include "device/ExportChecks.h"

#include "base/Log.h"

#include <initializer_list>

namespace device {

using namespace model::ObjectFlag;

namespace {
// One possible message. The text ends in an open bracket, which WriteLines completes with the
// object's id and sid.
struct CheckLine {
    const char* text;
    bool when;
};

void WriteLines(const model::ObjectO& object, std::initializer_list<CheckLine> lines)
{
    // The conditions were already evaluated when the caller built the list; leaving here saves
    // only the output.
    if (!base::LogEnabled(base::LogDebug))
        return;
    // The lines are independent, so one object can log its "Store" line and several errors.
    for (const CheckLine& line : lines)
        if (line.when)
            SV_LOG(base::LogDebug, line.text, object.id, ",", object.sid, ")");
}

// With a combined mask one matching bit is enough, so a negated call means that none of the bits
// is set.
bool Has(const model::ObjectO& object, uint32_t flag) { return object.HasAny(flag); }
} // namespace

int CheckPresetExport(const model::ObjectO& o, bool kept, int mode)
{
    // Mode 0 expects kept objects to be DSPPROC and storable. Mode 1 checks neither and reports
    // SPKLIB objects instead. Other modes log nothing.
    if (mode == 0) {
        WriteLines(o, {
            {"CDeviceHandler::ExportPresetTest: Store Obj=(", kept},
            {"CDeviceHandler::ExportPresetTest: ERROR DSPPROC (", kept && !Has(o, DSPPROC)},
            {"CDeviceHandler::ExportPresetTest: ERROR READABLE (", kept && !Has(o, readable)},
            {"CDeviceHandler::ExportPresetTest: ERROR WRITEABLE (", kept && !Has(o, writeable)},
            {"CDeviceHandler::ExportPresetTest: ERROR STORABLE (", kept && !Has(o, storable)},
            {"CDeviceHandler::ExportPresetTest: ERROR SYSPARAM (", kept && Has(o, issysparam)},
            {"CDeviceHandler::ExportPresetTest: ERROR GROUPING (", kept && Has(o, GROUPING)},
            {"CDeviceHandler::ExportPresetTest: WARNING DSPPROC removed (", !kept && Has(o, DSPPROC)},
        });
    } else if (mode == 1) {
        // A removed DSPPROC object is worth a warning here only if it is not also SPKLIB, because
        // this mode is meant to leave SPKLIB objects out.
        WriteLines(o, {
            {"CDeviceHandler::ExportPresetTest: Store Obj=(", kept},
            {"CDeviceHandler::ExportPresetTest: ERROR READABLE (", kept && !Has(o, readable)},
            {"CDeviceHandler::ExportPresetTest: ERROR WRITEABLE (", kept && !Has(o, writeable)},
            {"CDeviceHandler::ExportPresetTest: ERROR SYSPARAM (", kept && Has(o, issysparam)},
            {"CDeviceHandler::ExportPresetTest: ERROR GROUPING (", kept && Has(o, GROUPING)},
            {"CDeviceHandler::ExportPresetTest: ERROR SPKLIB (", kept && Has(o, SPKLIB)},
            {"CDeviceHandler::ExportPresetTest: WARNING DSPPROC removed (",
             !kept && Has(o, DSPPROC) && !Has(o, SPKLIB)},
        });
    }
    return 0;
}

// The reverse of the preset check for DSPPROC: a kept object that has it is the error. Objects
// left out produce no line at all.
int CheckSettingsExport(const model::ObjectO& o, bool kept)
{
    WriteLines(o, {
        {"CDeviceHandler::ExportSettingTest: Store Obj=(", kept},
        {"CDeviceHandler::ExportSettingsTest: ERROR DSPPROC (", kept && Has(o, DSPPROC)},
        {"CDeviceHandler::ExportSettingsTest: ERROR READABLE (", kept && !Has(o, readable)},
        {"CDeviceHandler::ExportSettingsTest: ERROR WRITEABLE (", kept && !Has(o, writeable)},
        {"CDeviceHandler::ExportSettingsTest: ERROR STORABLE (", kept && !Has(o, storable)},
        {"CDeviceHandler::ExportSettingsTest: ERROR GROUPING (", kept && Has(o, GROUPING)},
    });
    return 0;
}

int CheckSpeakerExport(const model::ObjectO& o, bool kept)
{
    // The last line reports a storable object that was left out although none of SPKLIB, preset,
    // issysparam and GROUPING is set on it, so no flag tested here explains the removal.
    WriteLines(o, {
        {"CDeviceHandler::ExportSpeakerTest: Store Obj=(", kept},
        {"CDeviceHandler::ExportSpeakerTest: ERROR READABLE (", kept && !Has(o, readable)},
        {"CDeviceHandler::ExportSpeakerTest: ERROR WRITEABLE (", kept && !Has(o, writeable)},
        {"CDeviceHandler::ExportSpeakerTest: ERROR STORABLE (", kept && !Has(o, storable)},
        {"CDeviceHandler::ExportSpeakerTest: ERROR SYSPARAM (", kept && Has(o, issysparam)},
        {"CDeviceHandler::ExportSpeakerTest: ERROR GROUPING (", kept && Has(o, GROUPING)},
        {"CDeviceHandler::ExportSpeakerTest: WARNING OBJECT removed (",
         !kept && !Has(o, SPKLIB) && Has(o, storable) && !Has(o, preset | issysparam | GROUPING)},
    });
    return 0;
}

int CheckSystemExport(const model::ObjectO& o, bool kept, int mode)
{
    // Same rules as CheckPresetExport in both modes, except that system parameters are accepted
    // and so not reported.
    if (mode == 0) {
        WriteLines(o, {
            {"CDeviceHandler::ExportSystemTest: Store Obj=(", kept},
            {"CDeviceHandler::ExportSystemTest: ERROR DSPPROC (", kept && !Has(o, DSPPROC)},
            {"CDeviceHandler::ExportSystemTest: ERROR READABLE (", kept && !Has(o, readable)},
            {"CDeviceHandler::ExportSystemTest: ERROR WRITEABLE (", kept && !Has(o, writeable)},
            {"CDeviceHandler::ExportSystemTest: ERROR STORABLE (", kept && !Has(o, storable)},
            {"CDeviceHandler::ExportSystemTest: ERROR GROUPING (", kept && Has(o, GROUPING)},
            {"CDeviceHandler::ExportSystemTest: WARNING DSPPROC removed (", !kept && Has(o, DSPPROC)},
        });
    } else if (mode == 1) {
        WriteLines(o, {
            {"CDeviceHandler::ExportSystemTest: Store Obj=(", kept},
            {"CDeviceHandler::ExportSystemTest: ERROR READABLE (", kept && !Has(o, readable)},
            {"CDeviceHandler::ExportSystemTest: ERROR WRITEABLE (", kept && !Has(o, writeable)},
            {"CDeviceHandler::ExportSystemTest: ERROR GROUPING (", kept && Has(o, GROUPING)},
            {"CDeviceHandler::ExportSystemTest: ERROR SPKLIB (", kept && Has(o, SPKLIB)},
            {"CDeviceHandler::ExportSystemTest: WARNING DSPPROC removed (",
             !kept && Has(o, DSPPROC) && !Has(o, SPKLIB)},
        });
    }
    return 0;
}

// There is no kept argument: the object is taken as chosen, so the first line is logged for each
// call at debug level. With mode above 0 only system parameters belong in the merge, so a missing
// issysparam is the error, as are preset and SPKLIB.
int CheckMergingExport(const model::ObjectO& o, int mode)
{
    WriteLines(o, {
        {"CDeviceHandler::ExportMergingTest: Merging Obj=(", true},
        {"CDeviceHandler::ExportMergingTest: ERROR READABLE (", !Has(o, readable)},
        {"CDeviceHandler::ExportMergingTest: ERROR WRITEABLE (", !Has(o, writeable)},
        {"CDeviceHandler::ExportMergingTest: ERROR STORABLE (", !Has(o, storable)},
        {"CDeviceHandler::ExportMergingTest: ERROR PRESET (", mode > 0 && Has(o, preset)},
        {"CDeviceHandler::ExportMergingTest: ERROR SPEAKER (", mode > 0 && Has(o, SPKLIB)},
        {"CDeviceHandler::ExportMergingTest: ERROR SYSPARAM (", mode > 0 && !Has(o, issysparam)},
    });
    return 0;
}

} // namespace device
