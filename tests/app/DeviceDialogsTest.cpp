// The dialogs of the main window on one device: the information dialog's fields, the device
// settings (names checked and filtered, connections of planned devices, a rename that reaches a
// simulated device, serial and connection kept through a system file) and the object-list
// editor over a simulated device's parameters.

#include "DialogScript.h"
#include "SimWindowFixture.h"
#include "app/DeviceInfoDialog.h"
#include "app/DeviceRecordDialogs.h"
#include "app/DeviceSettingsDialog.h"
#include "app/ObjectListEditorDialog.h"
#include "app/ProportionalTable.h"
#include "device/NewBar_Group.h"
#include "device/ui/DeviceCtrl.h"
#include "shell/DeviceSettingsForm.h"
#include "shell/LoginState.h"
#include "shell/UserModes.h"
#include "ModeAnswers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cstring>

namespace {

// Rejects every modal dialog that opens and remembers that one did.
class ModalRejecter {
public:
    // The polling works because a modal dialog runs its own event loop, in which this timer still
    // fires: reject() ends that loop and the blocked caller goes on. The timer repeats, so a
    // second dialog opened after the first is closed too. Create the object before the call that
    // might open a dialog, or that call would hang the test.
    ModalRejecter()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The active modal widget is null while nothing is open, and the cast is null for a
            // modal widget that is not a QDialog; either way this tick does nothing and the next
            // one looks again.
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened_ = true;
                modal->reject();
            }
        });
        timer_.start(10);
    }
    bool Opened() const { return opened_; }

private:
    QTimer timer_;
    bool opened_ = false;
};

// One fixture behind three suites: the aliases further down give each dialog its own suite name
// while sharing these helpers. Tests with planned devices start with openWindow(), those with
// simulated ones with OpenWithDevices(); the helpers below need window_ to be set by one of the
// two.
class DeviceDialogsTest : public SimWindowTest {
protected:
    void TearDown() override
    {
        SimWindowTest::TearDown();
        // The object-list test hands out a pointer to the fixture's own login state. The fixture
        // goes after each test, so the pointer is taken back here, once the base class has
        // finished its teardown; otherwise the next test would start with a pointer to a state
        // that is gone.
        shell::SetLoginObject(nullptr);
    }

    void openWindow()
    {
        if (!window_)
            window_ = open();
    }

    // A planned device of the product, placed in the rack.
    device::CDeviceHandler& AddPlanned(const char* product, int type, const char* name)
    {
        // The key returned here finds the handler. The reference handed to the caller holds while
        // the device stays in the system; after ClearSystem() a test has to look its device up
        // again.
        const int devid = PlanDevice(*window_, type, product, name);
        device::CDeviceHandler* handler = window_->Devices().FindDeviceHandler(devid);
        EXPECT_NE(handler, nullptr);
        return *handler;
    }

    // Runs the device settings dialog of the device with the fields set by fill, ended with OK.
    void Edit(int devid, const std::function<void(app::DeviceSettingsDialog&)>& fill)
    {
        // The first function works on the dialog while the second, which opened it, is still
        // waiting for it to close. Edit() therefore returns after the dialog has ended, and
        // callers can check the handler straight away.
        WhileModal<app::DeviceSettingsDialog>(
            [&](app::DeviceSettingsDialog& dialog) {
                fill(dialog);
                // Clicking the button takes the same path as a user's OK, so what fill put into
                // the fields is applied to the device.
                dialog.findChild<QPushButton*>("ok")->click();
            },
            [&] { window_->EditDevice(devid); });
    }

    // A found device once it has loaded and counts as connected.
    int AddConnected(int index, const std::string& product, int serial = -1)
    {
        const int devid = AddFound(index, product, serial);
        device::CDeviceHandler* handler = window_->Devices().FindDeviceHandler(devid);
        // The status is a set of bits, so the connected bit is masked out instead of comparing the
        // whole value. The wait keeps the event loop running, for 10 seconds at most.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (handler->GetStatus() & device::StatusConnected) != 0; }, 10000));
        return devid;
    }

