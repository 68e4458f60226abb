// The program as a whole, run as its own process on a real X display (the xvfb-run of the test
// script): it starts, loads the program folder, shows its window, closes cleanly and writes the
// user's files; without a usable identity it ends with the identity's message; a file larger than
// its kind can be is named to the user and never written over.

#include "base/BinaryWriter.h"
#include "model/DescriptionFiles.h"
#include "shell/LoginState.h"
#include "shell/MainSettings.h"
#include "widgets/DockLayoutFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

struct RunResult {
    int exitCode = -1;
    bool exitedNormally = false;
    QString output;
};

class ProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        ASSERT_TRUE(userHome_.isValid());
    }

    RunResult run(const QStringList& arguments)
    {
        QProcess process;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("XDG_CONFIG_HOME", userHome_.path());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program(), arguments);
        RunResult result;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitedNormally = process.exitStatus() == QProcess::NormalExit;
        result.exitCode = process.exitCode();
        result.output = QString::fromUtf8(process.readAll());
        return result;
    }

    static QString program() { return QString(SONVARD_BINARY_DIR) + "/sonvard"; }
    static QString programFolder() { return QString(SONVARD_BINARY_DIR) + "/data"; }
    QString userFile(const char* name) const { return userHome_.path() + "/sonvard/" + name; }

    // A copy of the program folder that a test may spoil.
    QString copyOfProgramFolder()
    {
        const QString copy = scratch_.path() + "/data";
        std::filesystem::copy(programFolder().toStdString(), copy.toStdString(), std::filesystem::copy_options::recursive);
        return copy;
    }

    QTemporaryDir userHome_;
    QTemporaryDir scratch_;
};

std::string FileBytes(const std::string& path)
{
    std::string bytes;
    model::ReadFileBytes(path, bytes);
    return bytes;
}

// The start of the message that refuses the file at path of size bytes, as the run prints it.
QString Refusal(const std::string& path, std::uintmax_t size)
{
    return QString::fromStdString("MESSAGE: " + path + " is too large: " + std::to_string(size) + " bytes, where at most ");
}

