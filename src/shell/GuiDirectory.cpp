/*
 * Lists a folder's files by wildcard and writes enciphered twins of user pages. ScanDirectory
 * passes each file name through matchesAny, which cuts the pattern list into pieces and gives them
 * to the recursive wildcardMatch; both sides are lower-cased first. EncipherUserPages does not use
 * that listing: it builds its paths from the page names.
 */
#include "shell/GuiDirectory.h"

#include "base/Log.h"
#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"
#include "platform/AtomicFile.h"
#include "shell/ProductTable.h"

#include <algorithm>
#include <filesystem>

namespace shell {

namespace {

std::string lower(std::string text)
{
    // Folds only ASCII A to Z, so the result does not depend on the locale and other bytes pass
    // unchanged.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

bool wildcardMatch(std::string_view pattern, std::string_view name)
{
    if (pattern.empty())
        return name.empty();
    // A star either matches nothing or swallows one character and stays in force: "*.xml" against
    // "a.xml" fails without the star, then drops the "a" and matches ".xml".
    if (pattern.front() == '*')
        return wildcardMatch(pattern.substr(1), name) || (!name.empty() && wildcardMatch(pattern, name.substr(1)));
    if (name.empty())
        return false;
    return (pattern.front() == '?' || pattern.front() == name.front()) && wildcardMatch(pattern.substr(1), name.substr(1));
}

bool matchesAny(const std::string& patterns, const std::string& lowerName)
{
    std::size_t start = 0;
    while (start < patterns.size()) {
        // Without a further separator, npos is cut down to the string's end. In "*.xml, *.ini" the
        // comma and the blank enclose an empty piece, which end > start skips.
        const std::size_t end = std::min(patterns.find_first_of(" ,;", start), patterns.size());
        if (end > start && wildcardMatch(lower(patterns.substr(start, end - start)), lowerName))
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::string FileInfo::ToString() const
{
    return "FI: " + name + "  " + std::to_string(length) + " bytes \r\n";
}

std::string GuiDirectoryListing::ToString() const
{
    std::string text = "{";
    for (std::size_t i = 0; i < files.size(); ++i)
        text += (i ? ", " : "") + lower(files[i].name) + ": " + files[i].ToString();
    return text + "}";
}

bool ScanDirectory(const std::string& folder, const std::string& patterns, GuiDirectoryListing& listing)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        return false;
    // Collected in locals, so a folder that cannot be opened leaves the caller's listing as it
    // was.
    std::vector<FileInfo> files;
    std::vector<std::string> folders;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(ec)) {
            folders.push_back(name);
        } else if (matchesAny(patterns, lower(name))) {
            const auto size = entry.file_size(ec);
            files.push_back({name, ec ? 0 : static_cast<std::int64_t>(size)});
        }
    }
    std::sort(files.begin(), files.end(), [](const FileInfo& a, const FileInfo& b) { return lower(a.name) < lower(b.name); });
    std::sort(folders.begin(), folders.end());
    listing.files = std::move(files);
    listing.folders = std::move(folders);
    return true;
}

bool IsEncipheredGuiFile(const std::string& name)
{
    const std::string lowered = lower(name);
    // The size test keeps the subtraction from wrapping for names shorter than the suffix.
    return lowered.size() >= 5 && lowered.compare(lowered.size() - 5, 5, ".xml$") == 0;
}

std::string TitleOf(const std::string& name)
{
    // Only the last dot counts: "a.b.xml" gives "a.b".
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void EncipherUserPages(const std::string& guiFolder, const std::vector<GuiPageInfo>& pages, const std::string& fileKey,
                       const std::function<void(const std::string&)>& report)
{
    for (const auto& page : pages) {
        if (page.userMode != "user" || !IsPlainFileName(page.name))
            continue;
        // The folder is joined without a separator, so guiFolder must already end with one.
        const std::string plainPath = guiFolder + page.name + ".xml";
        const std::string twinPath = plainPath + model::kEncipheredSuffix;
        if (std::filesystem::exists(twinPath))
            continue;
        std::string text;
        if (!model::ReadFileBytes(plainPath, text) || text.empty()) {
            report("File '" + plainPath + "' not found");
            continue;
        }
        model::CryptClass2().Crypt(text, text, fileKey);
        std::string error;
        if (!platform::WriteFileAtomically(twinPath, text, error))
            report("Error saving " + twinPath + ": " + error);
        else
            SV_LOG(base::LogInfo, "Encrypting ", page.name);
    }
}

} // namespace shell
