// The windows a user opens in the running program, with devices found on the network and planned
// in the rack: the scan dialog with its results, the Product Manager, the merger, the library
// mixer, the file dialogs of "Export System" and of a device's menu, the network view and the
// captioned buttons of device pages ("Load", "Store" beside the preset fields). At the
// "high" screen scale in English on a 1920 x 1080 screen and in German, Russian and Chinese on the
// 1280 x 1024 one of the tests, and at "normal" in English, each window and its frame lie on the
// screen, and no title, label, button, header or cell, nor the text of a field or a list, is cut.
// The box that names the devices standing in no rack asks before a system file is written, in
// every language, and fits the screen with its buttons, which clicks through the window system
// take. Pictures go to the build tree.

#include "DialogScript.h"
#include "ModalAnswers.h"
#include "ModeAnswers.h"
#include "ScreenScaleChoice.h"
#include "SimWindowFixture.h"
#include "app/FileDialogFolder.h"
#include "app/LibraryMixerC.h"
#include "app/LibraryTools.h"
#include "app/MaintenanceDialogs.h"
#include "app/MergerC.h"
#include "app/DeviceViews.h"
#include "app/ProductManagerDialog.h"
#include "guiobj/CFactory.h"
#include "shell/Translation.h"
#include "shell/UserModes.h"
#include "sim/ProbeIdentity.h"
#include "sysfile/SystemFileStore.h"
#include "support/CutTexts.h"
#include "support/LoopbackBlock.h"
#include "tools/ScanDialog2C.h"
#include "tools/UDPDeviceListC.h"
#include "widgets/ButtonWidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace scaled_windows {

constexpr int kManufacturerLevel = 1;
// What a window may take of a 1920 x 1080 screen: all but a task bar and its title bar.
constexpr QSize kFullHd{1920, 1080 - 80};

// What a window may take of the screen of the tests, its frame at most off.
QSize Room(const QWidget& window)
{
    constexpr int kFrame = 16;
    return window.screen()->availableGeometry().size() - QSize(kFrame, kFrame);
}

std::string SizeText(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

struct Screen {
    const char* name;
    shell::Language language;
    const char* scale;
    // The zoom of layout sizes at the scale: its standard font's height over the 12 pixels of
    // "normal" (18 at "mid", 24 at "high").
    double zoom;
    // Whether the window is looked at as a 1920 x 1080 screen shows it, beside the 1280 x 1024 of
    // the tests.
    bool fullHd;
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

const Screen kScreens[] = {{"high-en-1920x1080", shell::Language::English, "high", 2, true},
                           {"high-de-1280x1024", shell::Language::German, "high", 2, false},
                           {"high-ru-1280x1024", shell::Language::Russian, "high", 2, false},
                           {"high-zh-1280x1024", shell::Language::Chinese, "high", 2, false},
                           {"mid-en-1280x1024", shell::Language::English, "mid", 1.5, false},
                           {"normal-en-1280x1024", shell::Language::English, "normal", 1, false}};

// The fields and lists of a window that show their text cut: a field narrower than its text and
// frame at its font, a list narrower than its current entry needs. A cut "NV-P24SX" reads "…24S".
std::vector<std::string> CutFields(const QWidget& window)
{
    std::vector<std::string> cut;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        int need = 0;
        QString text;
        if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
            text = list->currentText();
            QComboBox fresh;
            fresh.setFont(list->font());
            fresh.setEditable(list->isEditable());
            fresh.addItem(text);
            need = fresh.minimumSizeHint().width();
        } else if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
            if (qobject_cast<const QComboBox*>(field->parentWidget()))
                continue; // the list's own field, measured with its list
            text = field->text();
            // A field's least width holds its widest character besides its frame and margins.
            need = field->fontMetrics().horizontalAdvance(text) + field->minimumSizeHint().width()
                   - field->fontMetrics().maxWidth();
        }
        if (!text.isEmpty() && need > widget->width())
            cut.push_back(widget->objectName().toStdString() + " \"" + text.toStdString() + "\" ("
                          + std::to_string(need) + " > " + std::to_string(widget->width()) + ")");
    }
    return cut;
}

