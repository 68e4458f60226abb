#include "sysfile/SystemFileStore.h"

#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"
#include "platform/AtomicFile.h"

namespace sysfile {

bool WriteSystemFile(const std::string& path, const std::string& text, const std::string& key, std::string& error)
{
    if (key.empty())
        return platform::WriteFileAtomically(path, text, error);
    std::string enciphered;
    if (model::CryptClass2().Crypt(enciphered, text, key) != 0) {
        error = "no key for enciphered files";
        return false;
    }
    return platform::WriteFileAtomically(path, enciphered, error);
}

bool ReadSystemFile(const std::string& path, const std::string& key, std::string& text, std::string& error)
{
    std::string bytes;
    if (!model::ReadFileBytes(path, bytes)) {
        error = "System File Not Found";
        return false;
    }
    if (bytes.empty()) {
        error = "Error on loading system file";
        return false;
    }
    if (key.empty()) {
        text = std::move(bytes);
        return true;
    }
    if (model::CryptClass2().Crypt(text, bytes, key) != 0) {
        error = "no key for enciphered files";
        return false;
    }
    return true;
}

} // namespace sysfile
