// Every control of the shipped device pages that a user can change, driven as a user drives it
// (a click, a drag, a typed value and Enter, a choice from a list) in the running window against
// a simulated device of its family: the change reaches the device, and the control shows what
// the device holds when the program reads it back. One device per family (both sizes of the
// matrix mixer); the window and the simulator are shared by the families of one run.

#include "PageInput.h"
#include "SimWindowFixture.h"
#include "app/DeviceViews.h"
#include "shell/LiveRefresh.h"
#include "guiobj/CFactory.h"
#include "guiobj/MyEditDoubleSpin.h"
#include "guiobj/TabPages.h"
#include "models/ModelHandler.h"
#include "model/ObjectT.h"
#include "widgets/CDiagram.h"
#include "widgets/CSliderCtrl.h"
#include "widgets/MyDrawControl.h"
#include "widgets/NStateButton.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace page_controls_window {

namespace {

using pageinput::SendMouse;
using pageinput::ShowTabOf;
using Bytes = std::vector<uint8_t>;

// A control writes its change at once or, for a drag, at the latest when the drag ends; the
// device answers within one frame period on loopback.
constexpr int kWriteMs = 1000;
constexpr int kDeviceMs = 5000;

struct FamilyProduct {
    const char* family;
    int type;
    const char* product;
    const char* address;
};

std::ostream& operator<<(std::ostream& out, const FamilyProduct& product) { return out << product.family; }

const FamilyProduct kProducts[] = {
    {"Kelo12", 110, "NV-P12", "127.0.38.1"},    {"Kelo44", 120, "NV-P44", "127.0.38.2"},
    {"Kelo24", 114, "NV-P24L", "127.0.38.3"},   {"Kelo2S", 104, "NV-P24S", "127.0.38.4"},
    {"KELO3JUV", 106, "NV-J12", "127.0.38.5"},  {"KELO3", 107, "NV-K3-4S", "127.0.38.6"},
    {"KELO88", 124, "NV-K8S", "127.0.38.7"},    {"Z6", 102, "NV-Z6S", "127.0.38.8"},
    {"Morra", 115, "WUX2448", "127.0.38.9"},    {"VORQ", 125, "VORQ8.4", "127.0.38.10"},
    {"RWB", 116, "RWB200", "127.0.38.11"},      {"RWBsmall", 119, "NV-RW100", "127.0.38.12"},
};

// Kinds that only show their object: the user changes nothing through them (a coverage map's
// clicks place its cursors).
const std::set<std::string> kDisplayKinds = {"GROUP", "LABEL", "STATIC", "METER", "BARGRAPH", "BEAMV1", "TAB",
                                             // show their objects only: a coefficient table and
                                             // spectrum, meters and plots, containers, a picture
                                             "VALUETABLE", "FIRViewer", "STATICMETER", "DEVICEMETER", "ANALOGMETER",
                                             "TIMEDIAGRAM", "UIPMETER", "SPLIT", "GROUPSCROLLER", "IMAGE"};

// The window and the simulator, made for the first family of a run and ended after the last.
class SharedWindow : public SimWindowTest {
public:
    void Open()
    {
        SetUp();
        OpenWithDevices({});
        window_->resize(1280, 1000);
        window_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void Close() { TearDown(); }
    void TestBody() override {}

    // A simulated device of the product on address, found and loaded; its key.
    int AddDevice(const FamilyProduct& product)
    {
        std::string error;
        EXPECT_NE(simulator_->AddDevice(product.address, 0, product.type, error), nullptr) << error;
        indexes_[product.type] = simulator_->DeviceCount() - 1;
        return AddFound(indexes_[product.type], product.product, 7000 + product.type);
    }

    sim::SimDevice& Simulated(int type) { return simulator_->Device(indexes_.at(type)); }
    app::Sonvard3& Window() { return *window_; }

private:
    std::map<int, int> indexes_;
};

// The values of the device's object as little-endian bytes, as the device keeps them.
Bytes HubBytes(const model::CDispatchBase& hub, int devid, model::Obj key)
{
    const auto list = hub.FindObjectList(devid);
    if (!list)
        return {};
    const auto lock = list->LockValues();
    const auto copy = [](const auto& data) {
        Bytes bytes(data.size() * sizeof(data[0]));
        std::memcpy(bytes.data(), data.data(), bytes.size());
        return bytes;
    };
    if (const auto* ints = list->FindObjectT<int>(key.Key()))
        return copy(ints->data);
    if (const auto* floats = list->FindObjectT<float>(key.Key()))
        return copy(floats->data);
    if (const auto* chars = list->FindObjectT<char>(key.Key()))
        return copy(chars->data);
    return {};
}

bool IsWriteable(const model::CDispatchBase& hub, int devid, model::Obj key)
{
    const auto list = hub.FindObjectList(devid);
    const model::ObjectO* object = list ? list->FindObject(key.Key()) : nullptr;
    return object && object->HasAny(model::ObjectFlag::writeable);
}

// What the control shows, as text.
std::string Shown(guiobj::CBase& control)
{
    QWidget& widget = control.GetWidget();
    std::ostringstream out;
    if (auto* field = qobject_cast<QLineEdit*>(&widget))
        out << field->text().toStdString();
    else if (auto* states = dynamic_cast<NStateButton*>(&widget))
        out << states->GetIndex();
    else if (auto* button = qobject_cast<QAbstractButton*>(&widget))
        out << button->isChecked();
    else if (auto* list = qobject_cast<QComboBox*>(&widget))
        out << list->currentText().toStdString();
    else if (auto* slider = dynamic_cast<CSliderCtrl*>(&widget))
        out << slider->GetValue().value_or(INT32_MIN);
    else if (auto* bitmap = dynamic_cast<MyDrawControl*>(&widget)) {
        std::vector<uint32_t> words;
        bitmap->GetBitmap(words);
        for (uint32_t word : words)
            out << word << ';';
    }
    else if (auto* diagram = dynamic_cast<widgets::CDiagram*>(&widget)) {
        for (int g = 0; g < diagram->GraphCount(); ++g) {
            if (!diagram->GraphAt(g).pickable)
                continue;
            for (const auto& point : diagram->GraphAt(g).values)
                out << point.x << ',' << point.y << ';';
        }
    }
    return out.str();
}

void Drag(QWidget& widget, QPoint from, QPoint to)
{
    SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseMove, to, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// A value inside the field's range other than the one shown, as the user types it.
QString ValueToType(const guiobj::MyEditDouble& field)
{
    const double low = std::isfinite(field.GetMin()) && field.GetMin() > -1e6 ? field.GetMin() : -100.0;
    const double high = std::isfinite(field.GetMax()) && field.GetMax() < 1e6 ? field.GetMax() : 100.0;
    const double shown = field.GetNumber();
    for (double share : {0.3, 0.6, 0.1}) {
        const double value = std::round((low + share * (high - low)) * 10.0) / 10.0;
        if (std::abs(value - shown) > 0.05)
            return QString::number(value, 'f', 1);
    }
    return QString::number(low, 'f', 1);
}

// Drives the control as a user does; false when no user's way to change it is known.
bool Drive(guiobj::CBase& control)
{
    QWidget& widget = control.GetWidget();
    if (auto* field = dynamic_cast<guiobj::MyEditDouble*>(&widget)) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, ValueToType(*field));
        QTest::keyClick(field, Qt::Key_Return);
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    if (auto* list = qobject_cast<QComboBox*>(&widget)) {
        list->setFocus();
        QTest::keyClick(list, list->currentIndex() + 1 < list->count() ? Qt::Key_Down : Qt::Key_Up);
        return true;
    }
    if (auto* slider = dynamic_cast<CSliderCtrl*>(&widget)) {
        const int knob = slider->ValueToPos(slider->GetValue()).value_or(slider->height() / 2);
        const QPoint grip(slider->width() / 2, knob + slider->GetKnobSize().height() / 2);
        const int along = grip.y() > slider->height() / 2 ? -slider->height() / 4 : slider->height() / 4;
        Drag(*slider, grip, grip + QPoint(0, along));
        return true;
    }
    if (auto* bitmap = dynamic_cast<MyDrawControl*>(&widget)) {
        // A pixel drawn (kept in the program) and the picture sent to the device.
        const int pitch = bitmap->GetUnit() == 1 ? 1 : bitmap->GetUnit() + 1;
        const QPoint cell = bitmap->GridOffset() + QPoint(pitch * 3 + pitch / 2, pitch * 2 + pitch / 2);
        QTest::mouseClick(bitmap, Qt::LeftButton, {}, cell);
        QTest::mouseClick(&bitmap->GetButton(MyDrawControl::kSend), Qt::LeftButton);
        return true;
    }
    if (auto* diagram = dynamic_cast<widgets::CDiagram*>(&widget)) {
        // A handle inside the plot dragged towards the plot's middle; one that does not move
        // (a curve's fixed end) is let go and the next one taken.
        const QRect plot = diagram->PlotRect();
        const std::string before = Shown(control);
        for (int g = 0; g < diagram->GraphCount(); ++g) {
            if (!diagram->GraphAt(g).pickable || !diagram->GraphAt(g).show)
                continue;
            const auto handles = diagram->GraphAt(g).values; // a drag moves them
            for (const auto& handle : handles) {
                QPoint at;
                diagram->ValueToPoint(handle, at, false);
                if (!plot.contains(at))
                    continue;
                const QPoint towards((plot.center().x() > at.x() ? 1 : -1) * plot.width() / 6,
                                     (plot.center().y() > at.y() ? 1 : -1) * plot.height() / 6);
                Drag(*diagram, at, at + towards);
                if (Shown(control) != before)
                    return true;
            }
        }
        return false;
    }
    return false;
}

// A control the user changes, and what it did.
struct Change {
    guiobj::CBase* control = nullptr;
    std::string shownBefore;
    std::map<uint32_t, Bytes> before;  // its objects' values before the user's change
    std::map<uint32_t, Bytes> written; // the objects it changed, with their new values
};

std::string Describe(const guiobj::CBase& control)
{
    std::ostringstream out;
    out << control.GetTypeName() << " \"" << control.init.name << "\" (" << control.init.id << ","
        << control.init.sid << ")";
    return out.str();
}

std::string KeyText(uint32_t key)
{
    return "(" + std::to_string(key & 0xFFFF) + "," + std::to_string(key >> 16) + ")";
}

class PageControlsWindowTest : public ::testing::TestWithParam<FamilyProduct> {
protected:
    static void TearDownTestSuite()
    {
        if (shared_)
            shared_->Close();
        delete shared_;
        shared_ = nullptr;
    }

