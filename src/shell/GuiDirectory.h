#pragma once

// The listing of the GUI folder and the enciphered twins of its pages. Reentrant.

#include "shell/GuiPageLoader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace shell {

struct FileInfo {
    std::string name;
    std::int64_t length = 0;
    std::string ToString() const;
};

struct GuiDirectoryListing {
    std::vector<FileInfo> files;       // by lower-case name, in name order
    std::vector<std::string> folders;
    std::string ToString() const;
};

// Lists the files of folder (not its sub-folders) that match one of the blank-, comma- or
// semicolon-separated wildcard patterns, letter case ignored. False when it cannot be listed.
bool ScanDirectory(const std::string& folder, const std::string& patterns, GuiDirectoryListing& listing);

bool IsEncipheredGuiFile(const std::string& name);
// The name without its extension.
std::string TitleOf(const std::string& name);

// In Manufacturer mode: every user page whose enciphered twin is missing gets one, made from its
// plain twin. Page names that are no plain file name are skipped; failures are reported.
void EncipherUserPages(const std::string& guiFolder, const std::vector<GuiPageInfo>& pages, const std::string& fileKey,
                       const std::function<void(const std::string&)>& report);

} // namespace shell
