// A file written whole through a temporary one beside it: a file already there keeps its mode
// (and its owner, where the writer may give it), a new one gets what the umask allows, and a
// symbolic link stays a link, the bytes going where it points; a link that leads nowhere the
// writer can go is refused with the reason and the target named; a write that fails is told in
// words and keeps the old file. What a write killed part way left beside the file is removed at
// the next start, and nothing else.

#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("atomic-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "elsewhere");
        umask_ = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(umask_);
        fs::remove_all(folder_);
    }

    std::string At(const std::string& name) const { return (folder_ / name).string(); }
    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    static unsigned ModeOf(const std::string& path)
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0xFFFFu;
    }
    // Every file of the test's folders, temporary ones included.
    std::size_t FileCount() const
    {
        return std::size_t(std::distance(fs::recursive_directory_iterator(folder_), {}));
    }

    fs::path folder_;
    mode_t umask_ = 022;
};

TEST_F(AtomicFileTest, AFileKeepsItsModeAndANewOneFollowsTheUmask)
{
    struct Row {
        const char* what;
        int oldMode; // -1: no file there
        mode_t umask;
        platform::FileAccess access;
        unsigned mode;
    };
    const Row rows[] = {
        {"new, umask 022", -1, 022, platform::FileAccess::Usual, 0644},
        {"new, umask 027", -1, 027, platform::FileAccess::Usual, 0640},
        {"new, umask 077", -1, 077, platform::FileAccess::Usual, 0600},
        {"new, owner only", -1, 022, platform::FileAccess::OwnerOnly, 0600},
        {"private file", 0600, 022, platform::FileAccess::Usual, 0600},
        {"group file", 0660, 077, platform::FileAccess::Usual, 0660},
        {"read-only file", 0444, 022, platform::FileAccess::Usual, 0444},
        {"owner only, kept open", 0644, 022, platform::FileAccess::OwnerOnly, 0644},
    };
    for (const Row& row : rows) {
        const std::string path = At("config.bin");
        fs::remove(path);
        if (row.oldMode >= 0) {
            std::ofstream(path, std::ios::binary) << "old";
            ::chmod(path.c_str(), mode_t(row.oldMode));
        }
        ::umask(row.umask);
        std::string error;
        EXPECT_TRUE(platform::WriteFileAtomically(path, "new", error, row.access)) << row.what << ": " << error;
        EXPECT_EQ(Contents(path), "new") << row.what;
        EXPECT_EQ(ModeOf(path), row.mode) << row.what;
        EXPECT_EQ(FileCount(), 2u) << row.what << ": no temporary file left";
    }
}

TEST_F(AtomicFileTest, AFileOfAnotherOwnerKeepsItsOwnerWhereTheWriterMayGiveIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file away";
    const std::string path = At("login.bin");
    std::ofstream(path, std::ios::binary) << "old";
    constexpr uid_t kOwner = 65534;
    constexpr gid_t kGroup = 65534;
    ASSERT_EQ(::chown(path.c_str(), kOwner, kGroup), 0);
    ::chmod(path.c_str(), 0600);
    std::string error;
    ASSERT_TRUE(platform::WriteFileAtomically(path, "new", error)) << error;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kOwner);
    EXPECT_EQ(info.st_gid, kGroup);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(AtomicFileTest, ALinkStaysALinkAndTheBytesGoWhereItPoints)
{
    using Links = std::vector<std::pair<std::string, std::string>>; // name, what it holds
    struct Row {
        const char* what;
        Links links; // the first is the file written
        std::string target;
        int oldMode; // of a target already there; -1: none
        unsigned mode;
    };
    const Row rows[] = {
        {"relative link", {{"config.bin", "elsewhere/config.bin"}}, At("elsewhere/config.bin"), 0600, 0600},
        {"absolute link", {{"config.bin", At("elsewhere/config.bin")}}, At("elsewhere/config.bin"), 0640, 0640},
        {"chain of links", {{"config.bin", "second"}, {"second", "elsewhere/config.bin"}}, At("elsewhere/config.bin"),
         0600, 0600},
        {"link to no file yet", {{"config.bin", "elsewhere/config.bin"}}, At("elsewhere/config.bin"), -1, 0644},
    };
    for (const Row& row : rows) {
        for (const char* name : {"config.bin", "second", "elsewhere/config.bin"})
            fs::remove(At(name));
        if (row.oldMode >= 0) {
            std::ofstream(row.target, std::ios::binary) << "old";
            ::chmod(row.target.c_str(), mode_t(row.oldMode));
        }
        for (const auto& [name, holds] : row.links)
            fs::create_symlink(holds, At(name));
        std::string error;
        EXPECT_TRUE(platform::WriteFileAtomically(At("config.bin"), "new", error)) << row.what << ": " << error;
        for (const auto& [name, holds] : row.links) {
            ASSERT_TRUE(fs::is_symlink(At(name))) << row.what << ": " << name;
            EXPECT_EQ(fs::read_symlink(At(name)).string(), holds) << row.what;
        }
        EXPECT_EQ(Contents(row.target), "new") << row.what;
        EXPECT_EQ(ModeOf(row.target), row.mode) << row.what;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "elsewhere"), {}), 1) << row.what;
    }
}