// The column titles of the other lists (the folder's files) that show cut, and the entries of
// lists of one column (the places beside them) narrower than their texts.
std::vector<std::string> CutListTexts(const QWidget& window)
{
    std::vector<std::string> cut;
    for (const QHeaderView* header : window.findChildren<QHeaderView*>()) {
        if (!header->isVisibleTo(&window) || qobject_cast<const QTableWidget*>(header->parentWidget())
            || header->orientation() != Qt::Horizontal)
            continue;
        for (int section = 0; section < header->count(); ++section) {
            const bool stretched = header->stretchLastSection() && header->visualIndex(section) == header->count() - 1;
            if (!header->isSectionHidden(section) && !stretched
                && header->sectionSize(section) < header->sectionSizeHint(section))
                cut.push_back(header->model()->headerData(section, Qt::Horizontal).toString().toStdString() + " ("
                              + std::to_string(header->sectionSizeHint(section)) + " > "
                              + std::to_string(header->sectionSize(section)) + ")");
        }
    }
    for (const QListView* list : window.findChildren<QListView*>()) {
        if (!list->isVisibleTo(&window) || list->viewMode() != QListView::ListMode || list->isWrapping())
            continue;
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
            const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
            const int need = list->sizeHintForIndex(index).width();
            if (need > list->viewport()->width())
                cut.push_back(index.data().toString().toStdString() + " (" + std::to_string(need) + " > "
                              + std::to_string(list->viewport()->width()) + ")");
        }
    }
    return cut;
}

// The rows a table shows lower than their text at its font or a control put in one of their
// cells (a hidden row shows nothing). A low row shows "Add" without the lower half of its button.
std::vector<std::string> LowShownRows(const QTableWidget& table)
{
    std::vector<std::string> low;
    const int gridLine = table.showGrid() ? 1 : 0;
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.isRowHidden(row))
            continue;
        int need = table.fontMetrics().height();
        for (int column = 0; column < table.columnCount(); ++column)
            if (const QWidget* control = table.cellWidget(row, column); control && !table.isColumnHidden(column))
                need = std::max(need, control->minimumSizeHint().height());
        if (table.rowHeight(row) - gridLine < need)
            low.push_back(table.objectName().toStdString() + " row " + std::to_string(row) + " ("
                          + std::to_string(need) + " > " + std::to_string(table.rowHeight(row) - gridLine) + ")");
    }
    return low;
}

// The width a button needs for its caption whole at the font it paints it in, framed as the
// style frames a button's text: what a button of a long caption adds to its text, besides the
// caption's own width (a style's least width for short captions does not count).
int CaptionNeed(const QPushButton& button)
{
    const auto* option = dynamic_cast<const FocusableButtonOption*>(&button);
    const QFont font = option ? option->LabelFont() : button.font();
    const QString wide(40, QChar('W'));
    QPushButton framed(wide);
    framed.setFont(font);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(button.text()) + framed.sizeHint().width() - metrics.horizontalAdvance(wide);
}

// Whether other controls of its row or its group's edges stand close on both sides of a button
// (a strip of buttons).
bool WalledIn(const guiobj::CFactory& page, const QWidget& button)
{
    constexpr int kClose = 4;
    const QRect place = button.geometry();
    const QWidget* group = button.parentWidget();
    bool left = group != &page && place.left() <= kClose;
    bool right = group != &page && group->width() - 1 - place.right() <= kClose;
    for (int j = 0; j < page.GetObjectCount(); ++j) {
        const QWidget& other = page.GetObject(j).GetWidget();
        const QRect there = other.geometry();
        if (&other == &button || other.parentWidget() != button.parentWidget() || there.bottom() < place.top()
            || there.top() > place.bottom())
            continue;
        left = left || (there.right() < place.left() && place.left() - there.right() <= kClose);
        right = right || (there.left() > place.right() && there.left() - place.right() <= kClose);
    }
    return left && right;
}