TEST_F(ProgramRunTest, StartsLoadsTheProgramFolderAndClosesCleanly)
{
    const RunResult result = run({"--auto-close", "200", "--loopback-only"});
    ASSERT_TRUE(result.exitedNormally) << result.output.toStdString();
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    // The log goes to the user folder's log file, not to the console; every description and
    // page of the program folder reads without an error.
    QFile logFile(userFile("sonvard.log"));
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(logFile.readAll());
    EXPECT_TRUE(log.contains("Importing GUIs\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("Sonvard3::EarlyClose"));
    EXPECT_FALSE(log.contains("Error reading the input file")) << log.toStdString();
    EXPECT_FALSE(result.output.contains("Importing GUIs")) << result.output.toStdString();
    EXPECT_FALSE(result.output.contains("MESSAGE:")) << result.output.toStdString();
    EXPECT_FALSE(result.output.contains("not all treads stopped"));
    for (const char* name : {"config.bin", "docklayout.dat", "login.bin"})
        EXPECT_TRUE(QFile::exists(userFile(name))) << name;
    struct stat info {};
    ASSERT_EQ(::stat(userFile("login.bin").toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A second start reads what the first one wrote.
    const RunResult again = run({"--auto-close", "0", "--loopback-only"});
    EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
}

TEST_F(ProgramRunTest, WithoutAUsableIdentityTheProgramEndsWithItsMessage)
{
    const struct {
        const char* name;
        std::function<void(const QString& folder)> spoil;
        const char* message;
    } rows[] = {
        {"no table", [](const QString& folder) { QFile::remove(folder + "/idents.dat$"); }, "MESSAGE: idents.dat$ not found"},
        {"no ident", [](const QString& folder) { QFile::remove(folder + "/ident.dat"); },
         "MESSAGE: Could not identify the manufacturer"},
        {"other key",
         [](const QString& folder) {
             QFile settings(folder + "/settings.ini");
             ASSERT_TRUE(settings.open(QIODevice::Append));
             settings.write("SystemKey=ANOTHER-KEY-12345678\n");
         },
         "MESSAGE: Could not identify the manufacturer"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = copyOfProgramFolder();
        row.spoil(folder);
        const RunResult result = run({"--auto-close", "0", "--program-folder", folder});
        EXPECT_EQ(result.exitCode, 1) << result.output.toStdString();
        const auto identityMessage = result.output.indexOf(row.message);
        const auto killMessage = result.output.indexOf("MESSAGE: Error on loading SystemFiles. Killing Application");
        EXPECT_GE(identityMessage, 0) << result.output.toStdString();
        EXPECT_GT(killMessage, identityMessage);
        EXPECT_FALSE(QFile::exists(userFile("login.bin")));
        QDir(folder).removeRecursively();
    }
}

// The user's own files, each larger than its kind can be: the start names each with its size,
// keeps it whole beside it under a name it tells, and goes on with the defaults; at the end it
// writes each anew, within its bound, so that the next start reads them without a word and the
// kept files stay as they were.
TEST_F(ProgramRunTest, AUserFileLargerThanItsKindIsNamedKeptAsideAndWrittenAnew)
{
    // A valid config.bin holding the user's device name, scan range and folder, made too large by
    // its shortcut names.
    shell::MainSettings settings;
    settings.DefaultDeviceName = "STAGE";
    settings.scanFrom = "10.4.0.1";
    settings.scanTo = "10.4.0.99";
    settings.systemFileSelector.folder = "/home/user/shows";
    settings.SystemSlotNames.assign(8, std::string(std::size_t(140) << 10, 's'));
    // A valid login.bin whose password record makes it too large.
    base::BinaryWriter login;
    login.BeginEnvelope();
    login.Int32(shell::DebugRemembered);
    login.String(std::string(std::size_t(70) << 10, 'p'));
    login.EndEnvelope();
    const struct {
        const char* name;
        std::string bytes;
        std::uint64_t bound;
    } files[] = {
        {"config.bin", shell::EncodeMainSettings(settings), shell::kMaxConfigFileBytes},
        {"login.bin", login.Take(), shell::kMaxLoginFileBytes},
        {"docklayout.dat", widgets::EncodeDockLayout(QByteArray(1 << 20, 'd')).toStdString(), widgets::kMaxDockLayoutBytes},
        {"docklayout2.dat", widgets::EncodeDockLayout(QByteArray(1 << 20, 'r')).toStdString(), widgets::kMaxDockLayoutBytes},
    };
    ASSERT_TRUE(QDir().mkpath(userHome_.path() + "/sonvard"));
    for (const auto& file : files) {
        ASSERT_GT(file.bytes.size(), file.bound) << file.name;
        std::ofstream(userFile(file.name).toStdString(), std::ios::binary) << file.bytes;
    }

    const RunResult result = run({"--auto-close", "200", "--loopback-only"});
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = userFile(file.name).toStdString();
        const std::string kept = path + ".too-large";
        const QString told = Refusal(path, file.bytes.size()) + QString::number(file.bound)
                             + QString::fromStdString(" bytes are read. It was not read and is kept as " + kept + ".");
        EXPECT_TRUE(result.output.contains(told)) << result.output.toStdString();
        EXPECT_EQ(FileBytes(kept), file.bytes) << "kept whole";
        ASSERT_TRUE(std::filesystem::exists(path)) << "written anew";
        EXPECT_LE(std::filesystem::file_size(path), file.bound);
    }
    shell::MainSettings keptSettings;
    ASSERT_TRUE(shell::DecodeMainSettings(FileBytes(userFile("config.bin").toStdString() + ".too-large"), keptSettings));
    EXPECT_EQ(keptSettings, settings) << "the user's device name, scan range and folder are all there";

    const RunResult again = run({"--auto-close", "0", "--loopback-only"});
    EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_FALSE(again.output.contains("too large")) << again.output.toStdString();
    for (const auto& file : files)
        EXPECT_EQ(FileBytes(userFile(file.name).toStdString() + ".too-large"), file.bytes) << file.name;
}

// A file of the program folder that the start cannot do without, larger than its kind can be: the
// start names it with its size and ends, writes nothing and leaves the file as it is. A settings
// file that holds the access codes fails closed: no built-in code takes the place of its own.
TEST_F(ProgramRunTest, AProgramFolderFileLargerThanItsKindEndsTheStartByName)
{
    const struct {
        const char* name;
        std::uintmax_t size;
    } rows[] = {
        {"settings.ini", (std::uintmax_t(1) << 20) + 1},
        {"ident.dat", (std::uintmax_t(64) << 10) + 1},
        {"idents.dat$", (std::uintmax_t(1) << 20) + 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = copyOfProgramFolder();
        const std::string path = (folder + "/" + row.name).toStdString();
        if (std::string(row.name) == "settings.ini") {
            std::ofstream(path, std::ios::binary | std::ios::app) << "DebugAccessCode=the-user's-own\n";
            std::ofstream(path, std::ios::binary | std::ios::app) << std::string(1 << 20, ';') << "\n";
        }
        std::filesystem::resize_file(path, row.size);
        const RunResult result = run({"--auto-close", "0", "--program-folder", folder, "--loopback-only"});
        EXPECT_EQ(result.exitCode, 1) << result.output.toStdString();
        const auto refusal = result.output.indexOf(Refusal(path, row.size));
        const auto killMessage = result.output.indexOf("MESSAGE: Error on loading SystemFiles. Killing Application");
        EXPECT_GE(refusal, 0) << result.output.toStdString();
        EXPECT_GT(killMessage, refusal);
        EXPECT_FALSE(result.output.contains("not found")) << result.output.toStdString();
        EXPECT_FALSE(QFile::exists(userFile("login.bin")));
        EXPECT_EQ(std::filesystem::file_size(path), row.size);
        QDir(folder).removeRecursively();
    }
}

// Files of the program folder the program can start without, larger than their kind can be: each
// is named with its size, not reported as missing or unparsable, and the program runs on with
// its defaults.
TEST_F(ProgramRunTest, AProgramFolderFileLargerThanItsKindIsNamedAndTheProgramRunsOn)
{
    const QString folder = copyOfProgramFolder();
    const std::pair<const char*, std::uintmax_t> files[] = {
        {"toolbar.xml", (std::uintmax_t(1) << 20) + 1},
        {"#GUI/style.xml", (std::uintmax_t(1) << 20) + 1},
        {"Firmware/NV-P12.cfg", (std::uintmax_t(64) << 10) + 1},
    };
    for (const auto& [name, size] : files)
        std::filesystem::resize_file((folder + "/" + name).toStdString(), size);
    const RunResult result = run({"--auto-close", "200", "--program-folder", folder, "--loopback-only"});
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    for (const auto& [name, size] : files) {
        const std::string path = (folder + "/" + name).toStdString();
        EXPECT_TRUE(result.output.contains(Refusal(path, size))) << name << ": " << result.output.toStdString();
        EXPECT_EQ(std::filesystem::file_size(path), size) << name;
    }
    EXPECT_FALSE(result.output.contains("XML error")) << result.output.toStdString();
    EXPECT_FALSE(result.output.contains("not found")) << result.output.toStdString();
    QDir(folder).removeRecursively();
}

} // namespace
