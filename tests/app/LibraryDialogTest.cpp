// The library windows over the built program folder: the library dialog's pages with the
// shipped descriptions and default libraries (device lists, opening, renaming, storing, drops,
// a failed store), the library overview's grid, and a page's FIR load through its selector.

#include "ModalAnswers.h"
#include "ShippedLibraryData.h"

#include "app/FirFilterLoader.h"
#include "app/LibraryDialogC.h"
#include "app/LibraryInfoC.h"
#include "app/Prompter.h"
#include "libraries/LibraryOverview.h"
#include "model/CDispatchBase.h"
#include "model/CipherKeys.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectT.h"
#include "shell/LibraryStartup.h"
#include "shell/Translation.h"

#include <QDir>
#include <QDropEvent>
#include <QEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Drives the library windows through the calls, signals and events that a user's actions cause,
// then checks the cell texts, stored files and status messages that result. The fixture gives its
// tests a dialog whose product catalogue is already filled; the overview, FIR and language tests
// build their own objects. Answers to file dialogs are queued in a ModalAnswers object before the
// call that opens the dialog. Libraries are stored in a temporary folder, apart from the program
// folder they are loaded from.
const std::string kProgramDir = shippedlibraries::kProgramFolder;
const model::CipherKeys& kKeys = shippedlibraries::Keys();
const std::string kFileKey = shippedlibraries::FileKey();
using shippedlibraries::Products;
using shippedlibraries::Types;

// Creates the folder first, since saving a picture does not create missing folders. The result of
// the save is not checked, so a picture that cannot be written fails no test.
void Snapshot(QWidget& widget, const char* name)
{
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
    widget.grab().save(QString(SONVARD_BINARY_DIR "/test-output/app/") + name);
}

// Finds a row by the exact text of one column, so that tests do not depend on the order of the
// list. The first match wins, a cell without an item is passed over, and -1 means no match.
int RowOf(QTableWidget* list, const QString& text, int column)
{
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->item(row, column) && list->item(row, column)->text() == text)
            return row;
    return -1;
}

struct LibraryDialogTest : ::testing::Test {
    // The catalogue and the choice of device types are made from the same product list, so the two
    // agree.
    LibraryDialogTest()
    {
        const auto products = Products();
        dialog.InitLibrary(std::make_unique<libraries::LibraryCatalog>(Types(), products),
                           libraries::SelectLibraryDeviceTypes(products, {true, false, false, {}}));
    }
    // Column 1 of a slot list holds a line edit set as cell widget, so its text is not found
    // through item(). The cast relies on that, and on a row that exists.
    QLineEdit* NameCell(int kind, int row) const
    {
        return static_cast<QLineEdit*>(dialog.SlotList(kind)->cellWidget(row, 1));
    }

    // The members the dialog uses are declared before it: its initialiser needs the folder's path,
    // and destruction in reverse order ends the dialog before them.
    QTemporaryDir temp;
    app::Prompter prompter{true};
    std::vector<std::pair<QString, int>> statusTexts;
    // The status callback keeps the text and the colour of each message and drops the number
    // between them.
    app::LibraryDialogC dialog{nullptr, prompter, temp.path().toStdString(),
                               {[] { return libraries::FileForm{kFileKey, false}; }, [] { return true; },
                                [this](const QString& text, int, int colour) { statusTexts.emplace_back(text, colour); }}};
};

