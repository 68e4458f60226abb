// Files of a kind that is small (settings, login state, identity, style, toolbar, dock layouts,
// firmware configurations) are refused before anything is read when they are larger than their
// kind can be, through each reader's own path, and each refusal names its file, its size and the
// bound: a file of the program folder stays as it is, one of the user's folder is kept aside. The
// files are sparse: nothing is written.

#include "MainWindowFixture.h"

#include "app/GuiMain.h"
#include "model/BoundedFile.h"
#include "shell/Translation.h"
#include "support/LogCapture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <fstream>

namespace {

class SmallFileBoundsTest : public MainWindowTest {};

// The message that refuses path, as the user reads it.
bool Names(const QStringList& shown, const std::string& path)
{
    const QString start = QString::fromStdString(path) + " is too large: ";
    return std::any_of(shown.begin(), shown.end(), [&](const QString& text) { return text.startsWith(start); });
}

TEST_F(SmallFileBoundsTest, AnOversizedSmallFileIsRefusedByNameBeforeItIsRead)
{
    // Above the bound of every small kind, far below the bound of files read whole.
    constexpr std::uintmax_t kOversize = std::uintmax_t(64) << 20;
    const std::string program = programDir_.path().toStdString() + "/data";
    const std::string user = userDir_.path().toStdString();
    const std::string userFiles[] = {user + "/config.bin", user + "/login.bin", user + "/docklayout.dat",
                                     user + "/docklayout2.dat"};
    const std::string programFiles[] = {program + "/settings.ini",   program + "/toolbar.xml",
                                        program + "/ident.dat",      program + "/idents.dat$",
                                        program + "/#GUI/style.xml", program + "/#GUI/style.xml$",
                                        program + "/Firmware/NV-P12.cfg"};
    std::vector<std::string> files(std::begin(userFiles), std::end(userFiles));
    files.insert(files.end(), std::begin(programFiles), std::end(programFiles));
    for (const std::string& file : files) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "SystemKey=SPARSE\n";
        std::filesystem::resize_file(file, kOversize);
    }
    testsupport::LogCapture log(base::LogWarning);

    base::UserText settingsMessage;
    EXPECT_FALSE(app::ReadProgramSettings(program, settingsMessage).has_value()) << "no key falls back";
    EXPECT_EQ(settingsMessage.args.front(), program + "/settings.ini");
    const shell::IdentityLoadResult loaded = shell::LoadSystemFiles(program, model::CipherKeys{});
    EXPECT_FALSE(loaded.identity.has_value());
    EXPECT_EQ(loaded.message.args.front(), program + "/ident.dat");
    std::filesystem::remove(program + "/ident.dat");
    EXPECT_EQ(shell::LoadSystemFiles(program, model::CipherKeys{}).message.args.front(), program + "/idents.dat$");
    app::PasswordDlg2C login({}, user + "/login.bin", prompter_);
    // The mode dialog opens when the display reports Ctrl held (an earlier test may leave it so);
    // it is closed at once.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(50);
    login.Start(false, identity_);
    closer.stop();
    const auto window = open();
    shell::MainSettings defaults;
    defaults.SystemSlotNames.resize(8);
    EXPECT_EQ(window->Settings(), defaults);
    EXPECT_TRUE(log.Contains("ERROR on reading style.xml"));
    EXPECT_TRUE(log.Contains("LibraryInfoC::ScanFirmware: Error loading file=" + program + "/Firmware/NV-P12.cfg"));
    for (const std::string& file : {program + "/toolbar.xml", program + "/#GUI/style.xml",
                                    program + "/#GUI/style.xml$", program + "/Firmware/NV-P12.cfg"}) {
        EXPECT_TRUE(Names(prompter_.Shown(), file)) << file;
        EXPECT_EQ(std::filesystem::file_size(file), kOversize) << "a program folder's file stays: " << file;
    }
    for (const std::string& file : userFiles) {
        EXPECT_TRUE(Names(prompter_.Shown(), file)) << file;
        EXPECT_EQ(std::filesystem::file_size(file + std::string(model::kTooLargeSuffix)), kOversize)
            << "kept aside: " << file;
    }
    for (const std::string& file : files)
        EXPECT_TRUE(log.Contains(file + ": too large")) << file;
    // The refusals read in every language of the table.
    const model::RefusedFile keptAside{user + "/config.bin", kOversize, shell::kMaxConfigFileBytes, user + "/kept", {}};
    for (const std::string& key : {settingsMessage.key, keptAside.Message().key})
        for (const auto language : {shell::Language::German, shell::Language::Russian, shell::Language::Chinese})
            EXPECT_TRUE(shell::HasTranslation(key, language)) << key;
}

// As a user meets it: the window's start shows each refusal in a box of its own, which names the
// file and where it is kept (pictured in the build tree), and goes on with the defaults.
TEST_F(SmallFileBoundsTest, AUsersOversizedFileIsNamedInABoxAtTheStart)
{
    const std::string config = userDir_.path().toStdString() + "/config.bin";
    std::ofstream(config, std::ios::binary | std::ios::trunc) << "data";
    std::filesystem::resize_file(config, shell::kMaxConfigFileBytes + 1);
    prompter_ = app::Prompter(false);
    QStringList shown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        shown << box->text();
        std::filesystem::create_directories(SONVARD_BINARY_DIR "/test-output/app");
        box->grab().save(QString(SONVARD_BINARY_DIR "/test-output/app/refused-config.png"));
        box->accept();
    });
    answer.start(50);
    const auto window = open();
    answer.stop();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front().toStdString(), config + " is too large: " + std::to_string(shell::kMaxConfigFileBytes + 1)
                                               + " bytes, where at most " + std::to_string(shell::kMaxConfigFileBytes)
                                               + " bytes are read. It was not read and is kept as " + config
                                               + ".too-large.");
    EXPECT_EQ(window->Settings().DefaultDeviceName, "DEVICE");
}

} // namespace