    // Reads the name as the device's object holds it, apart from the user name in the handler's
    // record, so that a test can check that the two agree.
    static std::string NameObject(device::CDeviceHandler& handler)
    {
        std::vector<char> bytes;
        handler.GetObjValueChars(handler.GetDeviceKey(), device::DeviceObject::kNameId,
                                 device::DeviceObject::kDeviceNameSid, bytes);
        // The object is a character array that may be filled up with zeros. strnlen stops at the
        // first zero or at the end of the array, so a name that fills it completely is read whole
        // and nothing behind it is touched.
        return std::string(bytes.data(), strnlen(bytes.data(), bytes.size()));
    }
};

// Finds a field by object name and widget class together. With W = QWidget the class no longer
// matters, which lets one loop check fields of different kinds.
template <typename W>
W& Field(QWidget& dialog, const char* name)
{
    W* field = dialog.findChild<W*>(name);
    EXPECT_NE(field, nullptr) << name;
    return *field;
}

using DeviceInfoDialogTest = DeviceDialogsTest;

TEST_F(DeviceInfoDialogTest, ShowsTheRecordOfTheDeviceAndItsChain)
{
    openWindow();
    device::CDeviceHandler& planned = AddPlanned("NV-P12", 110, "Stage");
    device::CDeviceHandler& partner = AddPlanned("NV-P12", 110, "Fill");
    // This is a local copy: the address set on it reaches the device only through
    // SetConnectionAndSerial() below, which also sets the serial number.
    device::DeviceInfo info = planned.GetDeviceInfo();
    info.Con.Ethernet({192, 168, 10, 17});
    planned.SetConnectionAndSerial(info.Con, 4711);
    // The chain gets one key that exists and one, 99999, that belongs to no device, so that the
    // dialog has an entry to leave out.
    planned.SetDaisyChain({partner.GetDeviceKey(), 99999});
    const int devid = planned.GetDeviceKey();
    WhileModal<app::DeviceInfoDialog>(
        [&](app::DeviceInfoDialog& dialog) {
            const struct {
                const char* field;
                QString text;
            } rows[] = {
                {"devtypename", "NV-P12"},
                {"username", "Stage"},
                {"serial", "4711"},
                {"type", "110"},
                {"devid", QString::number(devid)},
                {"conname", "ETHER:192.168.10.17"},
                {"address", QString::number(int32_t(0xC0A80A11u))},
                {"date", "0.0.0"},
                {"hwversion", "0.0"},
                {"swversion", "0.0"},
                {"spklib", ""},
                {"errors", ""},
            };
            for (const auto& row : rows)
                EXPECT_EQ(dialog.FieldText(row.field), row.text) << row.field;
            EXPECT_TRUE(dialog.FieldText("address").startsWith('-')) << "an address of 128 and more is negative";
            EXPECT_FALSE(Field<QCheckBox>(dialog, "ISREAL").isChecked());
            EXPECT_FALSE(Field<QCheckBox>(dialog, "ISREAL").isEnabled());
            EXPECT_TRUE(Field<QCheckBox>(dialog, "ISINSYSTEM").isChecked()) << "a planned device stands in the rack";
            auto& chain = Field<QComboBox>(dialog, "hierarchi");
            ASSERT_EQ(chain.count(), 1) << "a chained device that is gone is left out";
            // The entry joins the partner's user name and its connection. The partner was never
            // given a connection, hence "Con not set".
            EXPECT_EQ(chain.itemText(0), "Fill: Con not set");
            EXPECT_EQ(chain.itemData(0).toInt(), 0);
            dialog.findChild<QPushButton*>("ok")->click();
        },
        [&] { window_->ShowInfoDlg(devid); });
    EXPECT_EQ(planned.GetUserName(), "Stage") << "closing changes nothing";

    // An unknown device shows nothing.
    ModalRejecter guard;
    // Both calls would block here if they opened a dialog; the guard would then reject it and the
    // check below would fail instead of the test hanging.
    window_->ShowInfoDlg(devid + 1000);
    window_->EditDevice(devid + 1000);
    // Keeps the event loop running for several ticks of the guard's 10 ms timer, so a dialog
    // opened with a delay is noticed as well.
    QTest::qWait(50);
    EXPECT_FALSE(guard.Opened());
}

using DeviceSettingsDialogTest = DeviceDialogsTest;