TEST_F(AtomicFileTest, ALinkThatLeadsNowhereIsRefusedWithItsReason)
{
    struct Row {
        const char* what;
        std::string link;
        std::string reason; // a part of the error
    };
    const Row rows[] = {
        {"a loop", "config.bin", "a loop of symbolic links"},
        {"into a missing folder", "gone/config.bin", "the folder does not exist (writing " + At("gone/config.bin")},
    };
    for (const Row& row : rows) {
        const std::string link = At("config.bin");
        fs::remove(link);
        fs::create_symlink(row.link, link);
        std::string error;
        EXPECT_FALSE(platform::WriteFileAtomically(link, "new", error)) << row.what;
        EXPECT_NE(error.find(row.reason), std::string::npos) << row.what << ": " << error;
        EXPECT_EQ(fs::read_symlink(link).string(), row.link) << row.what << ": the link stays";
        EXPECT_EQ(FileCount(), 2u) << row.what << ": nothing made";
    }
}

// What kept a write from being made is told in words: the errors a user's folder and disk give,
// each with its reason (a full disk cannot be made here; its error number stands for it).
TEST(WriteFailureTextTest, TheErrorsOfAFolderOrDiskAreToldInWords)
{
    const std::pair<int, const char*> rows[] = {
        {EACCES, "the folder cannot be written"},
        {EPERM, "the folder cannot be written"},
        {EROFS, "the disk is read-only"},
        {ENOSPC, "the disk is full"},
        {EDQUOT, "the user's disk quota is used up"},
        {ENOENT, "the folder does not exist"},
        {EIO, "the disk reported an error"},
        {EFBIG, "the file is too large for the disk"},
    };
    for (const auto& [error, words] : rows)
        EXPECT_EQ(platform::WriteFailureText(error), words) << error;
}

// A write that fails after its file was made (here the process may write no file as large as
// the bytes) is told in words, keeps the old file and leaves no temporary file.
TEST_F(AtomicFileTest, AFailedWriteIsToldInWordsAndKeepsTheOldFile)
{
    const std::string path = At("config.bin");
    std::ofstream(path, std::ios::binary) << "old";
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    platform::WriteFailure failure;
    const bool written = platform::WriteFileAtomically(path, std::string(64, 'n'), failure);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signal);
    EXPECT_FALSE(written);
    EXPECT_EQ(failure.reason, "the file is too large for the disk");
    EXPECT_TRUE(failure.target.empty());
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(FileCount(), 2u) << "no temporary file left";
}

// The temporary files of writes of config.bin killed part way are removed; the file, the names
// the writer never gives, other files' temporaries, links, folders, another user's file and the
// temporary file a write still holds stay as they are.
TEST_F(AtomicFileTest, WhatAKilledWriteLeftBesideTheFileIsRemovedAndNothingElse)
{
    enum class Kind { File, Folder, Link, Held, OtherUsers };
    struct Row {
        const char* name;
        Kind kind;
        bool removed;
    };
    std::vector<Row> rows = {
        {"config.bin", Kind::File, false},
        {"config.bin.tmp0badc0de", Kind::File, true},
        {"config.bin.tmpffffffff", Kind::File, true},
        {"config.bin.tmp0BADC0DE", Kind::File, false},
        {"config.bin.tmp1234567", Kind::File, false},
        {"config.bin.tmp123456789", Kind::File, false},
        {"config.bin.tmp0badc0de.bak", Kind::File, false},
        {"config.bin.old0badc0de", Kind::File, false},
        {"myconfig.bin.tmp0badc0de", Kind::File, false},
        {"login.bin.tmp0badc0de", Kind::File, false},
        {"config.bin.tmp1111aaaa", Kind::Folder, false},
        {"config.bin.tmp2222bbbb", Kind::Link, false},
        {"config.bin.tmp3333cccc", Kind::Held, false},
    };
    if (::geteuid() == 0) // only root may make another user's file
        rows.push_back({"config.bin.tmp4444dddd", Kind::OtherUsers, false});
    const std::string precious = At("elsewhere/precious");
    std::ofstream(precious, std::ios::binary) << "precious";
    int held = -1;
    for (const Row& row : rows) {
        const std::string path = At(row.name);
        switch (row.kind) {
        case Kind::Folder: fs::create_directory(path); break;
        case Kind::Link: fs::create_symlink(precious, path); break;
        case Kind::File:
        case Kind::Held:
        case Kind::OtherUsers: std::ofstream(path, std::ios::binary) << row.name; break;
        }
        if (row.kind == Kind::Held) {
            held = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(held, LOCK_EX), 0);
        }
        if (row.kind == Kind::OtherUsers) {
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        }
    }

    EXPECT_EQ(platform::RemoveStaleTemporaries(At("config.bin")), 2);
    ::close(held);
    for (const Row& row : rows) {
        const bool there = fs::exists(fs::symlink_status(At(row.name)));
        EXPECT_EQ(there, !row.removed) << row.name;
        if (there && row.kind == Kind::File) {
            EXPECT_EQ(Contents(At(row.name)), row.name) << row.name << " untouched";
        }
    }
    EXPECT_EQ(Contents(precious), "precious");

    // A file kept elsewhere through a link: its writes' temporary files lie beside the target.
    fs::remove(At("config.bin"));
    fs::create_symlink("elsewhere/config.bin", At("config.bin"));
    std::ofstream(At("elsewhere/config.bin"), std::ios::binary) << "whole";
    std::ofstream(At("elsewhere/config.bin.tmp5555eeee"), std::ios::binary) << "part";
    EXPECT_EQ(platform::RemoveStaleTemporaries(At("config.bin")), 1);
    EXPECT_FALSE(fs::exists(At("elsewhere/config.bin.tmp5555eeee")));
    EXPECT_EQ(Contents(At("elsewhere/config.bin")), "whole");
    EXPECT_TRUE(fs::is_symlink(At("config.bin")));
}

} // namespace