    void SetUp() override
    {
        if (!shared_) {
            shared_ = new SharedWindow;
            shared_->Open();
        }
        ASSERT_FALSE(HasFatalFailure());
        devid_ = shared_->AddDevice(GetParam());
        app::Sonvard3& window = shared_->Window();
        window.Devices().GUI_SelectDevice(devid_, false);
        page_ = window.GetDeviceViews().DevicePage(devid_);
        ASSERT_NE(page_, nullptr);
        handler_ = dynamic_cast<models::ModelHandler*>(window.Devices().FindDeviceHandler(devid_));
        ASSERT_NE(handler_, nullptr);
        // The device has sent all it holds, and the page shows it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return (handler_->GetStatus() & device::StatusConnected) != 0; }, kDeviceMs));
        ASSERT_EQ(handler_->Wait(kDeviceMs), 1);
        const int passes = window.GetLiveRefresh().Passes();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.GetLiveRefresh().Passes() >= passes + 2; }, kDeviceMs));
    }

    model::CDispatchBase& Hub() { return shared_->Window().Hub(); }

    // The device objects of the control that the user may change.
    std::vector<model::Obj> WriteableObjects(const guiobj::CBase& control)
    {
        std::vector<model::Obj> keys;
        for (const auto& subscription : control.GetSubscriptions())
            if (subscription.id < 1000 && IsWriteable(Hub(), devid_, subscription.Address()))
                keys.push_back(subscription.Address());
        return keys;
    }

    // The controls the user changes, in rounds whose controls share no object, in page order.
    std::vector<std::vector<guiobj::CBase*>> Rounds()
    {
        std::vector<guiobj::CBase*> objects;
        page_->CollectObjects(objects);
        std::vector<std::vector<guiobj::CBase*>> rounds;
        std::vector<std::set<uint32_t>> taken;
        for (guiobj::CBase* control : objects) {
            if (control->init.id >= 1000 || kDisplayKinds.count(control->GetTypeName()))
                continue;
            if (control->init.FindParam("Readonly") || control->init.FindParam("readonly"))
                continue;
            const std::vector<model::Obj> keys = WriteableObjects(*control);
            if (keys.empty())
                continue;
            size_t round = 0;
            while (round < rounds.size()
                   && std::any_of(keys.begin(), keys.end(), [&](model::Obj key) { return taken[round].count(key.Key()); }))
                ++round;
            if (round == rounds.size()) {
                rounds.emplace_back();
                taken.emplace_back();
            }
            rounds[round].push_back(control);
            for (model::Obj key : keys)
                taken[round].insert(key.Key());
        }
        return rounds;
    }

    std::map<uint32_t, Bytes> Values(const guiobj::CBase& control)
    {
        std::map<uint32_t, Bytes> values;
        for (model::Obj key : WriteableObjects(control))
            values[key.Key()] = HubBytes(Hub(), devid_, key);
        return values;
    }

    Bytes SimBytes(uint32_t key)
    {
        const auto object = shared_->Simulated(GetParam().type).Store().Read(uint16_t(key & 0xFFFF), uint16_t(key >> 16));
        return object ? object->value : Bytes{};
    }

    // The user's change of the control: it writes the objects it shows and shows the change.
    Change UserChanges(guiobj::CBase& control)
    {
        Change change{&control, {}, {}, {}};
        ShowTabOf(control.GetWidget());
        change.shownBefore = Shown(control);
        change.before = Values(control);
        EXPECT_TRUE(Drive(control)) << Describe(control) << ": no user's way to change it";
        const auto written = [&] {
            for (const auto& [key, value] : Values(control))
                if (value != change.before[key])
                    change.written[key] = value;
            return !change.written.empty();
        };
        EXPECT_TRUE(QTest::qWaitFor(written, kWriteMs)) << Describe(control) << ": the user's change wrote nothing";
        written(); // the values it ended with
        EXPECT_NE(Shown(control), change.shownBefore) << Describe(control) << ": the change does not show";
        return change;
    }

    // The device holds what the page holds for every object the changes wrote; false after
    // reporting the objects it does not hold.
    bool OnDevice(const std::vector<Change>& changes)
    {
        const auto onDevice = [&] {
            for (const Change& change : changes)
                for (const auto& entry : change.written)
                    if (SimBytes(entry.first) != HubBytes(Hub(), devid_, model::Obj::FromKey(entry.first)))
                        return false;
            return true;
        };
        if (QTest::qWaitFor(onDevice, kDeviceMs))
            return true;
        for (const Change& change : changes)
            for (const auto& entry : change.written)
                EXPECT_EQ(SimBytes(entry.first), HubBytes(Hub(), devid_, model::Obj::FromKey(entry.first)))
                    << Describe(*change.control) << ": " << KeyText(entry.first) << " did not reach the device";
        return false;
    }

    // The device holds the values of before again, and the controls show them once the program
    // has read them.
    void ReadBack(const std::vector<const Change*>& changes)
    {
        sim::SimDevice& device = shared_->Simulated(GetParam().type);
        for (const Change* change : changes)
            for (const auto& entry : change->written) {
                auto object = *device.Store().Read(uint16_t(entry.first & 0xFFFF), uint16_t(entry.first >> 16));
                object.value = change->before.at(entry.first);
                device.Store().Put(object);
                handler_->Connection().SendReadI32(object.id, object.sid, true);
            }
        const auto shownAgain = [&] {
            for (const Change* change : changes)
                if (Shown(*change->control) != change->shownBefore)
                    return false;
            return true;
        };
        if (QTest::qWaitFor(shownAgain, kDeviceMs))
            return;
        for (const Change* change : changes)
            EXPECT_EQ(Shown(*change->control), change->shownBefore)
                << Describe(*change->control) << ": does not show what the device holds";
    }

    // The controls of one round changed as the user does; true when one change moved the objects
    // of another control of the round (the handler keeps them in line, as the two beams' element
    // counts within the array).
    bool ChangeRound(const std::vector<guiobj::CBase*>& round, std::vector<Change>& changes)
    {
        std::map<uint32_t, Bytes> start;
        for (guiobj::CBase* control : round)
            for (const auto& [key, value] : Values(*control))
                start[key] = value;
        bool coupled = false;
        for (guiobj::CBase* control : round) {
            changes.push_back(UserChanges(*control));
            for (const auto& [key, value] : changes.back().before)
                coupled |= value != start[key];
            for (size_t i = 0; i + 1 < changes.size(); ++i)
                for (const auto& [key, value] : changes[i].written)
                    coupled |= HubBytes(Hub(), devid_, model::Obj::FromKey(key)) != value;
        }
        return coupled;
    }

    static SharedWindow* shared_;
    int devid_ = 0;
    guiobj::CFactory* page_ = nullptr;
    models::ModelHandler* handler_ = nullptr;
};

