// A file above the bound of its kind, or a user's file that cannot be read: refused before it is
// read; a user's file is moved aside whole under a free name, never over another file; and the
// writer makes no file that the next read would refuse and never writes over a refused file that
// is still in place.

#include "model/BoundedFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class BoundedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("bounded-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        ::chmod(folder_.c_str(), 0755);
        fs::remove_all(folder_);
    }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    fs::path folder_;
};

TEST_F(BoundedFileTest, AFileAboveItsBoundIsRefusedAndAUsersFileIsKeptAsideUnderAFreeName)
{
    const std::string path = Path("config.bin");
    Write(path + ".too-large", "kept earlier");
    struct Row {
        const char* what;
        model::FilePlace place;
        std::string bytes;
        model::BoundedRead result;
        std::string keptAs;
    };
    const Row rows[] = {
        {"within the bound", model::FilePlace::User, "12345678", model::BoundedRead::Read, ""},
        {"a program file stays", model::FilePlace::Program, "123456789", model::BoundedRead::Refused, ""},
        {"a user's file is moved", model::FilePlace::User, "123456789", model::BoundedRead::Refused, path + ".too-large-2"},
        {"and the next one beside it", model::FilePlace::User, "abcdefghij", model::BoundedRead::Refused,
         path + ".too-large-3"},
    };
    for (const Row& row : rows) {
        Write(path, row.bytes);
        std::string bytes = "as before";
        model::RefusedFile refused;
        EXPECT_EQ(model::ReadBoundedFile(path, 8, row.place, bytes, refused), row.result) << row.what;
        if (row.result == model::BoundedRead::Read) {
            EXPECT_EQ(bytes, row.bytes);
            continue;
        }
        EXPECT_EQ(bytes, "as before") << row.what << ": nothing read";
        EXPECT_EQ(refused.keptAs, row.keptAs) << row.what;
        std::vector<std::string> told{path, std::to_string(row.bytes.size()), "8"};
        if (!row.keptAs.empty())
            told.push_back(row.keptAs);
        EXPECT_EQ(refused.Message().args, told) << row.what;
        const std::string nowAt = row.keptAs.empty() ? path : row.keptAs;
        EXPECT_EQ(Read(nowAt), row.bytes) << row.what << ": kept whole";
        EXPECT_EQ(fs::exists(path), row.keptAs.empty()) << row.what;
    }
    EXPECT_EQ(Read(path + ".too-large"), "kept earlier") << "never moved over";
    std::string bytes;
    model::RefusedFile refused;
    EXPECT_EQ(model::ReadBoundedFile(Path("none"), 8, model::FilePlace::User, bytes, refused), model::BoundedRead::Missing);
    EXPECT_EQ(model::ReadBoundedFile(folder_.string(), 8, model::FilePlace::Program, bytes, refused),
              model::BoundedRead::Unreadable)
        << "a folder in a program file's place";
}

TEST_F(BoundedFileTest, NoFileIsWrittenThatTheNextReadWouldRefuseNorOverARefusedOne)
{
    const std::string path = Path("login.bin");
    model::NotWritten failure;
    EXPECT_TRUE(model::WriteBoundedFile(path, "12345678", 8, failure)) << failure.LogText();
    EXPECT_FALSE(model::WriteBoundedFile(path, "123456789", 8, failure));
    EXPECT_EQ(failure.LogText(), path + ": it would take 9 bytes, more than the 8 bytes a start reads");
    EXPECT_EQ(Read(path), "12345678") << "the old file stays";

    // A refused file that finds no free name beside it stays in place and is never written over.
    Write(path, "too large for 8");
    for (int n = 1; n <= 100; ++n)
        Write(path + ".too-large" + (n == 1 ? std::string() : "-" + std::to_string(n)), "taken");
    std::string bytes;
    model::RefusedFile refused;
    EXPECT_EQ(model::ReadBoundedFile(path, 8, model::FilePlace::User, bytes, refused), model::BoundedRead::Refused);
    EXPECT_TRUE(refused.keptAs.empty());
    EXPECT_FALSE(model::WriteBoundedFile(path, "small", 8, failure));
    EXPECT_EQ(failure.LogText(), path + ": the file there is too large to be read and is kept");
    EXPECT_EQ(Read(path), "too large for 8");
}

