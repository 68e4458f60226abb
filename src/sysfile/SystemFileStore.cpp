#include "sysfile/SystemFileStore.h"

#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"
#include "platform/AtomicFile.h"

namespace sysfile {

namespace {

// The cipher works both ways: the same call enciphers and deciphers.
bool Transform(const std::string& in, const SystemFileKeys& keys, std::string& out, std::string& error)
{
    if (keys.debugMode) {
        out = in;
        return true;
    }
    if (keys.fileKey.empty() || model::CryptClass2().Crypt(out, in, keys.fileKey) != 0) {
        error = "no key for enciphered files";
        return false;
    }
    return true;
}

} // namespace

bool WriteSystemFile(const std::string& path, const std::string& text, const SystemFileKeys& keys, std::string& error)
{
    // The cipher keeps the size: a text within the bound reads back.
    if (text.size() > kMaxSystemFileBytes) {
        error = "the system is larger than a system file may be";
        return false;
    }
    std::string bytes;
    return Transform(text, keys, bytes, error) && platform::WriteFileAtomically(path, bytes, error);
}

bool ReadSystemFile(const std::string& path, const SystemFileKeys& keys, std::string& text, std::string& error)
{
    std::string bytes;
    if (!model::ReadFileBytes(path, bytes, kMaxSystemFileBytes)) {
        error = "cannot read the file";
        return false;
    }
    if (bytes.empty()) {
        error = "the file is empty";
        return false;
    }
    return Transform(bytes, keys, text, error);
}

} // namespace sysfile
