#pragma once

// Listing a folder for the library overview: the files whose names match a mask ("*.cfg", "*"
// and "?" wildcards, letters compared without case) and the sub-folders, each under its
// lower-case name, sorted by name so that the order does not depend on the file system.
// Reentrant.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace libraries {

struct DirEntry {
    std::string key;  // lower-case name
    std::string name;
    uint64_t size = 0;
    std::filesystem::file_time_type lastWrite{};
};

bool MatchesMask(std::string_view mask, std::string_view name);

// False when the folder cannot be listed (it does not exist).
bool FetchDir(const std::string& mask, const std::string& folder, std::vector<DirEntry>& files,
              std::vector<DirEntry>& folders);

} // namespace libraries
