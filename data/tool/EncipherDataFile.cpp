// Build tool: writes the enciphered twin of a program-folder file with the system key (from a
// settings file when one is given, else the built-in default), or, given a manufacturer name,
// with the key of that manufacturer's files.
// Usage: sv_encipher <plain file> <enciphered file> [settings.ini [manufacturer name]]

#include "base/IniSettings.h"
#include "model/CipherKeys.h"
#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: %s <plain file> <enciphered file> [settings.ini [manufacturer name]]\n", argv[0]);
        return 2;
    }
    std::string bytes;
    if (!model::ReadFileBytes(argv[1], bytes)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const auto settings = argc >= 4 ? base::IniSettings::FromFile(argv[3]) : base::IniSettings{};
    const auto keys = model::CipherKeys::FromSettings(settings);
    model::CryptClass2 cipher;
    const std::string key = argc == 5 ? keys.GuiFilesKey(argv[4]) : keys.systemKey;
    if (cipher.Crypt(bytes, bytes, key) != 0) {
        std::fprintf(stderr, "the key is too short\n");
        return 1;
    }
    const std::filesystem::path target(argv[2]);
    const std::filesystem::path temporary = target.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[2], ec.message().c_str());
        return 1;
    }
    return 0;
}
