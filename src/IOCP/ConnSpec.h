#pragma once

#include <string>

namespace iocp {

// "SOCK$TCP,host,port": how a device connection is named.
std::string MakeConnSpec(const std::string& host, int port);
// false for a spec that does not start with "SOCK$", or whose rest has fewer than three
// comma-separated parts, a first part other than "TCP", or a port that is not a decimal number.
bool ParseConnSpec(const std::string& spec, std::string& host, int& port);

} // namespace iocp
