#pragma once

// The keys of the data-file ciphers. They come from the settings, with the built-in values as
// defaults, so that an installation can change them without a new build. Never log them.

#include "base/IniSettings.h"

#include <string>
#include <string_view>

namespace model {

inline constexpr std::string_view kSystemKeySetting = "SystemKey";
inline constexpr std::string_view kGuiFilesSaltSetting = "GuiFilesSalt";
inline constexpr std::string_view kDefaultSystemKey = "NVA-NORDKLANG4729";
inline constexpr std::string_view kDefaultGuiFilesSalt = "Qv8#Lmt";
inline constexpr std::size_t kAesKeyLength = 16;

struct CipherKeys {
    // Description files ("dspobj.xml$" ...); its first 16 characters are the AES key.
    std::string systemKey{kDefaultSystemKey};
    // Prefix of the GUI-files key; the manufacturer name completes it.
    std::string guiFilesSalt{kDefaultGuiFilesSalt};

    static CipherKeys FromSettings(const base::IniSettings& settings);

    std::string GuiFilesKey(std::string_view manufacturerName) const { return guiFilesSalt + std::string(manufacturerName); }
    std::string AesKey() const { return systemKey.substr(0, kAesKeyLength); }
};

} // namespace model
