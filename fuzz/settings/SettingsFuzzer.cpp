// Feeds arbitrary bytes to the readers of "config.bin" and "login.bin". Whatever is accepted
// must write and read back to the same values; a refused file changes nothing.

#include "shell/LoginState.h"
#include "shell/MainSettings.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    shell::MainSettings settings;
    settings.DefaultDeviceName = "SENTINEL";
    if (shell::DecodeMainSettings(bytes, settings)) {
        shell::MainSettings copy = settings;
        shell::MainSettings back;
        if (!shell::DecodeMainSettings(shell::EncodeMainSettings(copy), back) || !(back == settings))
            std::abort();
    } else if (!(settings.DefaultDeviceName == "SENTINEL")) {
        std::abort();
    }

    shell::LoginState login;
    if (login.Decode(bytes)) {
        const int flags = login.Flags();
        const std::string password = login.SuperUserPasswordRecord();
        const bool hasPassword = login.HasSuperUserPassword();
        shell::LoginState back;
        if (!back.Decode(login.Encode()) || back.Flags() != flags || back.SuperUserPasswordRecord() != password
            || back.HasSuperUserPassword() != hasPassword)
            std::abort();
    } else if (login.Flags() != 0) {
        std::abort();
    }
    return 0;
}
