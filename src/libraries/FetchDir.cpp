/*
 * Lists one folder into two sorted vectors, with a wildcard mask deciding which files belong.
 * FetchDir takes sub-folders whatever the mask says and asks MatchesMask only about the other
 * entries. It appends to both vectors and then sorts them whole, including entries the caller had
 * already put there.
 */
#include "libraries/FetchDir.h"

#include <algorithm>
#include <cctype>

namespace libraries {

namespace {
// std::tolower is undefined for negative values other than EOF, and a char above 127 is negative
// where char is signed, hence the cast first.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string LowerText(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}
} // namespace

bool MatchesMask(std::string_view mask, std::string_view name)
{
    // Iterative wildcard match: on a mismatch the last "*" takes one more character.
    size_t m = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || Lower(mask[m]) == Lower(name[n]))) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // With "*.cfg" and "a.b.cfg" the first "." matches but "b" is not "c", so matching
            // resumes behind the star, which has now taken "a.", and succeeds later at ".cfg".
            m = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest, so "a*" accepts "a".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

bool FetchDir(const std::string& mask, const std::string& folder, std::vector<DirEntry>& files,
              std::vector<DirEntry>& folders)
{
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return false;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const std::filesystem::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        std::error_code ignored;
        if (entry.is_directory(ignored)) {
            folders.push_back({LowerText(name), name, 0, {}});
        } else if (MatchesMask(mask, name)) {
            files.push_back({LowerText(name), name, entry.file_size(ignored), entry.last_write_time(ignored)});
        }
    }
    const auto byName = [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; };
    std::sort(files.begin(), files.end(), byName);
    std::sort(folders.begin(), folders.end(), byName);
    return true;
}

} // namespace libraries
