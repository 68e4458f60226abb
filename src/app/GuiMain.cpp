/*
 * Runs the program from its paths to its exit code. Each start step feeds the next: the settings
 * give the keys for reading the system files and the access codes for the login, and the login
 * decides whether a main window opens. A failure before the login shows a message and returns 1;
 * after it, the code tells whether the files were written. The login state is shared through
 * shell::SetLoginObject and withdrawn before the login object is destroyed.
 */
#include "app/GuiMain.h"

#include "app/AppHandlerHost.h"
#include "app/AppOptions.h"
#include "app/PasswordDlg2C.h"
#include "app/Prompter.h"
#include "app/Sonvard3.h"
#include "app/TableTranslator.h"
#include "app/Tr.h"
#include "app/UserFolderFiles.h"
#include "base/IniSettings.h"
#include "base/Log.h"
#include "base/LogFile.h"
#include "guiobj/GuiKinds.h"
#include "model/BoundedFile.h"
#include "shell/ManufacturerIdentity.h"
#include "shell/Translation.h"
#include "shell/UserModes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace app {

namespace {

constexpr int kClosingStepMs = 100;
constexpr int kFinalWaitMs = 500;
const char* const kSettingsFile = "settings.ini";
// A few keys and access codes.
constexpr std::uint64_t kMaxSettingsFileBytes = std::uint64_t(1) << 20;
const char* const kLogFile = "sonvard.log";

ProgramPaths findPaths(const AppOptions& options)
{
    ProgramPaths paths;
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // Only the last suffix is cut off: "tool.2.exe" gives "tool.2".
    paths.programName = program.completeBaseName().toStdString();
    paths.programDir = options.programFolder.empty() ? (program.absolutePath() + "/data").toStdString()
                                                     : QDir(QString::fromStdString(options.programFolder)).absolutePath().toStdString();
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // The log and the login file are placed in this folder, so it has to exist before GuiMain
    // opens them.
    QDir().mkpath(user);
    paths.userDir = user.toStdString();
    return paths;
}

void pause(int ms)
{
    // Pending events, repaints among them, are handled first, because the sleep blocks the GUI
    // thread and nothing is drawn meanwhile.
    QCoreApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(ms));
}

// The "closing..." progress between the end of the event loop and the main window's end.
void closeMainWindow(Sonvard3& window)
{
    // The null button text leaves out the cancel button.
    QProgressDialog progress(T("closing..."), QString(), 0, 4, &window);
    // By default QProgressDialog waits four seconds before it shows itself, far longer than the
    // four pauses of 100 ms here.
    progress.setMinimumDuration(0);
    progress.show();
    progress.setValue(1);
    pause(kClosingStepMs);
    progress.setValue(2);
    pause(kClosingStepMs);
    window.EarlyClose();
    progress.setValue(3);
    pause(kClosingStepMs);
    window.AskStoreSystem();
    window.StoreDevicesOnClose();
    // Reaching the maximum of 4 also resets and hides the dialog, since auto-reset and auto-close
    // are on by default.
    progress.setValue(4);
    pause(kClosingStepMs);
}

void armAutoClose(Sonvard3& window, int delayMs)
{
    // The delay counts from the end of loading, not from the program start. The window is the
    // context of both the connection and the timer, so a pending close is dropped if the window is
    // destroyed first.
    QObject::connect(&window, &Sonvard3::LoadingFinished, &window,
                     [&window, delayMs] { QTimer::singleShot(delayMs, &window, &QWidget::close); });
}

} // namespace

