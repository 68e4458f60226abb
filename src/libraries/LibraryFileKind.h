#pragma once

// The five kinds of library file: preset and speaker libraries, and single preset, device
// setting and speaker files, each in a plain form and an enciphered form whose extension starts
// with "c". Which form a name stands for, the name a store writes to, and the small name helpers
// the library readers share. Pure functions; any thread.

#include <string>
#include <string_view>

namespace libraries {

enum class LibraryFileKind { PresetLibrary, SpeakerLibrary, Preset, Setting, Speaker };

struct LibraryFileKindInfo {
    const char* plainExtension;  // ".dlb"
    const char* cipherExtension; // ".cdlb"
    const char* typeTag;         // "intern_version" of a library; empty for single files
};

const LibraryFileKindInfo& InfoOf(LibraryFileKind kind);

inline constexpr std::string_view kPresetLibraryTag = "LIB_A";
inline constexpr std::string_view kSpeakerLibraryTag = "SPKLIB_A";

// Whether the name ends with the kind's enciphered extension, compared exactly.
bool IsEncipheredName(LibraryFileKind kind, std::string_view path);
// The extension of the kind's form for the user mode: plain in Debug mode, enciphered otherwise.
const char* ExtensionForMode(LibraryFileKind kind, bool debugMode);
// "*.dlb *.cdlb" in Manufacturer mode, "*.cdlb" otherwise.
std::string OpenPatterns(LibraryFileKind kind, bool manufacturerMode);

// The name a store writes to: the chosen name as it is when it has an extension (the user chose
// the form, whatever the mode writes), else the name with the extension of the user mode's form.
std::string StorePathForMode(LibraryFileKind kind, const std::string& chosen, bool debugMode);

// The last part of a path after "/" or "\".
std::string BaseName(std::string_view path);
// The base name without its last extension ("a/b.c.prs" gives "b.c"); a leading dot stays.
std::string FileTitle(std::string_view path);
// A name that can stand as one folder or file name: not empty, no separators, colons or
// control bytes, neither "." nor "..".
bool IsPlainName(std::string_view name);

// The default library of a product: <program folder>/products/<name>/<name><extension>; empty
// when the product name is no plain name.
std::string DefaultLibraryPath(const std::string& programFolder, const std::string& productName, LibraryFileKind kind,
                               bool debugMode);

} // namespace libraries