// The captioned buttons of a page narrower than their captions need, and those that reach into a
// control beginning to their right on their row.
std::vector<std::string> CutButtons(const guiobj::CFactory& page)
{
    std::vector<std::string> cut;
    for (int i = 0; i < page.GetObjectCount(); ++i) {
        const auto* button = qobject_cast<const QPushButton*>(&page.GetObject(i).GetWidget());
        if (!button || button->text().isEmpty() || !button->isVisibleTo(&page))
            continue;
        const std::string what = "\"" + button->text().toStdString() + "\"";
        // One its neighbours wall in may show its caption in a font at most a quarter smaller.
        const auto* option = dynamic_cast<const FocusableButtonOption*>(button);
        const QFont font = option ? option->LabelFont() : button->font();
        const QFont walledIn = FittedLabelFont(font, button->text(), LabelWidthOf(*button));
        const bool wholeSmaller = QFontMetrics(walledIn).horizontalAdvance(button->text()) <= LabelWidthOf(*button)
                                  && WalledIn(page, *button);
        if (const int need = CaptionNeed(*button); need > button->width() && !wholeSmaller)
            cut.push_back(what + " (" + std::to_string(need) + " > " + std::to_string(button->width()) + ")");
        const QRect place = button->geometry();
        for (int j = 0; j < page.GetObjectCount(); ++j) {
            const QWidget& other = page.GetObject(j).GetWidget();
            const QRect there = other.geometry();
            if (&other != button && other.parentWidget() == button->parentWidget() && other.isVisibleTo(&page)
                && there.left() > place.left() && there.left() <= place.right() && there.top() <= place.bottom()
                && there.bottom() >= place.top() && !qobject_cast<const QPushButton*>(&other))
                cut.push_back(what + " over " + other.metaObject()->className());
        }
    }
    return cut;
}

// Acts on the dialog of the name once a command has shown it (the act must close it), then lets
// the command go on.
void WhileDialogShown(const char* name, const std::function<void(QDialog&)>& act, const std::function<void()>& command)
{
    bool acted = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(window);
            if (acted || !dialog || dialog->objectName() != name || !dialog->isVisible())
                continue;
            acted = true;
            watch.stop();
            act(*dialog);
        }
    });
    watch.start(10);
    command();
    EXPECT_TRUE(acted) << name << " did not open";
}

class ScaledWindowsTest : public SimWindowTest, public testing::WithParamInterface<Screen> {
protected:
    void SetUp() override
    {
        SimWindowTest::SetUp();
        shell::SetLanguage(GetParam().language);
        ModeAnswers answers(kManufacturerLevel); // the Admin menu and the scan's "ID" column
        login_.State().ModeDialog(answers, identity_);
        shell::SetLoginObject(&login_.State());
    }
    void TearDown() override
    {
        SimWindowTest::TearDown();
        shell::SetLoginObject(nullptr);
        shell::SetLanguage(shell::Language::English);
        QApplication::setFont(font_);
    }

    // Simulated devices of long names and types, each answering the scan with its identity, and
    // the main window, at the scale of the run unless told to leave it.
    void OpenAtScale(int devices, bool chooseScale = true)
    {
        const char* products[] = {"NV-P24SX", "NV-K3-4X", "WUX2448", "NV-P44"};
        const int types[] = {111, 113, 115, 120};
        std::vector<std::pair<std::string, int>> addresses;
        for (int k = 0; k < devices; ++k)
            addresses.emplace_back(testsupport::LoopbackAddress(50, 200 + k), types[k % 4]);
        ASSERT_NO_FATAL_FAILURE(OpenWithDevices(addresses, netscan::kDevicePort));
        for (int k = 0; k < devices; ++k) {
            sim::ProbeIdentity identity;
            identity.serial = 100200 + k;
            identity.typeName = products[k % 4];
            identity.userName = "Delay Tower " + std::to_string(k + 11);
            identity.mac = {0x02, 0xb4, 0xe9, 0xa1, 0xb2, uint8_t(0x10 + k)};
            sim::PutProbeIdentity(simulator_->Device(k).Store(), identity);
            NameSimDevice(k, identity.userName);
        }
        if (chooseScale)
            ChooseScreenScale(*window_, GetParam().scale);
    }