TEST_F(DeviceSettingsDialogTest, NamesAreCheckedFilteredAndReachTheNameObjects)
{
    openWindow();
    AddPlanned("NV-P12", 110, "Taken");
    device::CDeviceHandler& handler = AddPlanned("NV-P12", 110, "Stage");
    using R = shell::DeviceSettingsResult;
    // The device being renamed is skipped, so keeping its own name is no clash. Once another
    // device with exactly this name is found, free stays false for the rest of the loop.
    const auto isNameOk = [this](const std::string& name, int devid) {
        bool free = true;
        window_->Devices().ForEachHandler([&](device::CDeviceHandler& other) {
            free = free && (other.GetDeviceKey() == devid || other.GetUserName() != name);
        });
        return free;
    };
    // The rows build on each other: a refused name leaves the one stored before, which is "Stage"
    // for the first four. "Front_Left-Array_020" has 20 characters and is cut to its first 16,
    // "Front_Left-Array"; "Stage Left  " loses its trailing blanks. Underscore, hyphen and inner
    // blank are accepted, dot and slash are not.
    const struct {
        const char* typed;
        R result;
        const char* userName; // afterwards, also the name object's text
    } rows[] = {
        {"Amp.1", R::BadName, "Stage"},
        {"Amp/1", R::BadName, "Stage"},
        {"", R::BadName, "Stage"},
        {"Taken", R::NameUsed, "Stage"},
        {"Front_Left-Array_020", R::Stored, "Front_Left-Array"},
        {"Stage Left  ", R::Stored, "Stage Left"},
        {"Stage", R::Stored, "Stage"},
    };
    for (const auto& row : rows) {
        // Each form starts from the device's present settings, so the name is the one field that
        // differs. It is filled without the dialog, whose line edit would not let more than 16
        // characters in; the cut tested here is therefore that of ApplyDeviceSettings().
        shell::DeviceSettingsForm form = shell::DeviceSettingsFormOf(handler.GetDeviceInfo());
        form.name = row.typed;
        EXPECT_EQ(shell::ApplyDeviceSettings(handler, form, isNameOk), row.result) << row.typed;
        EXPECT_EQ(handler.GetUserName(), row.userName) << row.typed;
        EXPECT_EQ(NameObject(handler), row.userName) << row.typed;
    }
}

