#pragma once

// CRC-32 as zip and PNG compute it (reflected polynomial 0xEDB88320, initial value and final
// XOR 0xFFFFFFFF): the check value "123456789" gives 0xCBF43926. Pure function; any thread.

#include <cstdint>
#include <string_view>

namespace base {

std::uint32_t Crc32(std::string_view bytes);

} // namespace base
