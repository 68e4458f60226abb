/*
 * Reads whole files up to a byte bound and writes them under the same bound, turning the
 * platform's results into a return value and a translatable message. A refused read fills a
 * RefusedFile, whose Message chooses its text by whether unreadable is empty; a user's file is
 * moved aside before that, so that the text can name its new place. The write first probes the
 * file already at the path with the same reader, and replaces it only if a read would not have
 * refused it.
 */
#include "model/BoundedFile.h"

#include "base/Log.h"
#include "platform/RegularFile.h"

namespace model {

namespace {

base::UserText TooLargeMessage(const RefusedFile& file)
{
    constexpr const char* kRefused = "%1 is too large: %2 bytes, where at most %3 bytes are read. It was not read.";
    constexpr const char* kKeptAside = "%1 is too large: %2 bytes, where at most %3 bytes are read. It was not read "
                                       "and is kept as %4.";
    // The order is that of the placeholders: path is %1, size %2 and bound %3. The new place, when
    // there is one, is appended as %4.
    std::vector<std::string> args{file.path, std::to_string(file.size), std::to_string(file.bound)};
    if (file.keptAs.empty())
        return {kRefused, std::move(args)};
    args.push_back(file.keptAs);
    return {kKeptAside, std::move(args)};
}

base::UserText UnreadableMessage(const RefusedFile& file)
{
    constexpr const char* kLeft = "%1 cannot be read: %2. It is left as it is and not written over.";
    constexpr const char* kKeptAside = "%1 cannot be read: %2. It is kept as %3.";
    // The reason is told in the user's language, the names as they are.
    constexpr std::size_t kReason = 1;
    // TranslateArg counts from zero, so index 1 is file.unreadable, the text for %2.
    if (file.keptAs.empty())
        return base::UserText(kLeft, {file.path, file.unreadable}).TranslateArg(kReason);
    return base::UserText(kKeptAside, {file.path, file.unreadable, file.keptAs}).TranslateArg(kReason);
}

// Missing and DanglingLink leave no contents that a write could destroy. TooLarge has its own
// wording, so WriteBoundedFile tests for it before calling this.
bool IsUnreadable(platform::FileRead read)
{
    return read != platform::FileRead::Ok && read != platform::FileRead::Missing
        && read != platform::FileRead::DanglingLink && read != platform::FileRead::TooLarge;
}

} // namespace

base::UserText RefusedFile::Message() const
{
    return unreadable.empty() ? TooLargeMessage(*this) : UnreadableMessage(*this);
}

BoundedRead ReadBoundedFile(const std::string& path, std::uint64_t bound, FilePlace place, std::string& bytes,
                            RefusedFile& refused)
{
    std::uint64_t size = 0;
    const platform::FileRead read = platform::ReadRegularFile(path, bytes, bound, &size);
    if (read == platform::FileRead::Ok)
        return BoundedRead::Read;
    // A link of the user's to a file not made yet: the write makes it where the link points.
    if (read == platform::FileRead::Missing || (read == platform::FileRead::DanglingLink && place == FilePlace::User))
        return BoundedRead::Missing;
    // A program file above its bound does not stop here: it takes the common path below and ends
    // as Refused with keptAs empty.
    if (read != platform::FileRead::TooLarge && place == FilePlace::Program) {
        SV_LOG(base::LogWarning, "ReadFileBytes: ", path, ": ", platform::FileReadText(read));
        refused = RefusedFile{path, size, bound, {}, platform::FileReadText(read)};
        return BoundedRead::Unreadable;
    }
    const bool tooLarge = read == platform::FileRead::TooLarge;
    // Message tells the two cases apart by unreadable alone, so it must stay empty for a file that
    // is too large.
    refused = RefusedFile{path, size, bound, {}, tooLarge ? std::string() : platform::FileReadText(read)};
    std::string error;
    if (place == FilePlace::User) {
        refused.keptAs = platform::MoveAside(path, tooLarge ? kTooLargeSuffix : kUnreadableSuffix, error);
        // A failed move does not change the result. The file stays at path, where WriteBoundedFile
        // finds it and declines to replace it.
        if (refused.keptAs.empty())
            SV_LOG(base::LogNone, "ReadFileBytes: ", path, ": refused, and not moved aside: ", error);
    }
    const std::string kept = refused.keptAs.empty() ? std::string() : ", kept as " + refused.keptAs;
    if (tooLarge)
        SV_LOG(base::LogNone, "ReadFileBytes: ", path, ": too large: ", size, " bytes, bound ", bound, kept);
    else
        SV_LOG(base::LogNone, "ReadFileBytes: ", path, ": cannot be read: ", refused.unreadable, kept);
    return BoundedRead::Refused;
}

std::string NotWritten::LogText() const { return file + ": " + base::EnglishText(reason); }

bool WriteBoundedFile(const std::string& path, std::string_view bytes, std::uint64_t bound, NotWritten& failure,
                      platform::FileAccess access)
{
    failure = NotWritten{path, {}};
    // The bound itself is allowed: with a bound of 100, 100 bytes pass and 101 are refused before
    // the disk is touched.
    if (bytes.size() > bound) {
        failure.reason = base::UserText("it would take %1 bytes, more than the %2 bytes a start reads",
                                        {std::to_string(bytes.size()), std::to_string(bound)});
        return false;
    }
    // The contents are dropped; the read is made for its result, which is what a later
    // ReadBoundedFile with this bound would get.
    std::string present;
    const platform::FileRead there = platform::ReadRegularFile(path, present, bound);
    if (there == platform::FileRead::TooLarge) {
        failure.reason = base::UserText("the file there is too large to be read and is kept");
        return false;
    }
    if (IsUnreadable(there)) {
        failure.reason =
            base::UserText("the file there cannot be read (%1) and is kept", {platform::FileReadText(there)}).TranslateArg(0);
        return false;
    }
    platform::WriteFailure written;
    if (platform::WriteFileAtomically(path, bytes, written, access))
        return true;
    // An empty target keeps the path set at the top as the file named in the failure.
    if (!written.target.empty())
        failure.file = written.target;
    failure.reason = base::UserText(written.reason);
    return false;
}

} // namespace model