TEST_F(DeviceSettingsDialogTest, APlannedDevicesSerialAndConnectionAreKeptThroughASystemFile)
{
    openWindow();
    device::CDeviceHandler& handler = AddPlanned("NV-P12", 110, "Stage");
    const int devid = handler.GetDeviceKey();
    // Looks the device up by key on each call, so the checks see the record as it is after the
    // latest dialog.
    const auto connection = [this, devid] {
        return window_->Devices().FindDeviceHandler(devid)->GetDeviceInfo().Con;
    };
    // Choosing a type presets its address and shows or hides the port.
    const struct {
        const char* type;
        const char* preset;
        bool portShown;
    } choices[] = {{"COM", "1", true}, {"ETHERNET", "192.168.10.10", false}, {"----", "", false}};
    Edit(devid, [&](app::DeviceSettingsDialog& dialog) {
        EXPECT_EQ(Field<QLineEdit>(dialog, "address").text(), "----");
        EXPECT_FALSE(Field<QComboBox>(dialog, "PORT").isVisible());
        EXPECT_EQ(Field<QLineEdit>(dialog, "devname").maxLength(), 16);
        EXPECT_TRUE(Field<QLineEdit>(dialog, "devtypename").isReadOnly());
        auto& type = Field<QComboBox>(dialog, "ConType");
        for (const auto& choice : choices) {
            // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
            // user, so the signal is emitted by hand. The last choice is "----", and the dialog is
            // closed with OK in that state: this is why the connection is still unset afterwards
            // although two other types were chosen in between.
            const int index = type.findText(choice.type);
            type.setCurrentIndex(index);
            emit type.activated(index);
            EXPECT_EQ(Field<QLineEdit>(dialog, "address").text(), choice.preset) << choice.type;
            EXPECT_EQ(Field<QComboBox>(dialog, "PORT").isVisible(), choice.portShown) << choice.type;
        }
        // The serial number is stored on its own account, even though the connection is left as it
        // was.
        Field<QSpinBox>(dialog, "serial").setValue(4711);
    });
    EXPECT_EQ(connection().Kind, device::ConNotSet) << "OK with \"----\" keeps the connection";
    EXPECT_EQ(handler.GetDeviceInfo().Serial, 4711);

    // Runs one whole dialog for each connection. The type has to be chosen first, because choosing
    // it writes a preset into the address field and would replace an address entered earlier.
    // Ports count from 1 and the entries of the list from 0, so port 3 selects entry 2.
    const auto setConnection = [&](const char* type, const char* address, int port) {
        Edit(devid, [&](app::DeviceSettingsDialog& dialog) {
            auto& types = Field<QComboBox>(dialog, "ConType");
            const int index = types.findText(type);
            types.setCurrentIndex(index);
            emit types.activated(index);
            Field<QLineEdit>(dialog, "address").setText(address);
            Field<QComboBox>(dialog, "PORT").setCurrentIndex(port - 1);
        });
    };
    // Only the leading digits of the address count: "12abc" gives 12, which with port 3 becomes
    // "COM:3_12".
    setConnection("COM", "12abc", 3);
    EXPECT_EQ(connection().Text, "COM:3_12");
    setConnection("ETHERNET", "10.1.2.3", 1);
    EXPECT_EQ(connection().Text, "ETHER:10.1.2.3");
    // Three numbers instead of four do not make an address, so the result of the call before has
    // to survive.
    setConnection("ETHERNET", "10.1.2", 1);
    EXPECT_EQ(connection().Text, "ETHER:10.1.2.3") << "an unreadable address keeps the connection";
    // The dialog shows what it set.
    Edit(devid, [](app::DeviceSettingsDialog& dialog) {
        EXPECT_EQ(Field<QComboBox>(dialog, "ConType").currentText(), "ETHERNET");
        EXPECT_EQ(Field<QLineEdit>(dialog, "address").text(), "10.1.2.3");
        EXPECT_EQ(Field<QSpinBox>(dialog, "serial").value(), 4711);
    });

    // The text is taken before the system is emptied, and the count of 0 proves that what is
    // checked below comes from the text. From ClearSystem() on, handler must not be used any more.
    const std::string text = window_->SaveSystemFile();
    window_->ClearSystem();
    ASSERT_EQ(window_->Devices().GetCount(), 0);
    ASSERT_TRUE(window_->LoadSystemText(text).IsComplete());
    device::DeviceInfo loaded;
    // The system held a single device, so the loop leaves its record in loaded. Had nothing been
    // loaded, the default record would remain and the name check would fail.
    window_->Devices().ForEachHandler([&loaded](device::CDeviceHandler& h) { loaded = h.GetDeviceInfo(); });
    EXPECT_EQ(loaded.UserName, "Stage");
    EXPECT_EQ(loaded.Serial, 4711);
    EXPECT_EQ(loaded.Con.Text, "ETHER:10.1.2.3");
}

TEST_F(DeviceSettingsDialogTest, AConnectedDeviceIsRenamedOnTheDeviceAndNothingElseCanChange)
{
    OpenWithDevices({{"127.0.41.1", 110}});
    const int devid = AddConnected(0, "NV-P12", 321);
    device::CDeviceHandler& handler = *window_->Devices().FindDeviceHandler(devid);
    // Kept for comparison: the rename must leave the connection text as it was.
    const device::ConnString before = handler.GetDeviceInfo().Con;
    Edit(devid, [](app::DeviceSettingsDialog& dialog) {
        for (const char* fixed : {"serial", "address", "PORT", "ConType", "devtypename"})
            EXPECT_FALSE(Field<QWidget>(dialog, fixed).isEnabled()) << fixed;
        EXPECT_TRUE(Field<QLineEdit>(dialog, "devname").isEnabled());
        Field<QLineEdit>(dialog, "devname").setText("FOH_Left");
    });
    // The handler has the new name as soon as the dialog is closed, whereas the simulated device
    // gets it over the connection; that is why the check of its name object further down waits.
    EXPECT_EQ(handler.GetUserName(), "FOH_Left");
    EXPECT_EQ(handler.GetDeviceInfo().Serial, 321);
    EXPECT_EQ(handler.GetDeviceInfo().Con.Text, before.Text);
    // The simulated device holds the name in its name object.
    sim::SimDevice& simulated = simulator_->Device(0);
    const auto held = [&simulated] {
        const auto object = simulated.Store().Read(9, 8);
        if (!object)
            return std::string();
        // The stored bytes may go on after the name, so the text is cut at the first zero. Without
        // a zero, find() returns npos and substr() keeps the whole text.
        const std::string bytes(object->value.begin(), object->value.end());
        return bytes.substr(0, bytes.find('\0'));
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return held() == "FOH_Left"; }, 5000)) << held();

    // The tile's "Edit" opens the same dialog.
    auto* tile = dynamic_cast<deviceui::DeviceCtrl*>(handler.GetControl());
    ASSERT_NE(tile, nullptr);
    // The script waits for a DeviceSettingsDialog, so reaching it shows that the tile opens this
    // dialog; rejecting it leaves the settings alone.
    WhileModal<app::DeviceSettingsDialog>([](app::DeviceSettingsDialog& dialog) { dialog.reject(); },
                                          [tile] { tile->EditCB(); });
}

