#pragma once

// One firmware configuration file ("*.cfg"): an AES-128 enciphered XML document (16-byte
// blocks, each on its own) whose root "Configuration" names the firmware binary and carries its
// version, revision and checksum. The decoder is keyed once with the program's fixed key and
// reads one file per Load; each Load replaces the previous fields.
// One object per user; no shared state.

#include "model/BoundedFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace firmware {

// Ten short elements and a file name: a larger file is refused before it is read.
inline constexpr std::uint64_t kMaxFirmwareConfigBytes = std::uint64_t(64) << 10;

class FirmwareConfigDecoder {
public:
    // aesKey: the program's fixed key string; its first 16 characters key the cipher.
    explicit FirmwareConfigDecoder(std::string aesKey);

    // Reads, deciphers and parses one file: 0 when the document held "DSPVersion", else -1.
    // A missing or empty file leaves the fields as they were.
    int Load(const std::string& path);
    // The file the last Load refused at its bound; null when it did not.
    const model::RefusedFile* Refused() const { return refused_ ? &*refused_ : nullptr; }
    // Deciphers and parses the bytes of one file, as Load does after reading it.
    int Decode(std::string_view enciphered);
    // Reads one deciphered document. Trailing bytes after the root's end tag (the zero fill of
    // the last cipher block) are not read.
    void ParseConfig(std::string_view text);

    bool IsLoaded() const { return loaded != 0; }

    int32_t DSPVersion = 0;
    std::string Filename;
    int32_t Inputs = 0;
    int32_t Outputs = 0;
    int32_t Seriennummer = 0;
    int32_t UseSeriennummer = 0;
    int32_t Checksum = 0;
    int32_t FwVersion = 0;
    int32_t FwRevision = 0;
    int32_t Z6Type = 0;
    int loaded = 0;

private:
    void clearFields();

    std::string key_;
    std::optional<model::RefusedFile> refused_;
};

// The checksum of a firmware binary that a configuration's "Checksum" must equal: every byte,
// taken as a signed value v, shifted left by (v remainder 8) modulo 32 and summed with 32-bit
// wrap-around.
int32_t BinaryChecksum(std::string_view binary);

} // namespace firmware
