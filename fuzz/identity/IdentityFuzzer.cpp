// Feeds arbitrary bytes to the identity readers: as "ident.dat", as the deciphered manufacturer
// table and as the enciphered "idents.dat$". Whatever is accepted must write and read back to
// the same values; whatever is refused must leave the target as it was.

#include "shell/ManufacturerIdentity.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    std::string key = "untouched";
    if (shell::DecodeIdentFile(bytes, key)) {
        std::string back;
        if (!shell::DecodeIdentFile(shell::EncodeIdentFile(key), back) || back != key)
            std::abort();
    } else if (key != "untouched") {
        std::abort();
    }

    const shell::ManufacturerTable sentinel{{"k", {1, "n", "p"}}};
    shell::ManufacturerTable table = sentinel;
    if (shell::DecodeManufacturerTable(bytes, table)) {
        shell::ManufacturerTable back;
        if (!shell::DecodeManufacturerTable(shell::EncodeManufacturerTable(table), back) || back != table)
            std::abort();
    } else if (table != sentinel) {
        std::abort();
    }

    shell::ManufacturerTable deciphered = sentinel;
    if (!shell::DecipherManufacturerTable(bytes, model::CipherKeys{}, deciphered) && deciphered != sentinel)
        std::abort();
    return 0;
}