    // The window as the screen of the run shows it: on the 1280 x 1024 screen as it opened; on a
    // 1920 x 1080 one larger where the smaller screen held it back, up to its layout size at the
    // scale (layoutSize; empty for one that opens maximized), and as large as its content needs
    // (which must be no more than that screen holds). Nothing of it is cut, and it and its frame
    // lie on the screen. Its picture.
    void ExpectWhole(QWidget& window, QSize layoutSize, const std::string& picture)
    {
        QApplication::processEvents();
        const std::string what = picture + " " + GetParam().name;
        const QRect screen = window.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(window.frameGeometry()))
            << what << ": " << SizeText(window.frameGeometry().size()) << " at " << window.frameGeometry().x() << ","
            << window.frameGeometry().y() << " on " << SizeText(screen.size());
        const QSize opened = window.size();
        if (GetParam().fullHd) {
            const QSize need = window.minimumSizeHint();
            EXPECT_TRUE(need.width() <= kFullHd.width() && need.height() <= kFullHd.height())
                << what << " needs " << SizeText(need);
            window.resize(SizeOnFullHd(window, layoutSize, GetParam().zoom).expandedTo(need).boundedTo(kFullHd));
        }
        LookWhole(window, what);
        QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
        EXPECT_TRUE(window.grab().save(QString::fromStdString(SONVARD_BINARY_DIR "/test-output/app/" + picture + "-"
                                                             + GetParam().name + ".png")));
        window.resize(opened);
        QApplication::processEvents();
    }

    // A side held back by the screen of the tests (as large as it holds, less a frame at most)
    // grows to the layout size at the scale.
    static QSize SizeOnFullHd(const QWidget& window, QSize layoutSize, double zoom)
    {
        const QSize room = Room(window);
        const QSize full = layoutSize.isEmpty() ? kFullHd : layoutSize * zoom;
        return {window.width() >= room.width() ? full.width() : window.width(),
                window.height() >= room.height() ? full.height() : window.height()};
    }

    // Nothing of the window cut as it stands.
    static void LookWhole(QWidget& window, const std::string& what)
    {
        QApplication::processEvents();
        EXPECT_EQ(CutTexts(window), std::vector<std::string>{}) << what;
        EXPECT_EQ(CutFields(window), std::vector<std::string>{}) << what;
        EXPECT_EQ(OffStandardFont(window), std::vector<std::string>{}) << what;
        EXPECT_EQ(CutListTexts(window), std::vector<std::string>{}) << what;
        for (const QTableWidget* table : window.findChildren<QTableWidget*>()) {
            if (!table->isVisibleTo(&window))
                continue;
            EXPECT_EQ(CutCells(*table), std::vector<std::string>{}) << what << " " << table->objectName().toStdString();
            EXPECT_EQ(LowShownRows(*table), std::vector<std::string>{}) << what;
        }
    }

    const QFont font_ = QApplication::font();
};

// The user scans the devices' range; the results list them with their connections, names,
// types, serials and MACs, beside the "ID" column of manufacturer mode.
TEST_P(ScaledWindowsTest, TheScanDialogShowsItsResultsWhole)
{
    constexpr int kDevices = 4;
    ASSERT_NO_FATAL_FAILURE(OpenAtScale(kDevices));
    WhileModal<tools::ScanDialog2C>(
        [&](tools::ScanDialog2C& scan) {
            scan.findChild<QLineEdit*>("IP")->setText(QString::fromStdString(testsupport::LoopbackAddress(50, 200)));
            scan.findChild<QLineEdit*>("IPTO")->setText(
                QString::fromStdString(testsupport::LoopbackAddress(50, 200 + kDevices - 1)));
            scan.findChild<QPushButton*>("scan")->click();
            auto* addAll = scan.findChild<QPushButton*>("addAllBt");
            EXPECT_TRUE(QTest::qWaitFor([&] { return addAll->isEnabled(); }, 10000));
            EXPECT_EQ(scan.ScanList()->rowCount(), kDevices);
            EXPECT_EQ(scan.ScanList()->columnCount(), 7);
            ExpectWhole(scan, {724, 600}, "scan");
            scan.CloseAndExit();
        },
        [this] { window_->ScanNetworkCB(); });
}

// Every product of the shipped table, its name in a field and its pages in lists; the manager
// opens maximized and modal.
TEST_P(ScaledWindowsTest, TheProductManagerShowsItsProductsWhole)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtScale(0));
    QAction* entry = MenuEntry(*window_, "Admin", "Product Manager");
    ASSERT_NE(entry, nullptr);
    WhileDialogShown(
        "CreateNewType3",
        [&](QDialog& shown) {
            auto& manager = dynamic_cast<app::ProductManagerDialog&>(shown);
            EXPECT_EQ(QApplication::activeModalWidget(), &shown) << "it runs modally";
            EXPECT_GT(manager.Grid()->rowCount(), 20);
            ExpectWhole(manager, {}, "product-manager");
            manager.Exit();
        },
        [entry] { entry->trigger(); });
}

