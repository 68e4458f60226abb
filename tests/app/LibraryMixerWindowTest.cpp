// The library mixer's window over the built program folder's descriptions and default
// libraries: selectors, a type chosen, an import, rows dragged between the lists as list names and
// row indices, a renamed row and the export.

#include "ModalAnswers.h"
#include "ShippedLibraryData.h"

#include "app/LibraryMixerC.h"
#include "app/Prompter.h"
#include "libraries/LibraryFiles.h"
#include "model/CipherKeys.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectListXml.h"
#include "shell/LibraryStartup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using libraries::MixerKind;

// Composes a preset library in the mixer's main list from an imported file and drops, exports it
// and parses the written file to compare the two. The fixture answers the window's questions
// through its chooseFile and askName functions, and message boxes through ModalAnswers. A type
// must be chosen and a file imported before the drops, which need rows in both lists. The steps
// form one sequence, each working on the rows the one before left.
const std::string kFolder = shippedlibraries::kProgramFolder;
const model::CipherKeys& kMixerKeys = shippedlibraries::Keys();
using shippedlibraries::Products;
using shippedlibraries::Types;

struct LibraryMixerWindowTest : ::testing::Test {
    LibraryMixerWindowTest()
    {
        // Replaces the file dialog: a save gets a fixed name in the temporary folder, an import
        // the path in nextFile, which a test sets beforehand. The proposed path is recorded for
        // later checks.
        window.chooseFile = [this](const QString&, const QString&, const QString& folder, bool save) {
            folders.push_back(folder);
            return save ? temp.filePath("mixed").toStdString() : nextFile;
        };
        window.PrepareLibraryMixer();
    }
    QString Cell(MixerKind kind, bool main, int row, int column) const
    {
        QTableWidgetItem* item = window.List(kind, main)->item(row, column);
        return item ? item->text() : QString("<none>");
    }
    // A drop of rows of a list on the main list before row before, as a drag carries them.
    void DropRows(const QString& source, const QString& rows, int before)
    {
        // The target is the main preset list whatever the source, and the row to drop before must
        // exist, as its item gives the position. The data carries the source list's name, a line
        // break and the row indices, such as "PresetArrayRight" and then "2,1".
        QTableWidget* list = window.List(MixerKind::Preset, true);
        QMimeData mime;
        mime.setData("application/x-sonvard-mixer-rows", (source + "\n" + rows).toUtf8());
        const QPoint at = list->visualItemRect(list->item(before, 0)).topLeft() + QPoint(2, 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
    }

    QTemporaryDir temp;
    app::Prompter prompter{true};
    std::string nextFile;
    std::vector<QString> folders;
    // The window's callbacks use fixture members, so those are declared before it and outlive it.
    // The first callback returns no devices, which gives the device selector its "No Real Device
    // Available" entry.
    app::LibraryMixerC window{nullptr, prompter, kFolder,
                              {[] { return std::vector<device::CDeviceHandler*>{}; },
                               [] { return libraries::LibraryRights{true, false, false, {}}; }, [] { return true; },
                               [] { return std::make_unique<libraries::LibraryCatalog>(Types(), Products()); },
                               [] { return libraries::FileForm{kMixerKeys.GuiFilesKey("Nordvik Audio Systems"), false}; }}};
};

TEST_F(LibraryMixerWindowTest, ComposesFromTheShippedLibraryAndExports)
{
    window.resize(900, 700);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Library Mixer");
    QComboBox* types = window.TypeSelector(MixerKind::Preset);
    ASSERT_GT(types->count(), 20);
    EXPECT_EQ(window.DeviceSelector(MixerKind::Preset)->itemText(0), "No Real Device Available");
    // Changing the index makes the combo box emit its signal, so the window reacts as it does to a
    // user's choice and sets up the 25 rows of this type.
    types->setCurrentIndex(types->findText("NV-P44"));
    ASSERT_EQ(window.List(MixerKind::Preset, true)->rowCount(), 25);
    EXPECT_EQ(Cell(MixerKind::Preset, true, 24, 0), "24");

    // The shipped default library into the auxiliary list, then rows dragged over by their ids.
    nextFile = kFolder + "/products/NV-P44/NV-P44.cdlb";
    // With false the file goes into the auxiliary list, which the drops below call
    // PresetArrayRight; the main list is PresetArrayLeft.
    window.ImportFile(MixerKind::Preset, false);
    EXPECT_EQ(Cell(MixerKind::Preset, false, 1, 1), "Flat");
    DropRows("PresetArrayRight", "0", 0);
    // Rows are placed in the order of the source list, not in the order named: "2,1" before row 5
    // puts row 1, "Flat", in row 5 and row 2, "Speech", in row 6.
    DropRows("PresetArrayRight", "2,1", 5);
    EXPECT_EQ(Cell(MixerKind::Preset, true, 0, 1), "Dev_Set");
    EXPECT_EQ(Cell(MixerKind::Preset, true, 5, 1), "Flat");
    EXPECT_EQ(Cell(MixerKind::Preset, true, 6, 1), "Speech");
    DropRows("PresetArrayLeft", "5", 7);
    EXPECT_EQ(Cell(MixerKind::Preset, true, 7, 1), "Flat") << "copied within the main list";
    // The source row keeps its name, so a drop within the list copies and does not move.
    EXPECT_EQ(Cell(MixerKind::Preset, true, 5, 1), "Flat");

    // The name is handed over by reference to be changed in place; returning true accepts it.
    window.askName = [](QString& name) {
        name = "Opening";
        return true;
    };
    window.Rename(MixerKind::Preset, 7);
    EXPECT_EQ(Cell(MixerKind::Preset, true, 7, 1), "Opening");
    window.Tabs()->setCurrentIndex(0);
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
    window.grab().save(SONVARD_BINARY_DIR "/test-output/app/library_mixer.png");

    // The export: the remaining empty slots are confirmed, the file holds the four slots.
    window.Mixer().Tab(MixerKind::Preset).main.info.name = "Mixed";
    ModalAnswers answers;
    // The Cancel button is the one that goes on with the export here, as the file read below
    // shows.
    answers.Box(QMessageBox::Cancel); // "Continue Export"
    window.Export(MixerKind::Preset);
    EXPECT_TRUE(answers.AllAnswered());
    // The export proposes a full file path named after the type, but writes to the path the
    // chooser returns.
    EXPECT_EQ(folders.back(), QString::fromStdString(kFolder + "/NV-P44/NV-P44.cdlb"));
    // The chooser returned "mixed" without an ending; the export adds ".cdlb".
    const std::string written = temp.filePath("mixed.cdlb").toStdString();
    std::string text;
    ASSERT_TRUE(libraries::ReadLibraryText(libraries::LibraryFileKind::PresetLibrary, written,
                                           kMixerKeys.GuiFilesKey("Nordvik Audio Systems"), text));
    model::DeviceObjectMap read;
    // ParseXML returns 0 on success.
    ASSERT_EQ(model::ParseXML(read, text, -1, nullptr, true), 0);
    // Only filled slots are written: rows 0, 5, 6 and 7. They are read back by position, so index
    // 3 is row 7, the renamed one.
    ASSERT_EQ(read.GetCount(), 4);
    EXPECT_EQ(read[3].listname, "Opening");
    EXPECT_EQ(read.title, "Mixed");

    // "close" resets: the next opening starts from the first type again without asking.
    window.CloseLibraryMixer();
    // Closing empties the lists, so the window has to be prepared again before it is used.
    EXPECT_EQ(window.List(MixerKind::Preset, true)->rowCount(), 0);
    window.PrepareLibraryMixer();
    EXPECT_EQ(window.TypeSelector(MixerKind::Preset)->currentIndex(), 0);
}

} // namespace
