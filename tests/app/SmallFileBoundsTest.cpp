// Files of a kind that is small (settings, login state, identity, style, toolbar, dock layouts,
// firmware configurations) are refused before anything is read when they are larger than their
// kind can be, through each reader's own path: the program goes on as without them. The files
// are sparse: nothing is written.

#include "MainWindowFixture.h"

#include "app/GuiMain.h"
#include "support/LogCapture.h"

#include <QApplication>
#include <QTimer>

#include <fstream>

namespace {

class SmallFileBoundsTest : public MainWindowTest {};

TEST_F(SmallFileBoundsTest, AnOversizedSmallFileIsRefusedBeforeItIsRead)
{
    // Above the bound of every small kind, far below the bound of files read whole.
    constexpr std::uintmax_t kOversize = std::uintmax_t(64) << 20;
    const std::string program = programDir_.path().toStdString() + "/data";
    const std::string user = userDir_.path().toStdString();
    const std::string files[] = {user + "/config.bin",           user + "/login.bin",
                                 user + "/docklayout.dat",       user + "/docklayout2.dat",
                                 program + "/settings.ini",      program + "/toolbar.xml",
                                 program + "/ident.dat",         program + "/idents.dat$",
                                 program + "/#GUI/style.xml",    program + "/#GUI/style.xml$",
                                 program + "/Firmware/NV-P12.cfg"};
    for (const std::string& file : files) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "SystemKey=SPARSE\n";
        std::filesystem::resize_file(file, kOversize);
    }
    testsupport::LogCapture log(base::LogWarning);

    EXPECT_FALSE(app::ReadProgramSettings(program).Contains("SystemKey"));
    const shell::IdentityLoadResult loaded = shell::LoadSystemFiles(program, model::CipherKeys{});
    EXPECT_FALSE(loaded.identity.has_value());
    EXPECT_EQ(loaded.message, shell::kIdentTableMissingMessage);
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
    for (const std::string& file : files)
        EXPECT_TRUE(log.Contains(file + ": too large")) << file;
}

} // namespace