// Two real devices found and two planned in the rack, one of them chosen.
TEST_P(ScaledWindowsTest, TheMergerShowsItsDevicesAndOptionsWhole)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtScale(2));
    AddScanned({0, 1});
    AddPlanned(111, "NV-P24SX", "Delay Tower Left");
    AddPlanned(113, "NV-K3-4X", "Front Fill Centre");
    QAction* entry = MenuEntry(*window_, "Tools", "Merger");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    app::MergerC& merger = window_->Maintenance()->Merger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&merger));
    merger.VirtualGrid()->setCurrentCell(0, app::MergerC::Index);
    ExpectWhole(merger, {908, 508}, "merger");
    merger.Close();
}

// A type chosen for the main libraries, the type's shipped library imported as the auxiliary one
// and a found device offered, each tab shown.
TEST_P(ScaledWindowsTest, TheLibraryMixerShowsItsLibraryFieldsWhole)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtScale(1));
    AddScanned({0});
    QAction* entry = MenuEntry(*window_, "Tools", "Library Mixer");
    ASSERT_NE(entry, nullptr);
    window_->Libraries().Mixer().chooseFile = [this](const QString&, const QString&, const QString&, bool) {
        return (programDir_.path() + "/data/products/NV-P24SX/NV-P24SX.cdlb").toStdString();
    };
    WhileModal<QDialog>(
        [&](QDialog& shown) {
            auto& mixer = dynamic_cast<app::LibraryMixerC&>(shown);
            auto* kinds = mixer.findChild<QTabWidget*>("libMixerTab");
            ASSERT_NE(kinds, nullptr);
            for (const libraries::MixerKind kind : {libraries::MixerKind::Preset, libraries::MixerKind::Speaker}) {
                kinds->setCurrentIndex(int(kind));
                QComboBox* types = mixer.TypeSelector(kind);
                types->setCurrentIndex(types->findText("NV-P24SX"));
                const bool presets = kind == libraries::MixerKind::Preset;
                if (presets) {
                    mixer.ImportFile(kind, false);
                    EXPECT_GT(mixer.List(kind, false)->rowCount(), 1);
                }
                auto* aux = mixer.findChild<QTabWidget*>(presets ? "TabPresetRight" : "TabSpeakerRight");
                for (int page = 0; page < 2; ++page) {
                    aux->setCurrentIndex(page);
                    const std::string picture = std::string("library-mixer-") + (presets ? "presets" : "speakers")
                                                + (page == 0 ? "-library" : "-device");
                    ExpectWhole(mixer, {748, 572}, picture);
                }
            }
            mixer.CloseLibraryMixer();
        },
        [entry] { entry->trigger(); });
}

// The file dialog of File > "Export System" in a folder of the user's systems.
TEST_P(ScaledWindowsTest, TheExportSystemDialogShowsItsFolderAndFileTypesWhole)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtScale(0));
    const QString folder = userDir_.path() + "/Systems/Festival 2026";
    ASSERT_TRUE(QDir().mkpath(folder));
    window_->FileFolder().Remember(folder + "/Main Stage.dsy");
    prompter_ = app::Prompter(false);
    QAction* entry = MenuEntry(*window_, "File", "Export System");
    ASSERT_NE(entry, nullptr);
    WhileModal<QFileDialog>(
        [&](QFileDialog& dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            EXPECT_TRUE(types->currentText().endsWith("(*.dsy)")) << types->currentText().toStdString();
            // 684 x 448 at "normal", twice that at "high", as far as the screen holds it.
            const double zoom = GetParam().zoom;
            EXPECT_GE(dialog.width(), std::min(int(std::lround(684 * zoom)), Room(dialog).width()));
            EXPECT_GE(dialog.height(), std::min(int(std::lround(448 * zoom)), Room(dialog).height()));
            ExpectWhole(dialog, {684, 448}, "export-system");
            dialog.reject();
        },
        [entry] { entry->trigger(); });
}

