// The program as a whole, run as its own process on a real X display (the xvfb-run of the test
// script): it starts, loads the program folder, shows its window, closes cleanly and writes the
// user's files; without a usable identity it ends with the identity's message; a file larger than
// its kind can be, or one that cannot be read, is named to the user and never written over. Runs
// as an ordinary user drop root's rights in the started process, so that modes count.

#include "base/BinaryWriter.h"
#include "model/DescriptionFiles.h"
#include "shell/LoginState.h"
#include "shell/MainSettings.h"
#include "widgets/DockLayoutFile.h"
#include "XWindows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct RunResult {
    int exitCode = -1;
    bool exitedNormally = false;
    QString output;
};

// An ordinary account to run as when the tests run as root.
constexpr uid_t kOrdinaryUser = 65534;
constexpr gid_t kOrdinaryGroup = 65534;

// How the program is started: as the tests' own user, or as an ordinary one with a umask.
struct RunAs {
    bool ordinaryUser = false;
    mode_t umask = 022;
};

class ProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        ASSERT_TRUE(userHome_.isValid());
    }

    // Starts the program and returns at once; its output and errors come as one stream.
    void start(QProcess& process, const QStringList& arguments, RunAs as = {})
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("XDG_CONFIG_HOME", userHome_.path());
        if (as.ordinaryUser)
            asOrdinaryUser(process, environment, as.umask);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program(), arguments);
    }

    RunResult run(const QStringList& arguments, RunAs as = {})
    {
        QProcess process;
        start(process, arguments, as);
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

    // The started process drops root's rights (when the tests have them) and takes the umask. The
    // user's folders become the ordinary user's, with a copy of the display's key it may read;
    // the files a test puts there are given to the user by the test (GiveToUser).
    void asOrdinaryUser(QProcess& process, QProcessEnvironment& environment, mode_t umask)
    {
        const QString home = userHome_.path();
        for (const char* folder : {"/sonvard", "/runtime", "/cache"})
            QDir().mkpath(home + folder);
        ::chmod((home + "/runtime").toLocal8Bit().constData(), 0700);
        const QString key = environment.value("XAUTHORITY");
        if (!key.isEmpty() && QFile::exists(key)) {
            QFile::remove(home + "/Xauthority");
            QFile::copy(key, home + "/Xauthority");
            environment.insert("XAUTHORITY", home + "/Xauthority");
        }
        environment.insert("HOME", home);
        environment.insert("XDG_RUNTIME_DIR", home + "/runtime");
        environment.insert("XDG_CACHE_HOME", home + "/cache");
        for (const char* path : {"", "/sonvard", "/runtime", "/cache", "/Xauthority"})
            GiveToUser((home + path).toStdString());
        const bool root = ::geteuid() == 0;
        process.setChildProcessModifier([root, umask] {
            ::umask(umask);
            if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryGroup) != 0 || ::setuid(kOrdinaryUser) != 0))
                ::_exit(126);
        });
    }

    // A file (a link itself, not its target) of the ordinary user's, when the tests run as root.
    static void GiveToUser(const std::string& path)
    {
        if (::geteuid() == 0 && ::lchown(path.c_str(), kOrdinaryUser, kOrdinaryGroup) != 0)
            ADD_FAILURE() << "cannot give " << path << " to the ordinary user";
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

// A language the program does not have is refused at the start, with the languages it has; no
// window opens.
TEST_F(ProgramRunTest, AnUnknownLanguageIsRefusedNamingTheLanguages)
{
    const RunResult result = run({"--auto-close", "0", "--loopback-only", "--language", "fr"});
    ASSERT_TRUE(result.exitedNormally) << result.output.toStdString();
    EXPECT_EQ(result.exitCode, 2) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains("unknown language: fr (the languages are en, de, ru and zh)"))
        << result.output.toStdString();
    EXPECT_FALSE(QFile::exists(userFile("config.bin")));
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

// A program folder that is not there, or a file in its place, is named as such: the start ends
// saying that the folder is missing, not that a file in it is.
TEST_F(ProgramRunTest, AProgramFolderThatIsNotThereIsNamedAndTheStartEnds)
{
    const QString missing = scratch_.path() + "/no such folder";
    const QString file = scratch_.path() + "/a file";
    QFile(file).open(QIODevice::WriteOnly);
    for (const QString& folder : {missing, file}) {
        SCOPED_TRACE(folder.toStdString());
        const RunResult result = run({"--auto-close", "0", "--program-folder", folder});
        EXPECT_EQ(result.exitCode, 1) << result.output.toStdString();
        EXPECT_TRUE(result.output.contains("MESSAGE: The program folder " + folder + " does not exist."))
            << result.output.toStdString();
        EXPECT_FALSE(result.output.contains("idents.dat$")) << result.output.toStdString();
        EXPECT_FALSE(QFile::exists(userFile("login.bin")));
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

// The user's own files, each in a form the program cannot read as the ordinary user it runs as:
// a valid file without the read permission or of another account (as after a run under another
// user), and a pipe, a folder, a link to a device and a loop of links in a file's place. The start
// names each with what kept it from being read, keeps it whole beside it under a name it tells
// and goes on with the defaults; the end writes each anew, so that the next start is silent and
// the kept ones stay as they were.
TEST_F(ProgramRunTest, AUserFileThatCannotBeReadIsNamedKeptAsideAndNeverWrittenOver)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another account is made as root";
    shell::MainSettings settings;
    settings.DefaultDeviceName = "STAGE";
    settings.scanFrom = "10.4.0.1";
    settings.scanTo = "10.4.0.99";
    settings.systemFileSelector.folder = "/home/user/shows";
    const std::string config = shell::EncodeMainSettings(settings);
    base::BinaryWriter login;
    login.BeginEnvelope();
    login.Int32(shell::DebugRemembered);
    login.String("");
    login.EndEnvelope();
    const std::string loginBytes = login.Take();
    enum class Kind { NoReadPermission, OtherAccount, Pipe, Folder, LinkToDevice, LinkLoop };
    struct File {
        const char* name;
        Kind kind;
        const char* reason;
    };
    const std::vector<File> runs[] = {
        {{"config.bin", Kind::NoReadPermission, "no permission to read it"},
         {"login.bin", Kind::OtherAccount, "no permission to read it"},
         {"docklayout.dat", Kind::Pipe, "not a regular file"},
         {"docklayout2.dat", Kind::Folder, "not a regular file"}},
        {{"config.bin", Kind::LinkToDevice, "not a regular file"},
         {"login.bin", Kind::LinkLoop, "a loop of symbolic links"},
         {"docklayout.dat", Kind::OtherAccount, "no permission to read it"},
         {"docklayout2.dat", Kind::NoReadPermission, "no permission to read it"}},
    };
    const auto bytesOf = [&](const std::string& name) {
        return name == "config.bin" ? config
             : name == "login.bin"  ? loginBytes
                                    : widgets::EncodeDockLayout(QByteArray(64, 'd')).toStdString();
    };
    for (const auto& files : runs) {
        QDir(userHome_.path() + "/sonvard").removeRecursively();
        ASSERT_TRUE(QDir().mkpath(userHome_.path() + "/sonvard"));
        for (const File& file : files) {
            const std::string path = userFile(file.name).toStdString();
            switch (file.kind) {
            case Kind::NoReadPermission:
            case Kind::OtherAccount:
                std::ofstream(path, std::ios::binary) << bytesOf(file.name);
                ::chmod(path.c_str(), file.kind == Kind::NoReadPermission ? 0 : 0600);
                break;
            case Kind::Pipe: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
            case Kind::Folder: std::filesystem::create_directory(path); break;
            case Kind::LinkToDevice: std::filesystem::create_symlink("/dev/zero", path); break;
            case Kind::LinkLoop: std::filesystem::create_symlink(file.name, path); break;
            }
            if (file.kind != Kind::OtherAccount)
                GiveToUser(path);
        }

        const RunResult result = run({"--auto-close", "200", "--loopback-only"}, RunAs{true});
        EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
        for (const File& file : files) {
            SCOPED_TRACE(file.name);
            const std::string path = userFile(file.name).toStdString();
            const std::string kept = path + ".unreadable";
            const QString told = QString::fromStdString("MESSAGE: " + path + " cannot be read: " + file.reason
                                                        + ". It is kept as " + kept + ".");
            EXPECT_TRUE(result.output.contains(told)) << result.output.toStdString();
            const auto keptStatus = std::filesystem::symlink_status(kept);
            switch (file.kind) {
            case Kind::NoReadPermission:
            case Kind::OtherAccount:
                EXPECT_EQ(FileBytes(kept), bytesOf(file.name)) << "kept whole: the device name, scan range and folder";
                break;
            case Kind::Pipe: EXPECT_EQ(keptStatus.type(), std::filesystem::file_type::fifo); break;
            case Kind::Folder: EXPECT_EQ(keptStatus.type(), std::filesystem::file_type::directory); break;
            case Kind::LinkToDevice:
            case Kind::LinkLoop: EXPECT_EQ(keptStatus.type(), std::filesystem::file_type::symlink); break;
            }
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) << "written anew";
        }
        const RunResult again = run({"--auto-close", "0", "--loopback-only"}, RunAs{true});
        EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
        EXPECT_FALSE(again.output.contains("cannot be read")) << again.output.toStdString();
    }
}

// The user's files as the ordinary user keeps them: each written anew keeps its mode, a new one
// gets what the user's umask allows, and a config.bin kept elsewhere through a link stays a link
// whose target is written.
TEST_F(ProgramRunTest, TheUsersFilesKeepTheirModesAndLinks)
{
    shell::MainSettings settings;
    settings.DefaultDeviceName = "STAGE";
    ASSERT_TRUE(QDir().mkpath(userHome_.path() + "/sonvard"));
    ASSERT_TRUE(QDir().mkpath(userHome_.path() + "/shows"));
    const std::string target = (userHome_.path() + "/shows/config.bin").toStdString();
    std::ofstream(target, std::ios::binary) << shell::EncodeMainSettings(settings);
    ::chmod(target.c_str(), 0600);
    std::filesystem::create_symlink("../shows/config.bin", userFile("config.bin").toStdString());
    const std::string layout = userFile("docklayout.dat").toStdString();
    std::ofstream(layout, std::ios::binary) << widgets::EncodeDockLayout(QByteArray()).toStdString();
    ::chmod(layout.c_str(), 0664);
    for (const std::string& path : {target, userFile("config.bin").toStdString(), layout,
                                     (userHome_.path() + "/shows").toStdString()})
        GiveToUser(path);
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);

    const RunResult result = run({"--auto-close", "200", "--loopback-only"}, RunAs{true, 027});
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_FALSE(result.output.contains("MESSAGE:")) << result.output.toStdString();
    EXPECT_EQ(std::filesystem::read_symlink(userFile("config.bin").toStdString()), "../shows/config.bin");
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "the target was written anew";
    shell::MainSettings stored;
    ASSERT_TRUE(shell::DecodeMainSettings(FileBytes(target), stored));
    EXPECT_EQ(stored.DefaultDeviceName, "STAGE");
    const struct {
        std::string path;
        unsigned mode;
    } modes[] = {
        {target, 0600},
        {layout, 0664},
        {userFile("login.bin").toStdString(), 0600},       // new, the user's alone
        {userFile("docklayout2.dat").toStdString(), 0640}, // new, as the umask 027 allows
    };
    for (const auto& file : modes) {
        struct stat info {};
        ASSERT_EQ(::stat(file.path.c_str(), &info), 0) << file.path;
        EXPECT_EQ(info.st_mode & 07777, file.mode) << file.path;
        EXPECT_EQ(info.st_uid, ::geteuid() == 0 ? kOrdinaryUser : ::geteuid()) << file.path;
    }
}