// Something in a file's place that cannot be read: a user's is moved aside as it is (a link as
// a link) and named with what kept it from being read; a program file's stays and reads as
// unreadable. A user's link to no file is missing (a write makes the file where it points); a
// program's is unreadable, so that a start does without it as without an unreadable one.
TEST_F(BoundedFileTest, AUsersFileThatCannotBeReadIsKeptAsideAndNamedWithTheReason)
{
    fs::create_directories(Path("folder"));
    fs::create_symlink("/dev/zero", Path("link-to-zero"));
    fs::create_symlink("loop", Path("loop"));
    fs::create_symlink("none", Path("dangling"));
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    struct Row {
        const char* name;
        model::FilePlace place;
        model::BoundedRead result;
        const char* reason; // told; empty: nothing told
    };
    const Row rows[] = {
        {"dangling", model::FilePlace::Program, model::BoundedRead::Unreadable, ""},
        {"pipe", model::FilePlace::Program, model::BoundedRead::Unreadable, ""},
        {"folder", model::FilePlace::User, model::BoundedRead::Refused, "not a regular file"},
        {"pipe", model::FilePlace::User, model::BoundedRead::Refused, "not a regular file"},
        {"link-to-zero", model::FilePlace::User, model::BoundedRead::Refused, "not a regular file"},
        {"loop", model::FilePlace::User, model::BoundedRead::Refused, "a loop of symbolic links"},
        {"dangling", model::FilePlace::User, model::BoundedRead::Missing, ""},
    };
    for (const Row& row : rows) {
        const std::string path = Path(row.name);
        const bool wasLink = fs::is_symlink(path);
        std::string bytes = "as before";
        model::RefusedFile refused;
        EXPECT_EQ(model::ReadBoundedFile(path, 8, row.place, bytes, refused), row.result) << row.name;
        EXPECT_EQ(bytes, "as before") << row.name;
        if (row.result != model::BoundedRead::Refused) {
            EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << row.name << ": it stays";
            continue;
        }
        const std::string kept = path + ".unreadable";
        EXPECT_EQ(refused.keptAs, kept) << row.name;
        EXPECT_EQ(refused.Message().key, "%1 cannot be read: %2. It is kept as %3.") << row.name;
        EXPECT_EQ(refused.Message().args, (std::vector<std::string>{path, row.reason, kept})) << row.name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << row.name << ": moved";
        EXPECT_EQ(fs::is_symlink(kept), wasLink) << row.name << ": moved as it is";
    }
}

TEST_F(BoundedFileTest, NoFileIsWrittenOverOneThatCannotBeRead)
{
    const std::string pipe = Path("docklayout.dat");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    model::NotWritten failure;
    EXPECT_FALSE(model::WriteBoundedFile(pipe, "layout", 8, failure));
    EXPECT_EQ(failure.file, pipe);
    EXPECT_EQ(failure.reason,
              base::UserText("the file there cannot be read (%1) and is kept", {"not a regular file"}).TranslateArg(0))
        << "the reason is a text told in the user's language";
    struct stat info {};
    ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe stays";

    // A link of the user's to a file not made yet: the write makes it where the link points.
    fs::create_symlink("kept/config.bin", Path("config.bin"));
    fs::create_directories(Path("kept"));
    EXPECT_TRUE(model::WriteBoundedFile(Path("config.bin"), "settings", 8, failure)) << failure.LogText();
    EXPECT_TRUE(fs::is_symlink(Path("config.bin")));
    EXPECT_EQ(Read(Path("kept/config.bin")), "settings");
}

} // namespace