namespace {

// A save holds its temporary file from its making until it has the file's name: a start of the
// program cleaning up in between leaves it, and the save ends with the new file. A temporary file
// another program removed in between is told as such, and the old file stays.
TEST_F(AtomicFileTest, ASaveHoldsItsTemporaryUntilItHasItsName)
{
    const std::string path = At("config.bin");
    std::ofstream(path, std::ios::binary) << "old";
    for (const bool removedByAnother : {false, true}) {
        SCOPED_TRACE(removedByAnother ? "removed by another program" : "a start cleans up");
        platform::AtomicFileWrite write(path);
        platform::WriteFailure failure;
        ASSERT_TRUE(write.Open(failure)) << failure.Text();
        ASSERT_TRUE(write.Write("new", failure)) << failure.Text();
        const std::string temporary = write.TemporaryPath();
        ASSERT_TRUE(fs::exists(temporary));

        EXPECT_EQ(platform::RemoveStaleTemporaries(path), 0);
        EXPECT_TRUE(fs::exists(temporary)) << "a start took a running save's temporary file";
        if (removedByAnother)
            fs::remove(temporary);

        EXPECT_EQ(write.Commit(failure), !removedByAnother);
        EXPECT_EQ(failure.reason, removedByAnother ? "its temporary file was removed by another program before it took its name" : "");
        EXPECT_EQ(Contents(path), removedByAnother ? "old" : "new");
        EXPECT_EQ(FileCount(), 2u) << "the file and the folder elsewhere, no temporary file";
        std::ofstream(path, std::ios::binary) << "old";
    }
}

// A file system that refuses every lock, as NFS without its lock manager does.
class RefusedLocks : public platform::FileLock {
public:
    explicit RefusedLocks(int error) : error_(error) {}
    int Take(int, bool) const override { return error_; }

private:
    int error_;
};

// Where the file system refuses locks, a save goes on without one and ends with the new file and
// no temporary; a start's clean-up there can lock no temporary file, so it removes none: neither
// the running save's nor one a killed write left.
TEST_F(AtomicFileTest, WhereLocksAreRefusedASaveGoesOnWithoutOne)
{
    const std::string path = At("config.bin");
    const std::string leftByAKilledWrite = At("config.bin.tmp0badc0de");
    for (const int refusal : {ENOLCK, EOPNOTSUPP}) {
        SCOPED_TRACE(std::strerror(refusal));
        const RefusedLocks refused(refusal);
        std::ofstream(path, std::ios::binary) << "old";
        std::ofstream(leftByAKilledWrite, std::ios::binary) << "part";
        {
            platform::AtomicFileWrite write(path, platform::FileAccess::Usual, refused);
            platform::WriteFailure failure;
            ASSERT_TRUE(write.Open(failure)) << failure.Text();
            ASSERT_TRUE(write.Write("new", failure)) << failure.Text();
            const std::string temporary = write.TemporaryPath();

            EXPECT_EQ(platform::RemoveStaleTemporaries(path, refused), 0);
            EXPECT_TRUE(fs::exists(temporary)) << "a start took a running save's temporary file";
            EXPECT_TRUE(write.Commit(failure)) << failure.Text();
        }
        EXPECT_EQ(Contents(path), "new");
        EXPECT_EQ(Contents(leftByAKilledWrite), "part");
        fs::remove(leftByAKilledWrite);
        EXPECT_EQ(FileCount(), 2u) << "the file and the folder elsewhere, no temporary file";
    }
}

// A write that ends before its commit takes its temporary file with it.
TEST_F(AtomicFileTest, AnUncommittedSaveLeavesNoTemporary)
{
    const std::string path = At("config.bin");
    std::ofstream(path, std::ios::binary) << "old";
    {
        platform::AtomicFileWrite write(path);
        platform::WriteFailure failure;
        ASSERT_TRUE(write.Open(failure) && write.Write("part", failure));
    }
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(FileCount(), 2u);
}

} // namespace
