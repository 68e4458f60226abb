#include "sysfile/SystemFileStore.h"

#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"
#include "platform/AtomicFile.h"

namespace sysfile {

namespace {

// The cipher works both ways: the same call enciphers and deciphers; in and out may be the same
// text, which is then changed in place.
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

bool WriteSystemFile(const std::string& path, std::string text, const SystemFileKeys& keys, std::string& error)
{
    // The cipher keeps the size: a text within the bound reads back.
    if (text.size() > kMaxSystemFileBytes) {
        error = "the system is larger than a system file may be";
        return false;
    }
    return Transform(text, keys, text, error) && platform::WriteFileAtomically(path, text, error);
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
    if (!Transform(bytes, keys, bytes, error))
        return false;
    text = std::move(bytes);
    return true;
}

} // namespace sysfile