// The box that tells the settings files the user's read-only folder kept from being written, as
// an automatic run prints it: each file on a line with the reason in words.
QString NotStoredBox(const std::string& folder)
{
    QString text = "MESSAGE: The settings could not be stored:";
    for (const char* name : {"config.bin", "docklayout.dat", "docklayout2.dat", "login.bin"})
        text += QString::fromStdString("\n" + folder + "/" + name + ": the folder cannot be written");
    return text + "\n\nGo back to the program to mend this and quit again, or quit without storing them.\n";
}

// Settings the end of a run cannot store (the user's folder is read-only) are named to the user,
// all in one box, before the program ends; quitting without them leaves the files there as they
// were.
TEST_F(ProgramRunTest, SettingsThatCannotBeStoredAreNamedInOneBoxBeforeTheProgramEnds)
{
    const RunResult first = run({"--auto-close", "200", "--loopback-only"}, RunAs{true});
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    const std::string folder = (userHome_.path() + "/sonvard").toStdString();
    const std::string config = FileBytes(folder + "/config.bin");
    const std::string login = FileBytes(folder + "/login.bin");
    ::chmod(folder.c_str(), 0555);
    const RunResult result = run({"--auto-close", "200", "--loopback-only"}, RunAs{true});
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(result.exitCode, 1) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(NotStoredBox(folder))) << result.output.toStdString();
    EXPECT_EQ(result.output.count("could not be stored"), 1) << "one box: " << result.output.toStdString();
    EXPECT_EQ(FileBytes(folder + "/config.bin"), config);
    EXPECT_EQ(FileBytes(folder + "/login.bin"), login);
}

