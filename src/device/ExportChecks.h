#pragma once

// The debug checks that log how the objects chosen for a file, a system file or a merge fit
// their flags. Each writes only at log level Debug and returns 0. Any thread.

#include "model/ObjectO.h"

namespace device {

int CheckPresetExport(const model::ObjectO& object, bool kept, int mode);
int CheckSettingsExport(const model::ObjectO& object, bool kept);
int CheckSpeakerExport(const model::ObjectO& object, bool kept);
int CheckSystemExport(const model::ObjectO& object, bool kept, int mode);
int CheckMergingExport(const model::ObjectO& object, int mode);

} // namespace device