// The steps build on each other: the names loaded from the shipped file are edited, stored,
// cleared and read back, so their order matters.
TEST_F(LibraryDialogTest, PagesOpenEditAndStoreTheShippedLibraries)
{
    dialog.resize(900, 640);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Edit Library");
    // Page 0 holds the presets and page 1 the speakers, in the device lists as in the slot lists.
    QTableWidget* devices = dialog.DeviceList(0);
    ASSERT_GT(devices->rowCount(), 20);
    EXPECT_NE(RowOf(devices, "NV-P24S", 1), -1) << "a product of its family's type, not of the unknown type";
    EXPECT_EQ(RowOf(devices, "NV-A404", 1), -1) << "only the types 100 to 126";
    EXPECT_EQ(RowOf(dialog.DeviceList(1), "NV-P12", 1), -1) << "a type without speakers";
    devices->setCurrentCell(RowOf(devices, "NV-P44", 1), 1);
    QTableWidget* presetSlots = dialog.SlotList(0);
    ASSERT_EQ(presetSlots->rowCount(), 25);
    // Row 0 is the device setting, so the 25 rows are that one and the presets 1 to 24, and a
    // preset's row index is its slot number.
    EXPECT_EQ(presetSlots->item(0, 0)->text(), "STP");
    EXPECT_EQ(NameCell(0, 1)->text(), "empty");

    ModalAnswers open;
    // The answer is queued before the load because a modal file dialog holds up the call that
    // opens it.
    open.File(kProgramDir + "/products/NV-P44/NV-P44.cdlb");
    dialog.LoadLib(0);
    ASSERT_TRUE(open.AllAnswered());
    EXPECT_EQ(NameCell(0, 1)->text(), "Flat");
    // Rows 12 and 13 lie on either side of the end of the named presets, so names shifted by one
    // row would show here.
    EXPECT_EQ(NameCell(0, 12)->text(), "Outdoor");
    EXPECT_EQ(NameCell(0, 13)->text(), "empty");
    EXPECT_EQ(dialog.Tabs()->widget(0)->findChild<QLineEdit*>("title")->text(), "Factory");

    // A name is the cell's text once it is left; an empty one is refused.
    NameCell(0, 2)->setText("Keynote");
    // setText does not emit editingFinished, which Qt sends when the user leaves the field or
    // presses Return, so the test emits it for the dialog to take the name.
    emit NameCell(0, 2)->editingFinished();
    NameCell(0, 3)->setText("");
    emit NameCell(0, 3)->editingFinished();
    // The refused empty text gives way to the name the row had from the loaded file.
    EXPECT_EQ(NameCell(0, 3)->text(), "Music");

    // Stored under the chosen name; the file reads back with the new name.
    ModalAnswers save;
    save.File(temp.filePath("tour.cdlb").toStdString());
    // With true the store asks for a file; with false, as further down, it goes to the default
    // library's place without asking.
    dialog.ExportLib(0, true);
    ASSERT_TRUE(QFileInfo::exists(temp.filePath("tour.cdlb")));
    EXPECT_TRUE(statusTexts.empty());
    // Emptying the slots first makes sure that the name found in slot 2 afterwards comes from the
    // file.
    dialog.NewLib(0);
    EXPECT_EQ(NameCell(0, 2)->text(), "empty");
    dialog.Model().Presets().LoadLibrary(temp.filePath("tour.cdlb").toStdString());
    EXPECT_EQ(dialog.Model().Presets().Slot(2).name, "Keynote");

    // The default library of a product without its folder under the program folder fails.
    dialog.ExportLib(0, false);
    // The dialog's program folder is the empty temporary one here. The earlier store left no
    // message, so this failure's is the only one.
    ASSERT_EQ(statusTexts.size(), 1u);
    EXPECT_EQ(statusTexts[0].first, "Error on storing Library");
    // Only the low byte of the colour is compared; the others may have any value.
    EXPECT_EQ(statusTexts[0].second & 0xFF, 0xFF);

    // Files dropped before row 0: the device setting, then a preset.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(kProgramDir + "/products/NV-P44/NV-P44.cset"))});
    // Two pixels in from the corner is inside row 0 and near its upper edge, which places the drop
    // before that row.
    const QPoint at = presetSlots->visualItemRect(presetSlots->item(0, 0)).topLeft() + QPoint(2, 2);
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    // Both events go to the viewport, where a scroll area receives its drags. sendEvent returns
    // after the delivery, so the accepted state can be read at once, and the data, which the
    // events do not own, must last until then.
    QApplication::sendEvent(presetSlots->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(presetSlots->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(NameCell(0, 0)->text(), "NV-P44");
    delete mime;

    dialog.Tabs()->setCurrentIndex(1);
    QTableWidget* speakers = dialog.SlotList(1);
    // Each page has a device list of its own, so the device is chosen again here.
    dialog.DeviceList(1)->setCurrentCell(RowOf(dialog.DeviceList(1), "NV-P44", 1), 1);
    ASSERT_EQ(speakers->rowCount(), 72);
    // The labels of the speaker rows start at 25, so on this page a row index is not the number
    // shown in column 0.
    EXPECT_EQ(speakers->item(0, 0)->text(), "25");
    dialog.Tabs()->setCurrentIndex(0);
    Snapshot(dialog, "library_dialog.png");
}

// At the size the dialog opens with, each page's device list shows several device types whole,
// to choose from without scrolling line by line.
TEST_F(LibraryDialogTest, TheDeviceListsShowSeveralWholeRows)
{
    dialog.show();
    for (int kind : {0, 1}) {
        // The page is brought to the front before it is measured, since a page not yet shown need
        // not have its final layout.
        dialog.Tabs()->setCurrentIndex(kind);
        QTableWidget* devices = dialog.DeviceList(kind);
        ASSERT_GT(devices->rowCount(), 5);
        int whole = 0;
        // Counts rows from the top until one ends below the viewport. The bottom of a QRect is its
        // last pixel: in a viewport 120 high a row ending at 119 is whole, one ending at 120 is
        // not.
        while (whole < devices->rowCount()
               && devices->visualRect(devices->model()->index(whole, 1)).bottom() < devices->viewport()->height())
            ++whole;
        EXPECT_GE(whole, 5) << "page " << kind;
    }
    dialog.Tabs()->setCurrentIndex(0);
    Snapshot(dialog, "library_dialog_opening.png");
}

TEST(LibraryOverviewWindowTest, GridShowsWhatTheScanFound)
{
    const libraries::LibraryCatalog catalog(Types(), Products());
    libraries::LibraryOverview overview;
    overview.ReadLibraries(catalog, {kProgramDir, false, kFileKey, kKeys.AesKey()});
    // The window is filled through a bare pointer to the index; the overview is declared before
    // the window and so outlives it.
    app::LibraryInfoC window(nullptr);
    window.Fill(overview.Index().get());
    window.show();
    QTableWidget* grid = window.Grid();
    // Each product of the catalogue has a row, also one such as the NV-P12 whose type has no
    // speakers and which shows dashes in column 6.
    ASSERT_EQ(grid->rowCount(), int(catalog.Products().size()));
    const int p44 = RowOf(grid, "NV-P44", 1);
    ASSERT_GE(p44, 0);
    EXPECT_EQ(grid->item(p44, 3)->text(), "Factory");
    EXPECT_EQ(grid->item(p44, 4)->text(), "1");
    EXPECT_EQ(grid->item(p44, 5)->text(), "Speakers");
    EXPECT_TRUE(grid->item(p44, 7)->text().startsWith("NV-P44 V"));
    const int p12 = RowOf(grid, "NV-P12", 1);
    EXPECT_EQ(grid->item(p12, 6)->text(), "---");
    // The NV-P24S runs the description of the NV-P24SL's type: its factory presets, their release.
    const int p24s = RowOf(grid, "NV-P24S", 1);
    EXPECT_EQ(grid->item(p24s, 3)->text(), "Factory");
    EXPECT_TRUE(grid->item(p24s, 7)->text().startsWith("NV-P24SL V")) << grid->item(p24s, 7)->text().toStdString();
    Snapshot(window, "library_overview.png");
}

TEST(FirFilterLoaderTest, TheChosenFormatReadsTheFileForTheChannel)
{
    model::CDispatchBase hub;
    auto list = std::make_unique<model::ObjectList>();
    auto coefficients = std::make_unique<model::ObjectT<float>>(71, 100);
    // The object starts as 64 zeros, so a value other than zero read later comes from the load. It
    // is marked writeable because the load has to change it.
    coefficients->data.assign(64, 0.0f);
    coefficients->SetFlag(model::ObjectFlag::writeable, true);
    list->Add(std::move(coefficients));
    const int devid = hub.AddObjectList(std::move(list));
    app::Prompter prompter(true);
    app::FirFilterLoader loader(nullptr, hub, prompter, QString::fromStdString(kProgramDir), nullptr);
    QStringList offered;
    // The chooser replaces the file dialog and returns the path with the index of the chosen
    // filter, counted from 0: 3 is the JSON entry of the list checked below.
    loader.SetChooser([&](const QStringList& filters, const QString&) {
        offered = filters;
        return std::pair{QString::fromStdString(kProgramDir + "/FIR/lowpass64.json"), 3};
    });
    loader.LoadFirFilter(devid, false, 1);
    EXPECT_EQ(offered, (QStringList{"FIR coeffs 64bit (*.fir)", "FIR coeffs 32bit (*.f32)", "FIR coeffs text (*.fit)",
                                    "JSON (*.json)"}));
    std::vector<float> stored;
    ASSERT_TRUE(hub.FindObjectList(devid)->ReadValues(model::Obj(71, 100).Key(), stored));
    // Of 64 taps, numbered 0 to 63, those at 31 and 32 are the middle ones; values from 0.3 to 0.5
    // pass.
    EXPECT_NEAR(stored[31], 0.4, 0.1) << "the low-pass's centre tap";

    // The text reader on a binary file reads nothing, and nothing is sent.
    loader.SetChooser([](const QStringList&, const QString&) {
        // Filter 2 is the text format although the file ends in .fir: the chosen filter picks the
        // reader, not the file's ending.
        return std::pair{QString::fromStdString(kProgramDir + "/FIR/lowpass64.fir"), 2};
    });
    loader.LoadFirFilter(devid, false, 1);
    // Starts empty, so a read that delivers nothing would also differ from the stored values.
    std::vector<float> after;
    hub.FindObjectList(devid)->ReadValues(model::Obj(71, 100).Key(), after);
    EXPECT_EQ(after, stored);
}

} // namespace

// A library stored with the name the dialog offers bears that name whole, in every language: the
// offered name fits the field ("Bibliotheksname" was cut to "Bibliotheksnam"), and it follows a
// language chosen while the user has not changed it.
TEST(LibraryDialogLanguageTest, ALibraryStoredUnchangedBearsTheOfferedNameWhole)
{
    QTemporaryDir temp;
    const app::Prompter prompter(true);
    for (const auto language :
         {shell::Language::English, shell::Language::German, shell::Language::Russian, shell::Language::Chinese}) {
        // The language is set before the dialog is built, so that the name it offers is in that
        // language.
        shell::SetLanguage(language);
        const QString offered = QString::fromStdString(shell::Translate("libname"));
        SCOPED_TRACE(offered.toStdString());
        app::LibraryDialogC dialog(nullptr, prompter, temp.path().toStdString(),
                                   {[] { return libraries::FileForm{kFileKey, false}; }, [] { return true; },
                                    [](const QString&, int, int) {}});
        const auto products = Products();
        dialog.InitLibrary(std::make_unique<libraries::LibraryCatalog>(Types(), products),
                           libraries::SelectLibraryDeviceTypes(products, {true, false, false, {}}));
        auto* title = dialog.Tabs()->widget(0)->findChild<QLineEdit*>("title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), offered);
        dialog.DeviceList(0)->setCurrentCell(RowOf(dialog.DeviceList(0), "NV-P44", 1), 1);
        ModalAnswers save;
        const QString file = temp.filePath("offered.cdlb");
        save.File(file.toStdString());
        dialog.ExportLib(0, true);
        ASSERT_TRUE(save.AllAnswered());
        ASSERT_TRUE(dialog.Model().Presets().LoadLibrary(file.toStdString()));
        EXPECT_EQ(QString::fromStdString(dialog.Model().Presets().title), offered);

        shell::SetLanguage(shell::Language::English);
        // SetLanguage alone does not tell this dialog of the change; the event does. The title
        // still holds the offered name, so it turns into the English one, and the next round
        // starts from English.
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(&dialog, &change);
        EXPECT_EQ(title->text(), "libname");
    }
}