using ObjectListEditorTest = DeviceDialogsTest;

// The row of the object in the editor's table; -1 when it has none.
int RowOf(app::ObjectListEditorDialog& editor, const char* object)
{
    // Compares the text of the object column, such as "Obj(26,10)", and returns the first match.
    // Callers look the row up again after the table has been refilled instead of relying on an old
    // number.
    for (int row = 0; row < editor.RowCount(); ++row)
        if (editor.CellText(row, shell::kObjectColumn) == object)
            return row;
    return -1;
}

// Types text into the value cell of the row and presses Enter, as a user does.
void TypeValue(app::ObjectListEditorDialog& editor, int row, const QString& text)
{
    QTableWidget& table = editor.Table();
    table.setCurrentCell(row, shell::kValueColumn);
    table.editItem(table.item(row, shell::kValueColumn));
    // The open editor; one of an earlier edit may still wait for its deletion.
    QLineEdit* field = nullptr;
    for (QLineEdit* editor : table.viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            field = editor;
    // A failed ASSERT leaves this function but not the test that called it, which goes on with its
    // next line.
    ASSERT_NE(field, nullptr);
    // With the old text selected, the first key replaces it; otherwise the new text would be added
    // to the value already there.
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    // The view takes the text over once the editor has closed.
    QPointer<QLineEdit> open(field);
    // The view deletes its editor later, from the event loop, so the field may be hidden or
    // already gone by the time of a check. The QPointer turns null in the second case, and both
    // count as closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 2000));
    QCoreApplication::processEvents();
}

TEST_F(ObjectListEditorTest, TypedValuesReachTheSimulatedDeviceAndReadBack)
{
    // The editor stays shut for an ordinary user, as the last test shows, so debug mode is entered
    // first, with prepared answers in place of a user's. The login state must be set before
    // FillObjectList() is called.
    ModeAnswers debug(shell::LevelUser, true);
    login_.State().ModeDialog(debug, identity_);
    ASSERT_TRUE(login_.State().IsDebug());
    shell::SetLoginObject(&login_.State());
    OpenWithDevices({{"127.0.41.2", 110}});
    const int devid = AddConnected(0, "NV-P12");
    device::CDeviceHandler& handler = *window_->Devices().FindDeviceHandler(devid);
    sim::SimDevice& simulated = simulator_->Device(0);
    // Reads the value straight from the simulated device, past the program's own copy. The store
    // holds plain bytes, so four of them are copied into the number; a missing or shorter object
    // reads as 0.
    const auto simInt = [&simulated](uint16_t id, uint16_t sid) {
        const auto object = simulated.Store().Read(id, sid);
        int32_t value = 0;
        if (object && object->value.size() >= 4)
            std::memcpy(&value, object->value.data(), 4);
        return value;
    };
    const auto simFloat = [&simulated](uint16_t id, uint16_t sid) {
        const auto object = simulated.Store().Read(id, sid);
        float value = 0;
        if (object && object->value.size() >= 4)
            std::memcpy(&value, object->value.data(), 4);
        return value;
    };

    WhileModal<app::ObjectListEditorDialog>(
        [&](app::ObjectListEditorDialog& editor) {
            // Every object of the device, with its current value.
            const auto list = window_->Hub().FindObjectList(devid);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(editor.RowCount(), list->GetCount());
            EXPECT_EQ(editor.Table().columnCount(), 13);
            EXPECT_EQ(editor.Table().horizontalHeaderItem(12)->text(), "LibUpdate Preset0");
            auto& selector = Field<QComboBox>(editor, "device");
            EXPECT_EQ(selector.currentData().toInt(), devid);
            EXPECT_TRUE(selector.currentText().contains("; Con=127.0.41.2"));
            const int gain = RowOf(editor, "Obj(26,10)");
            const int ratio = RowOf(editor, "Obj(28,16)");
            ASSERT_GE(gain, 0);
            ASSERT_GE(ratio, 0);
            // The cell lists the values of the object with a comma after each, so a single value
            // of -35 reads "-35,".
            EXPECT_EQ(editor.CellText(gain, 6), std::to_string(simInt(26, 10)) + ",");
            for (int column = 0; column < 13; ++column)
                EXPECT_EQ(bool(editor.Table().item(gain, column)->flags() & Qt::ItemIsEditable), column == 6) << column;

            TypeValue(editor, gain, "-35");
            TypeValue(editor, ratio, "0.25");
            // Typing returns before the values have reached the device, so both are waited for.
            // 0.25 has an exact binary form, which allows comparing the float with ==.
            EXPECT_TRUE(QTest::qWaitFor([&] { return simInt(26, 10) == -35 && simFloat(28, 16) == 0.25f; }, 5000))
                << simInt(26, 10) << " " << simFloat(28, 16);

            // A text that is no number, or a number outside the object's range, is refused:
            // nothing goes out, the cell shows the value again. "Speaker 1" takes 0 to 24, and
            // this device has no speaker slots; the gain takes -80.0 to 12.0 dB, the ratio 0 to 1.
            const int speaker = RowOf(editor, "Obj(5,14)");
            ASSERT_GE(speaker, 0);
            const std::string speakerText = editor.CellText(speaker, 6);
            // The gain is a whole number in tenths of a dB: -35 means -3.5 dB. Typing "-3.5" is
            // thus no valid number for it, and -801 would be -80.1 dB, just below the range.
            for (const auto& [row, text] : {std::pair{gain, "-3.5"}, {gain, "-801"}, {speaker, "999999"}, {ratio, "2.5"}})
                TypeValue(editor, row, text);
            EXPECT_EQ(editor.CellText(gain, 6), "-35,");
            EXPECT_EQ(editor.CellText(speaker, 6), speakerText);
            EXPECT_EQ(editor.CellText(ratio, 6), "0.25,");
            // A later value that goes out arrives after anything typed before it.
            TypeValue(editor, ratio, "0.5");
            EXPECT_TRUE(QTest::qWaitFor([&] { return simFloat(28, 16) == 0.5f; }, 5000));
            // These checks need no wait: the ratio of 0.5 has arrived, so a refused value sent
            // before it would be in the store by now.
            EXPECT_EQ(simInt(26, 10), -35);
            EXPECT_EQ(simInt(5, 14), 0);
            EXPECT_FALSE(handler.HasSpeakerChanges());

            // Read back from the device: the re-filled table shows what the device holds.
            simulated.Store().Put(sim::SimObject::Ints(26, 10, {-60}));
            // The value was changed in the simulated device behind the program's back, so the
            // program is told to load the objects again.
            handler.ChangeDeviceState(device::CDS_RELOAD, 0);
            // The reload runs while the event loop does, so each check refills the open editor and
            // looks at the cell anew until -60 shows up.
            EXPECT_TRUE(QTest::qWaitFor([&] {
                window_->GetDeviceDialogs().FillObjectList(devid);
                return editor.CellText(RowOf(editor, "Obj(26,10)"), 6) == "-60,";
            }, 5000));
            EXPECT_EQ(editor.CellText(RowOf(editor, "Obj(28,16)"), 6), "0.5,");
            editor.reject();
        },
        [&] { window_->FillObjectList(devid); });
}

// No login state is set here, and the teardown of an earlier test has cleared any that was. The
// guard keeps the test from hanging should the editor open after all.
TEST_F(ObjectListEditorTest, TheEditorOpensOnlyInManufacturerOrDebugMode)
{
    openWindow();
    device::CDeviceHandler& planned = AddPlanned("NV-P12", 110, "Stage");
    ModalRejecter guard;
    window_->FillObjectList(planned.GetDeviceKey());
    QTest::qWait(50);
    EXPECT_FALSE(guard.Opened());
}

} // namespace
