#include "model/BoundedFile.h"

#include "base/Log.h"
#include "platform/RegularFile.h"

#include <filesystem>

namespace model {

base::UserText RefusedFile::Message() const
{
    constexpr const char* kRefused = "%1 is too large: %2 bytes, where at most %3 bytes are read. It was not read.";
    constexpr const char* kKeptAside = "%1 is too large: %2 bytes, where at most %3 bytes are read. It was not read "
                                       "and is kept as %4.";
    std::vector<std::string> args{path, std::to_string(size), std::to_string(bound)};
    if (keptAs.empty())
        return {kRefused, std::move(args)};
    args.push_back(keptAs);
    return {kKeptAside, std::move(args)};
}

BoundedRead ReadBoundedFile(const std::string& path, std::uint64_t bound, FilePlace place, std::string& bytes,
                            RefusedFile& refused)
{
    std::uint64_t size = 0;
    const platform::FileRead read = platform::ReadRegularFile(path, bytes, bound, &size);
    switch (read) {
    case platform::FileRead::Ok: return BoundedRead::Read;
    case platform::FileRead::Missing: return BoundedRead::Missing;
    case platform::FileRead::TooLarge: break;
    default:
        SV_LOG(base::LogWarning, "ReadFileBytes: ", path, ": ", platform::FileReadText(read));
        return BoundedRead::Unreadable;
    }
    refused = RefusedFile{path, size, bound, {}};
    std::string error;
    if (place == FilePlace::User) {
        refused.keptAs = platform::MoveAside(path, kTooLargeSuffix, error);
        if (refused.keptAs.empty())
            SV_LOG(base::LogNone, "ReadFileBytes: ", path, ": too large, and not moved aside: ", error);
    }
    SV_LOG(base::LogNone, "ReadFileBytes: ", path, ": too large: ", size, " bytes, bound ", bound,
           refused.keptAs.empty() ? std::string() : ", kept as " + refused.keptAs);
    return BoundedRead::Refused;
}

bool WriteBoundedFile(const std::string& path, std::string_view bytes, std::uint64_t bound, std::string& error,
                      platform::FileAccess access)
{
    if (bytes.size() > bound) {
        error = std::to_string(bytes.size()) + " bytes, more than the " + std::to_string(bound) + " a start reads";
        return false;
    }
    std::error_code sizeError;
    const std::uintmax_t present = std::filesystem::file_size(path, sizeError);
    if (!sizeError && present > bound) {
        error = "the file there is too large to be read and is kept";
        return false;
    }
    return platform::WriteFileAtomically(path, bytes, error, access);
}

} // namespace model