// The same folder, and the user goes back to the program from the box: the box came while the
// main window still stood (the closing had not begun), the program runs on with its window, and
// once the folder is mended the window's close box ends it with every file stored.
TEST_F(ProgramRunTest, FromSettingsThatCannotBeStoredTheUserGoesBackMendsTheFolderAndQuits)
{
    testsupport::XWindows display;
    ASSERT_TRUE(display.Open());
    const RunResult first = run({"--auto-close", "200", "--loopback-only"}, RunAs{true});
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    const std::string folder = (userHome_.path() + "/sonvard").toStdString();
    for (const char* name : {"login.bin", "docklayout2.dat"})
        std::filesystem::remove(folder + "/" + name);
    ::chmod(folder.c_str(), 0555);

    QProcess process;
    start(process, {"--auto-close", "200", "--loopback-only", "--answer", "Back to the Program"}, RunAs{true});
    QString output;
    // Reads what the program prints until done says so or ms have passed.
    const auto readUntil = [&](const std::function<bool()>& done, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(100);
            output += QString::fromUtf8(process.readAll());
        }
        return done();
    };
    const QString box = NotStoredBox(folder);
    ASSERT_TRUE(readUntil([&] { return output.contains(box); }, 60000)) << output.toStdString();
    EXPECT_FALSE(QString::fromStdString(FileBytes(folder + "/sonvard.log")).contains("Sonvard3::EarlyClose"))
        << "the closing had not begun when the box came";
    std::uint64_t window = 0;
    readUntil([&] { return (window = display.ShownWindowOf(process.processId())) != 0; }, 60000);
    ASSERT_EQ(process.state(), QProcess::Running) << "back in the program: " << output.toStdString();
    ASSERT_NE(window, 0u) << "its window still shows";

    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(display.RequestClose(window));
    ASSERT_TRUE(process.waitForFinished(60000));
    output += QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(output.count("could not be stored"), 1) << output.toStdString();
    shell::MainSettings stored;
    EXPECT_TRUE(shell::DecodeMainSettings(FileBytes(folder + "/config.bin"), stored));
    for (const char* name : {"login.bin", "docklayout2.dat"})
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name << " stored";
}