int GuiMain(QApplication& application, const AppOptions& options)
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (int i = 0; i < 3; ++i)
        (void)std::rand();
    shell::Language language = shell::Language::English;
    // Done before the first message box, so that the start failures below already appear in the
    // chosen language. A text that is not recognised leaves the language as it is.
    if (shell::LanguageFromText(options.language, language))
        shell::SetLanguage(language);
    // Qt does not take ownership of an installed translator; this local one serves until GuiMain
    // returns.
    TableTranslator translator;
    application.installTranslator(&translator);
    const Prompter prompter(options.IsAutomatic(), options.answers);
    const ProgramPaths paths = findPaths(options);
    // Without its folder nothing of the program is there: named as such, not by a file missing in it.
    if (const QString folder = QString::fromStdString(paths.programDir); !QFileInfo(folder).isDir()) {
        prompter.Exclamation(nullptr, T("The program folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)));
        return 1;
    }
    const base::LogFile log(paths.userDir + "/" + kLogFile);
    RemoveStaleSaves(paths.userDir);
    // Without a settings file the built-in keys and access codes serve; one that is there but
    // too large or unreadable (a link to no file included) stops the start, so that no built-in
    // code takes the place of its own.
    base::UserText refusal;
    const std::optional<base::IniSettings> settings = ReadProgramSettings(paths.programDir, refusal);
    // Refused settings are wrapped in the same result type as a failed load, so the one check
    // below reports both.
    auto loaded = settings ? shell::LoadSystemFiles(paths.programDir, model::CipherKeys::FromSettings(*settings))
                           : shell::IdentityLoadResult{std::nullopt, std::move(refusal)};
    if (!loaded.identity) {
        prompter.Exclamation(nullptr, T(loaded.message));
        prompter.Information(nullptr, T("Error on loading SystemFiles. Killing Application"));
        return 1;
    }
    shell::ManufacturerIdentity& identity = *loaded.identity;

    // settings surely holds a value here: without one the identity is empty and the function has
    // already returned.
    PasswordDlg2C login(shell::LoginAccessCodes::FromSettings(*settings), paths.userDir + "/" + std::string(shell::kLoginFile),
                        prompter);
    shell::SetLoginObject(&login.State());
    const bool openWindow = login.Start(options.modeDialog, identity);

    bool filesWritten = true;
    if (openWindow) {
        guiobj::RegisterGuiKinds();
        auto window = std::make_unique<Sonvard3>(Sonvard3::Environment{paths, identity, login, options, prompter});
        window->Init();
        if (options.IsAutomatic())
            armAutoClose(*window, options.autoCloseMs);
        window->show();
        application.exec();
        SetClosing();
        closeMainWindow(*window);
        // Closing the window stored the settings and the login state while it still stood; a
        // window that ended otherwise stores them now.
        const std::optional<bool> stored = window->SettingsStoredOnClose();
        filesWritten = stored ? *stored : window->StoreSettingsFiles();
        // The window was handed references to the login, the identity and the prompter, so it is
        // destroyed while they still exist.
        window.reset();
    }
    QThread::msleep(kFinalWaitMs);
    // With no window to store it, the login state is saved here, and the result decides the exit
    // code.
    if (!openWindow)
        filesWritten = login.Save();
    shell::SetLoginObject(nullptr);
    return filesWritten ? 0 : 1;
}

std::optional<base::IniSettings> ReadProgramSettings(const std::string& programDir, base::UserText& message)
{
    const std::string path = programDir + "/" + kSettingsFile;
    std::string text;
    model::RefusedFile refused;
    // The limit comes to 1 << 20 = 1048576 bytes. A missing file gives an empty settings object
    // and the start goes on, whereas the last two cases fill message and fall through to the empty
    // optional, which stops it.
    switch (model::ReadBoundedFile(path, kMaxSettingsFileBytes, model::FilePlace::Program, text, refused)) {
    case model::BoundedRead::Read: return base::IniSettings::FromText(text);
    case model::BoundedRead::Missing: return base::IniSettings();
    case model::BoundedRead::Refused: message = refused.Message(); break;
    case model::BoundedRead::Unreadable:
        message = base::UserText("%1 cannot be read: %2.", {path, refused.unreadable}).TranslateArg(1);
        break;
    }
    return std::nullopt;
}

} // namespace app
