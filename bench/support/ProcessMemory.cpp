/*
 * Takes the first status line starting with the field and converts its KiB count: 1000 kB gives
 * 1.024.
 */
#include "ProcessMemory.h"

#include <cstring>
#include <fstream>
#include <string>

namespace benchsupport {

double ProcessMemoryMb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::strlen(field))) * 1024.0 / 1e6;
    return 0;
}

} // namespace benchsupport
