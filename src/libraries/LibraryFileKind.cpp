/*
 * Maps each kind of library file to its extensions and answers the naming questions that follow.
 * Extension tests, open patterns, store names and default paths all take their extensions from one
 * table through InfoOf. The path helpers work on text alone and never touch the disk.
 */
#include "libraries/LibraryFileKind.h"

#include <algorithm>

namespace libraries {

namespace {
// Indexed by the enum's value without a range check, so the rows must stay in the order of
// LibraryFileKind.
constexpr LibraryFileKindInfo kInfos[] = {
    {".dlb", ".cdlb", "LIB_A"}, {".slb", ".cslb", "SPKLIB_A"}, {".prs", ".cprs", ""},
    {".set", ".cset", ""},      {".spk", ".cspk", ""},
};

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The length test comes first: with a shorter text the subtraction would wrap and substr would
    // throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}
} // namespace

const LibraryFileKindInfo& InfoOf(LibraryFileKind kind) { return kInfos[static_cast<int>(kind)]; }

bool IsEncipheredName(LibraryFileKind kind, std::string_view path) { return EndsWith(path, InfoOf(kind).cipherExtension); }

const char* ExtensionForMode(LibraryFileKind kind, bool debugMode)
{
    return debugMode ? InfoOf(kind).plainExtension : InfoOf(kind).cipherExtension;
}

std::string OpenPatterns(LibraryFileKind kind, bool manufacturerMode)
{
    const std::string cipher = std::string("*") + InfoOf(kind).cipherExtension;
    return manufacturerMode ? std::string("*") + InfoOf(kind).plainExtension + " " + cipher : cipher;
}

std::string StorePathForMode(LibraryFileKind kind, const std::string& chosen, bool debugMode)
{
    const std::string name = BaseName(chosen);
    // The search starts at 1, so a leading dot is no extension: "a.b" stays, ".a" gets one added.
    const bool hasExtension = name.find('.', 1) != std::string::npos;
    return hasExtension ? chosen : chosen + ExtensionForMode(kind, debugMode);
}

std::string BaseName(std::string_view path)
{
    const size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FileTitle(std::string_view path)
{
    std::string name = BaseName(path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

bool IsPlainName(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    // Without the cast, bytes from 0x80 up could be negative chars and count as control bytes,
    // which would refuse UTF-8 names.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
    });
}

std::string DefaultLibraryPath(const std::string& programFolder, const std::string& productName, LibraryFileKind kind,
                               bool debugMode)
{
    // The name serves as folder and as file name, so a separator in it would lead to another
    // folder.
    if (!IsPlainName(productName))
        return {};
    return programFolder + "/products/" + productName + "/" + productName + ExtensionForMode(kind, debugMode);
}

} // namespace libraries
