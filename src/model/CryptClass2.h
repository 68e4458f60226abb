#pragma once

// The password cipher of the data files: SNOW 2.0 keyed with the password itself (cut to 32
// bytes, or blank-filled to 16 or 32) and the fixed IV "90902468". Enciphering and deciphering
// are the same operation and keep the length; there is no header and no check value.
// Thread-safe: one lock covers keying and processing, so calls from the GUI thread and from
// background jobs never mix their key streams.

#include "base/Snow2.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace model {

class CryptClass2 {
public:
    static constexpr std::string_view kIv = "90902468";
    static constexpr std::size_t kMinPasswordLength = 8;

    // The cipher key made from a password; none for a password shorter than 8 characters.
    static std::optional<std::string> KeyFromPassword(std::string_view password);

    // 0 when keyed; -1 when the password is too short (key and stream position then stay).
    int SetKey(std::string_view password, std::string_view iv);

    // out = in combined with the key stream. A non-empty password re-keys first, so the stream
    // starts afresh; an empty one continues the stream of the last key. Returns -1 and leaves out
    // as it was when the password is too short or no key was ever set; 0 otherwise.
    int Crypt(std::string& out, std::string_view in, std::string_view password);

private:
    int SetKeyLocked(std::string_view password, std::string_view iv);

    std::mutex mutex;
    base::Snow2 cipher;
};

} // namespace model
