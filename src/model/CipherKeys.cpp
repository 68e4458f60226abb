/*
 * Builds the cipher keys from the settings, passing the built-in values as defaults for both
 * entries.
 */
#include "model/CipherKeys.h"

namespace model {

CipherKeys CipherKeys::FromSettings(const base::IniSettings& settings)
{
    CipherKeys keys;
    keys.systemKey = settings.Value(kSystemKeySetting, kDefaultSystemKey);
    keys.guiFilesSalt = settings.Value(kGuiFilesSaltSetting, kDefaultGuiFilesSalt);
    return keys;
}

} // namespace model
