/*
 * Writes a user file through the atomic writer, as plain text or enciphered. If enciphering fails,
 * it reports the reason and returns before any write begins.
 */
#include "device/UserFileWriter.h"

#include "model/CryptClass2.h"
#include "platform/AtomicFile.h"

namespace device {

bool WriteUserFile(const StoreTarget& target, const std::string& text, const std::string& key, std::string& error)
{
    if (!target.encipher)
        return platform::WriteFileAtomically(target.path, text, error);
    std::string enciphered;
    if (model::CryptClass2().Crypt(enciphered, text, key) != 0) {
        error = "no key for enciphered files";
        return false;
    }
    return platform::WriteFileAtomically(target.path, enciphered, error);
}

} // namespace device
