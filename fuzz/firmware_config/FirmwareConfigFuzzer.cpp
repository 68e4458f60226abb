// Feeds arbitrary bytes to the firmware configuration reader, both as a deciphered document and
// as an enciphered file, and to the binary name rule and the word conversion. A document is
// accepted exactly when it holds "DSPVersion"; a binary's name never leaves the configuration's
// folder.

#include "firmware/FirmwareConfigDecoder.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareRelease.h"
#include "model/CipherKeys.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    firmware::FirmwareConfigDecoder decoder(model::CipherKeys{}.AesKey());

    decoder.ParseConfig(bytes);
    if (decoder.IsLoaded() != (decoder.loaded == 1))
        std::abort();
    if (decoder.Decode(bytes) == 0 && !decoder.IsLoaded())
        std::abort();

    std::string path;
    if (firmware::BinaryPathOf("/releases/x.cfg", bytes, path)) {
        const std::string name = path.substr(std::string("/releases/").size());
        if (path.rfind("/releases/", 0) != 0 || name.empty() || name == "." || name == ".." ||
            name.find_first_of("/\\") != std::string::npos)
            std::abort();
    }

    std::vector<int32_t> words;
    firmware::BinaryToWords(bytes, words);
    if (words.size() != (size + 3) / 4)
        std::abort();
    firmware::BinaryChecksum(bytes);
    return 0;
}