// The file dialogs of a found device's menu, for its presets and its settings: as large as
// "Export System"'s, so that the folder and the file type show whole.
TEST_P(ScaledWindowsTest, TheDeviceMenusFileDialogsShowTheirFolderAndFileTypesWhole)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtScale(1));
    const int devid = AddScanned({0}).front();
    ASSERT_NE(devid, -1);
    window_->FileFolder().Remember(userDir_.path() + "/Presets/Main Stage.cprs");
    ASSERT_TRUE(QDir().mkpath(userDir_.path() + "/Presets"));
    for (const char* entry :
         {"Export Preset to File", "Import Preset from File", "Export Device Setting", "Import Device Setting"}) {
        SCOPED_TRACE(entry);
        WhileModal<QFileDialog>(
            [&](QFileDialog& dialog) {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
                const double zoom = GetParam().zoom;
                EXPECT_GE(dialog.width(), std::min(int(std::lround(684 * zoom)), Room(dialog).width()));
                EXPECT_GE(dialog.height(), std::min(int(std::lround(448 * zoom)), Room(dialog).height()));
                std::string picture = std::string("device-file-") + entry;
                std::replace(picture.begin(), picture.end(), ' ', '-');
                ExpectWhole(dialog, {684, 448}, picture);
                dialog.reject();
            },
            [&] { ChooseOnTile(devid, entry); });
    }
}

// Twelve devices discovered in the background before the user chooses the scale, then the view
// opened, with the PC's adapters below.
TEST_P(ScaledWindowsTest, TheNetworkViewShowsItsDevicesAndAdaptorsWhole)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtScale(0, false));
    tools::UDPDeviceListC& view = *window_->NetworkView();
    for (int k = 0; k < 12; ++k) {
        comm::PingListEntry device;
        device.ip = testsupport::LoopbackAddress(51, 200 + k);
        device.mac = "02B4E9A1B2" + std::to_string(10 + k);
        device.name = "Delay Tower " + std::to_string(k + 11);
        device.port = 3001;
        view.OnUdpDevice(device);
    }
    // Discovery may list further devices on the loopback addresses besides these.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.Devices().FindRowByMac("02B4E9A1B221") >= 0; }, 5000));
    ChooseScreenScale(*window_, GetParam().scale);
    QAction* entry = MenuEntry(*window_, "Tools", "Network View");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ExpectWhole(view, {936, 560}, "network-view");
    view.CloseView();
}

// A planned device of a product of every family, its page shown in the device pane: its
// captioned buttons show their captions whole ("Speichern", "Загрузить" beside the preset
// fields) and reach into no control to their right.
TEST_P(ScaledWindowsTest, TheDevicePagesShowTheirButtonCaptionsWhole)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtScale(0));
    const std::pair<int, const char*> products[] = {{110, "NV-P12"},   {120, "NV-P44"},  {114, "NV-P24L"},
                                                    {106, "NV-J12"},   {107, "NV-K3-4S"}, {124, "NV-K8S"},
                                                    {102, "NV-Z6S"},   {115, "WUX2448"}, {125, "VORQ8.4"},
                                                    {116, "RWB200"}};
    for (const auto& [type, product] : products) {
        SCOPED_TRACE(product);
        const int devid = AddPlanned(type, product, "Delay Tower 11");
        constexpr int kDevicePane = 1;
        window_->ShowDevicePane(devid, kDevicePane);
        guiobj::CFactory* page = window_->GetDeviceViews().DevicePage(devid);
        ASSERT_NE(page, nullptr);
        QApplication::processEvents();
        EXPECT_EQ(CutButtons(*page), std::vector<std::string>{});
        QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
        EXPECT_TRUE(page->grab().save(QString::fromStdString(SONVARD_BINARY_DIR "/test-output/app/device-page-"
                                                             + std::string(product) + "-" + GetParam().name
                                                             + ".png")));
    }
}

// Fifty-two planned devices that stand in no rack, with long names, and one in the rack: Ctrl+S
// names the devices a system file leaves out before any file is written, in a box that fits the
// screen with its texts and buttons whole and every name in its details. "Go Back" writes
// nothing and asks for no file; the next Ctrl+S asks again, and "Store Without Them" goes on to
// the file dialog: the file holds the device in the rack alone. Clicks and keys go through the
// window system.
class NoRackBoxTest : public ScaledWindowsTest {};