// Without settings.ini the program starts with its built-in keys and access codes; a settings.ini
// that cannot be read (a link to no file, one the ordinary user may not read) stops the start and
// says why, as an unreadable user file does: no built-in code takes the place of the user's own.
TEST_F(ProgramRunTest, AMissingSettingsFileStartsAndOneThatCannotBeReadStopsTheStartSayingWhy)
{
    enum class Kind { Missing, LinkToNoFile, NoPermission };
    const struct {
        Kind kind;
        const char* reason; // null: the start goes on
    } rows[] = {
        {Kind::Missing, nullptr},
        {Kind::LinkToNoFile, "a link to no file"},
        {Kind::NoPermission, "no permission to read it"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reason ? row.reason : "missing");
        const QString folder = copyOfProgramFolder();
        // The ordinary user reads the copy of the program folder, as an installed one.
        ::chmod(scratch_.path().toLocal8Bit().constData(), 0755);
        const std::string path = (folder + "/settings.ini").toStdString();
        if (row.kind != Kind::NoPermission)
            std::filesystem::remove(path);
        if (row.kind == Kind::LinkToNoFile)
            std::filesystem::create_symlink("settings-elsewhere.ini", path);
        if (row.kind == Kind::NoPermission)
            ::chmod(path.c_str(), 0);
        const RunResult result =
            run({"--auto-close", "0", "--program-folder", folder, "--loopback-only"}, RunAs{true});
        const bool stops = row.reason != nullptr;
        EXPECT_EQ(result.exitCode, stops ? 1 : 0) << result.output.toStdString();
        if (stops) {
            EXPECT_TRUE(result.output.contains(
                QString::fromStdString("MESSAGE: " + path + " cannot be read: " + row.reason + ".\n")))
                << result.output.toStdString();
        }
        EXPECT_EQ(result.output.contains("MESSAGE: Error on loading SystemFiles. Killing Application"), stops);
        EXPECT_EQ(QFile::exists(userFile("login.bin")), !stops);
        QDir(folder).removeRecursively();
        QFile::remove(userFile("login.bin"));
    }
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

// Saves of the user's files killed part way left their temporary files beside them: the next
// start removes them and reads the files whole. A temporary file that a save of another run still
// holds, and files that are not the program's own temporaries, stay as they are.
TEST_F(ProgramRunTest, AStartRemovesWhatSavesKilledPartWayLeftAndNothingElse)
{
    shell::MainSettings settings;
    settings.DefaultDeviceName = "STAGE";
    const std::string config = shell::EncodeMainSettings(settings);
    base::BinaryWriter login;
    login.BeginEnvelope();
    login.Int32(shell::DebugRemembered);
    login.String("");
    login.EndEnvelope();
    const std::string loginRecord = login.Take();
    ASSERT_TRUE(QDir().mkpath(userHome_.path() + "/sonvard"));
    std::ofstream(userFile("config.bin").toStdString(), std::ios::binary) << config;
    const struct {
        const char* name;
        std::string bytes;
        bool removed;
    } files[] = {
        {"config.bin.tmp0badc0de", config.substr(0, config.size() / 2), true},
        {"docklayout.dat.tmp12345678", "dock", true},
        {"docklayout2.dat.tmpabcdef01", "designer", true},
        {"login.bin.tmpdeadbeef", loginRecord, true},
        {"config.bin.tmp3333cccc", "a save of another run", false}, // held below
        {"show.dsy.tmp0badc0de", "a system file's", false},
        {"config.bin.tmp0badc0de.kept", "the user's", false},
        {"config.bin.bak", "the user's", false},
    };
    for (const auto& file : files)
        std::ofstream(userFile(file.name).toStdString(), std::ios::binary) << file.bytes;
    const int held = ::open(userFile("config.bin.tmp3333cccc").toLocal8Bit().constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const RunResult result = run({"--auto-close", "0", "--loopback-only"});
    ::close(held);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_FALSE(result.output.contains("MESSAGE:")) << result.output.toStdString();
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = userFile(file.name).toStdString();
        EXPECT_EQ(std::filesystem::exists(path), !file.removed);
        if (!file.removed) {
            EXPECT_EQ(FileBytes(path), file.bytes);
        }
    }
    shell::MainSettings stored;
    ASSERT_TRUE(shell::DecodeMainSettings(FileBytes(userFile("config.bin").toStdString()), stored));
    EXPECT_EQ(stored.DefaultDeviceName, "STAGE");
}

} // namespace
