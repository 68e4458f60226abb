// The program as a whole, run as its own process on a real X display (the xvfb-run of the test
// script): it starts, loads the program folder, shows its window, closes cleanly and writes the
// user's files; without a usable identity it ends with the identity's message.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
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

} // namespace