TEST_P(NoRackBoxTest, TheBoxNamingDevicesInNoRackAsksBeforeTheSystemFileIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtScale(0));
    constexpr int kOutside = 52;
    for (int k = 0; k < kOutside; ++k) {
        device::NewBar_Group entry;
        entry.Type = 111;
        entry.DevName = "NV-P24SX";
        entry.UserName = "Delay Tower " + std::to_string(k + 11);
        window_->Devices().AddDeviceByMenu(entry);
        ASSERT_NE(entry.devid, -1);
    }
    AddPlanned(113, "NV-K3-4X", "Front Fill");
    prompter_ = app::Prompter(false);
    const QString path = userDir_.path() + "/outside.dsy";

    // answer: the object name of the box's button to click.
    const auto pressCtrlS = [&](const char* answer) {
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        int boxes = 0;
        int filesAskedFirst = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                filesAskedFirst += boxes == 0;
                if (auto* name = files->findChild<QLineEdit*>("fileNameEdit"))
                    name->setText(path);
                static_cast<QDialog*>(files)->done(QDialog::Accepted);
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return;
            auto* button = box->findChild<QPushButton*>(answer);
            if (!button) { // a box that only tells: closed as it came
                box->done(QMessageBox::Ok);
                return;
            }
            // Once the box has fitted itself to the screen.
            if (!QTest::qWaitFor([&] { return box->screen()->availableGeometry().contains(box->frameGeometry()); },
                                 10000))
                ADD_FAILURE() << SizeText(box->frameGeometry().size()) << " on "
                              << SizeText(box->screen()->availableGeometry().size());
            ++boxes;
            EXPECT_FALSE(QFile::exists(path)) << "the file was written before the box asked";
            const QRect buttonOnScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(box->screen()->availableGeometry().contains(buttonOnScreen));
            EXPECT_EQ(box->detailedText().split('\n').size(), kOutside);
            EXPECT_TRUE(box->text().contains(QString::number(kOutside))) << box->text().toStdString();
            EXPECT_NE(box->findChild<QPushButton*>("back"), nullptr);
            EXPECT_NE(box->findChild<QPushButton*>("store"), nullptr);
            LookWhole(*box, std::string("no-rack ") + GetParam().name);
            QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
            box->grab().save(QString(SONVARD_BINARY_DIR "/test-output/app/no-rack-%1.png").arg(GetParam().name));
            QWindow* frame = box->windowHandle();
            QTest::mouseClick(frame, Qt::LeftButton, {}, frame->mapFromGlobal(button->mapToGlobal(button->rect().center())));
        });
        watch.start(20);
        QTest::keyClick(window_->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000));
        watch.stop();
        EXPECT_EQ(boxes, 1) << "one box names the devices left out";
        EXPECT_EQ(filesAskedFirst, 0) << "the file dialog came before the box";
        // The pointer moves on over the window the box left.
        QTest::mouseMove(window_->windowHandle(), window_->rect().center());
    };

    ASSERT_NO_FATAL_FAILURE(pressCtrlS("back"));
    EXPECT_FALSE(QFile::exists(path)) << "going back writes nothing";
    EXPECT_EQ(window_->Devices().GetDeviceIds().size(), size_t(kOutside + 1));

    ASSERT_NO_FATAL_FAILURE(pressCtrlS("store"));
    std::string stored;
    std::string error;
    ASSERT_TRUE(sysfile::ReadSystemFile(path.toStdString(), {identity_.FileKey, false}, stored, error)) << error;
    EXPECT_EQ(stored.find("Delay Tower"), std::string::npos) << "no device outside the rack is stored";
    EXPECT_NE(stored.find("DeviceName=\"Front Fill\""), std::string::npos) << stored;
    prompter_ = app::Prompter(true);
}

// The box in each language of the program at "high", and at "normal".
const Screen kBoxScreens[] = {{"high-en-1920x1080", shell::Language::English, "high", 2, true},
                              {"high-de-1280x1024", shell::Language::German, "high", 2, false},
                              {"high-ru-1280x1024", shell::Language::Russian, "high", 2, false},
                              {"high-zh-1280x1024", shell::Language::Chinese, "high", 2, false},
                              {"normal-en-1280x1024", shell::Language::English, "normal", 1, false}};

// The screen's name as a test name.
std::string TestName(const testing::TestParamInfo<Screen>& info)
{
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Languages, NoRackBoxTest, testing::ValuesIn(kBoxScreens), TestName);

INSTANTIATE_TEST_SUITE_P(Screens, ScaledWindowsTest, testing::ValuesIn(kScreens), TestName);

} // namespace scaled_windows
