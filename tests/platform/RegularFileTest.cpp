// Whole files whose names come from outside: only regular files are read; folders, pipes and
// devices in a file's place, and files above the bound, are refused at once. A link to no file
// and a loop of links are told apart from a missing file.

#include "platform/RegularFile.h"

#include "support/PipeWatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

TEST(RegularFileTest, OnlyRegularFilesWithinTheBoundAreRead)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sv_regular_file_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "four", std::ios::binary) << "abcd";
    // Opening the stream for writing is enough to create the file; nothing is written, so it holds
    // zero bytes.
    std::ofstream(folder / "empty", std::ios::binary);
    // A relative link target is resolved from the link's own folder: "none" is never created
    // there, and "loop" below names itself.
    std::filesystem::create_symlink("none", folder / "dangling");
    std::filesystem::create_symlink("loop", folder / "loop");
    testsupport::PipeWatch pipe((folder / "pipe").string());
    ASSERT_TRUE(pipe.IsMade());
    struct Row {
        const char* what;
        std::string path;
        std::uint64_t bound;
        platform::FileRead result;
        std::string bytes;
    };
    // The bound is inclusive: the four bytes of "four" pass with a bound of 4 and are too large
    // for 3. A path that goes on below a plain file counts as missing, just like an absent name.
    const Row rows[] = {
        {"a file", (folder / "four").string(), 4, platform::FileRead::Ok, "abcd"},
        {"an empty file", (folder / "empty").string(), 4, platform::FileRead::Ok, ""},
        {"above the bound", (folder / "four").string(), 3, platform::FileRead::TooLarge, "before"},
        {"a folder", (folder / "sub").string(), platform::kMaxReadBytes, platform::FileRead::NotRegular, "before"},
        {"a pipe", (folder / "pipe").string(), platform::kMaxReadBytes, platform::FileRead::NotRegular, "before"},
        {"a device", "/dev/zero", platform::kMaxReadBytes, platform::FileRead::NotRegular, "before"},
        {"missing", (folder / "none").string(), platform::kMaxReadBytes, platform::FileRead::Missing, "before"},
        {"below a file", (folder / "four" / "x").string(), platform::kMaxReadBytes, platform::FileRead::Missing,
         "before"},
        {"a link to no file", (folder / "dangling").string(), platform::kMaxReadBytes,
         platform::FileRead::DanglingLink, "before"},
        {"a loop of links", (folder / "loop").string(), platform::kMaxReadBytes, platform::FileRead::LinkLoop, "before"},
    };
    for (const Row& row : rows) {
        // Filled beforehand so that the empty file's row shows the old content being replaced, and
        // the refused rows show it untouched.
        std::string bytes = "before";
        EXPECT_EQ(platform::ReadRegularFile(row.path, bytes, row.bound), row.result) << row.what;
        EXPECT_EQ(bytes, row.bytes) << row.what << ": a refused file leaves the bytes as they were";
    }
    // Asked after the loop, once the pipe's row has run: a plain blocking open of a pipe for
    // reading waits until a writer comes.
    EXPECT_FALSE(pipe.ReaderWaited());
    EXPECT_STREQ(platform::FileReadText(platform::FileRead::NotRegular), "not a regular file");
    std::filesystem::remove_all(folder);
}

} // namespace
