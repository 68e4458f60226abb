/*
 * Turns a password into a cipher key and runs text through the key stream. Both locking methods
 * hand over to SetKeyLocked, which expects the mutex to be held already.
 */
#include "model/CryptClass2.h"

namespace model {
namespace {

constexpr std::size_t kShortKeyLength = 16;
constexpr std::size_t kLongKeyLength = 32;

} // namespace

std::optional<std::string> CryptClass2::KeyFromPassword(std::string_view password)
{
    if (password.size() < kMinPasswordLength)
        return std::nullopt;
    std::string key(password.substr(0, kLongKeyLength));
    // Lengths 8 to 16 end as 16 and longer ones as 32: a password of 10 characters gains 6 blanks,
    // one of 20 gains 12.
    key.resize(key.size() <= kShortKeyLength ? kShortKeyLength : kLongKeyLength, ' ');
    return key;
}

int CryptClass2::SetKey(std::string_view password, std::string_view iv)
{
    std::lock_guard lock(mutex);
    return SetKeyLocked(password, iv);
}

int CryptClass2::SetKeyLocked(std::string_view password, std::string_view iv)
{
    const auto key = KeyFromPassword(password);
    if (!key)
        return -1;
    cipher.SetKey(*key, iv);
    return 0;
}

int CryptClass2::Crypt(std::string& out, std::string_view in, std::string_view password)
{
    std::lock_guard lock(mutex);
    if (!password.empty() && SetKeyLocked(password, kIv) != 0)
        return -1;
    if (!cipher.IsKeyed())
        return -1;
    if (out.data() == in.data() && out.size() == in.size()) {
        cipher.Crypt(out);
        return 0;
    }
    // The copy lets in be a view of a part of out.
    std::string result(in);
    cipher.Crypt(result);
    out = std::move(result);
    return 0;
}

} // namespace model