SharedWindow* PageControlsWindowTest::shared_ = nullptr;

TEST_P(PageControlsWindowTest, EveryControlAUserChangesReachesTheDeviceAndShowsWhatItHolds)
{
    const auto rounds = Rounds();
    ASSERT_FALSE(rounds.empty());
    std::set<std::string> kinds;
    for (const auto& round : rounds) {
        for (guiobj::CBase* control : round)
            kinds.insert(control->GetTypeName());
        std::vector<Change> changes;
        const bool coupled = ChangeRound(round, changes);
        if (!OnDevice(changes))
            continue;
        // Coupled changes are read back one by one, the last first, each into the state it
        // was made in.
        if (!coupled) {
            std::vector<const Change*> all;
            for (const Change& change : changes)
                all.push_back(&change);
            ReadBack(all);
        }
        for (auto change = changes.rbegin(); coupled && change != changes.rend(); ++change)
            ReadBack({&*change});
    }
    // Every page has value fields and switches the user changes.
    for (const char* kind : {"EDIT", "BUTTONOPTION"})
        EXPECT_EQ(kinds.count(kind), 1u) << kind;
}

INSTANTIATE_TEST_SUITE_P(Families, PageControlsWindowTest, ::testing::ValuesIn(kProducts),
                         [](const ::testing::TestParamInfo<FamilyProduct>& info) { return info.param.family; });

} // namespace

} // namespace page_controls_window
