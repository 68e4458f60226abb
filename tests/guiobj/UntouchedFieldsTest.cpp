// Fields that commit when they lose the keyboard focus: focus leaves them when the user only
// looks (another field, a hidden page, a deactivated window), so a field the user did not
// change writes nothing, whatever its rounded text would read back as; a changed one writes.
#include "KindFixture.h"

#include "guiobj/Delay2Obj.h"
#include "guiobj/DelayKind.h"
#include "guiobj/EditHexObj.h"
#include "guiobj/EditKind.h"
#include "guiobj/EditTextObj.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

#include <climits>
#include <cmath>
#include <functional>

namespace guitest {
namespace untouched_fields {
namespace {

// These two parameters are added by the fixture's constructor for the delay and device text rows,
// while the other rows use the parameters 1, 3 and 4 that are already there.
constexpr uint16_t kDelayId = 40;
constexpr uint16_t kTextId = 41;
constexpr int kTextBytes = 8;

enum class Leave { ToAnotherField, WindowDeactivated, PageHidden };

// Rows() describes one field kind per entry, and the tests put each on a page of its own, publish
// a device value and then move the focus. Snapshot() and Writes complement each other: the first
// notices a changed stored value, the second also notices a write that stores the same value
// again.
class UntouchedFieldsTest : public ::testing::Test, public KindFixture {
protected:
    UntouchedFieldsTest()
    {
        auto& delay = AddParameter<int>(*list, kDelayId, 0, model::DtypePlain, 1, 0);
        delay.max = 96000;
        AddParameter<char>(*list, kTextId, 0, model::DtypePlain, kTextBytes, 0);
        Stored<int>(3).max = 10000; // quali: Q up to 10
        // The address row publishes 0x0A000001, which is 167772161, so the parameter needs the
        // full int range.
        Stored<int>(1).min = INT_MIN;   // addresses and hexadecimal words
        Stored<int>(1).max = INT_MAX;
    }

    // Every value of the parameters the rows bind, as text.
    std::string Snapshot()
    {
        std::string text;
        // The explicit uint16_t{...} gives all the elements of the braced list one type, without
        // which the loop would not compile.
        for (const uint16_t id : {uint16_t{1}, uint16_t{3}, kDelayId})
            text += std::to_string(Stored<int>(id).data[0]) + ",";
        for (const float value : Stored<float>(4).data)
            text += std::to_string(value) + ",";
        for (const char byte : Stored<char>(kTextId).data)
            text += std::to_string(int(byte)) + ",";
        return text;
    }

    // Counts what the hub tells other subscribers of the rows' parameters: the writes.
    struct Writes {
        // Recorders count from their construction on, so a test creates this after publishing the
        // device value, or that value would be counted as a write. Parameter 3 is recorded as int,
        // the type its values are dispatched in.
        explicit Writes(UntouchedFieldsTest& test)
            : plain(test.hub, test.device, 1), quali(test.hub, test.device, 3), delay(test.hub, test.device, kDelayId),
              factor(test.hub, test.device, 4), text(test.hub, test.device, kTextId)
        {
        }
        int Count() const { return plain.calls + quali.calls + delay.calls + factor.calls + text.calls; }
        Recorder<int> plain, quali, delay;
        Recorder<float> factor;
        Recorder<char> text;
    };

    // Focus comes into the field and leaves it again in one of the ways a user who only looks
    // makes it leave.
    static void FocusInAndOut(QLineEdit& field, QLineEdit& next, Leave how)
    {
        // The events are processed before leaving, so that the field has handled the focus coming
        // in by the time it goes out again.
        field.setFocus();
        QApplication::processEvents();
        switch (how) {
        case Leave::ToAnotherField:
            next.setFocus();
            break;
        case Leave::WindowDeactivated: {
            // The event goes straight to the field with the reason Qt uses when a window is
            // deactivated, so the test does not depend on a window manager. sendEvent delivers it
            // at once and does not take ownership, which is why it can live on the stack.
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(&field, &out);
            break;
        }
        case Leave::PageHidden:
            // Hiding the parent takes the focus from its child, and showing it again leaves the
            // page ready for another round.
            field.parentWidget()->hide();
            field.parentWidget()->show();
            break;
        }
        QApplication::processEvents();
    }

    // The functions run later than Rows() itself and capture the fixture by pointer, so a row must
    // not outlive its test. The text in shown is what the field displays for the published value,
    // and typed is an entry that must store something different.
    struct Row {
        const char* name;
        std::function<std::unique_ptr<QLineEdit>(QWidget&)> make;
        std::function<void()> publish; // the device's value
        const char* shown;
        const char* typed;
        std::function<bool()> writtenTyped; // the stored value after the user typed
    };

    template <typename K>
    std::function<std::unique_ptr<QLineEdit>(QWidget&)> Maker(uint16_t id,
                                                             std::vector<std::pair<std::string, std::string>> params)
    {
        // The id and the parameters are captured by copy because the closure is called after Maker
        // has returned.
        return [this, id, params](QWidget& page) -> std::unique_ptr<QLineEdit> {
            return MakeOnPage<K>(page, id, WithParams(params));
        };
    }

    std::vector<Row> Rows()
    {
        // Several shown texts are rounded and would not read back as the stored value: 707 shows
        // as 0.71, which means 710, and a factor of 0.5 shows as -6.02 dB, which is about 0.50003.
        // The device text shows "AB" and hides the 'C' and 'D' behind the zero. Typed entries are
        // converted the other way: -12 dB gives 10^(-12/20) = 0.251189, and "XY" fills the
        // remaining six bytes with zeros.
        return {
            {"delay in metres", Maker<guiobj::CDelayObj<int, int>>(kDelayId, {{"Unit", "m"}}),
             [this] { Publish<int>(kDelayId, {1000}); }, "3.57", "1",
             [this] { return Stored<int>(kDelayId).data[0] == 279; }},
            {"fixed-unit delay", Maker<guiobj::CDelay2Obj>(kDelayId, {{"HideUnit", "m"}}),
             [this] { Publish<int>(kDelayId, {2000}); }, "7.15 m", "1",
             [this] { return Stored<int>(kDelayId).data[0] == 279; }},
            {"gain factor in dB", Maker<guiobj::CEditObj<float, float>>(4, {{"Unit", "dbf"}}),
             [this] { Publish<float>(4, {0.5f}); }, "-6.02 dB", "-12",
             [this] { return std::fabs(Stored<float>(4).data[0] - 0.251189f) < 1e-5f; }},
            {"Q with a unit", Maker<guiobj::CEditObj<spec_dataobj::quali, int>>(3, {{"Unit", "Q"}}),
             [this] { Publish<int>(3, {707}); }, "0.71 Q", "1.5", [this] { return Stored<int>(3).data[0] == 1500; }},
            {"address", Maker<guiobj::CEditObj<int, int>>(1, {{"Unit", "ip"}}),
             [this] { Publish<int>(1, {0x0A000001}); }, "10.0.0.1", "10.0.0.2",
             [this] { return Stored<int>(1).data[0] == 0x0A000002; }},
            {"hex edit", Maker<guiobj::CEditHexObj>(1, {}), [this] { Publish<int>(1, {255}); }, "FF", "1F",
             [this] { return Stored<int>(1).data[0] == 31; }},
            {"device text", Maker<guiobj::CEditTextObj>(kTextId, {}),
             [this] { Publish<char>(kTextId, {'A', 'B', 0, 'C', 'D', 0, 0, 0}); }, "AB", "XY",
             [this] { return Stored<char>(kTextId).data == std::vector<char>{'X', 'Y', 0, 0, 0, 0, 0, 0}; }},
        };
    }
};

TEST_F(UntouchedFieldsTest, LeavingAFieldTheUserDidNotChangeWritesNothing)
{
    for (const Row& row : Rows()) {
        for (const Leave how : {Leave::ToAnotherField, Leave::WindowDeactivated, Leave::PageHidden}) {
            SCOPED_TRACE(std::string(row.name) + " leave " + std::to_string(static_cast<int>(how)));
            // The page is declared before the field so that the field is destroyed first and
            // leaves its parent. In the opposite order the page would delete a child that the
            // smart pointer still owns.
            QWidget page;
            auto field = row.make(page);
            auto* next = page.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly).back();
            row.publish();
            const std::string before = Snapshot();
            const Writes writes(*this);
            EXPECT_EQ(field->text().toStdString(), row.shown);

            FocusInAndOut(*field, *next, how);
            // The second round makes sure that the first visit did not leave the field believing
            // it had been changed.
            FocusInAndOut(*field, *next, how);
            EXPECT_EQ(writes.Count(), 0);
            EXPECT_EQ(Snapshot(), before);
            EXPECT_EQ(field->text().toStdString(), row.shown);
        }
    }
}

// The order matters here: the typed entry is stored first, then a visit without typing must stay
// silent, and finally a half-typed entry is overtaken by the device.
TEST_F(UntouchedFieldsTest, TheUsersEntryIsWrittenOnceAndADeviceValueReplacesIt)
{
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        QWidget page;
        auto field = row.make(page);
        auto* next = page.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly).back();
        row.publish();
        TypeAndLeave(*field, row.typed);
        EXPECT_TRUE(row.writtenTyped()) << field->text().toStdString();

        // Written once: leaving again writes nothing more.
        const Writes writes(*this);
        FocusInAndOut(*field, *next, Leave::ToAnotherField);
        EXPECT_EQ(writes.Count(), 0);

        // A device value that arrives while the user types replaces the entry, and leaving then
        // writes nothing.
        field->setFocus();
        // With everything selected, the typed 9 replaces the whole text, so the entry differs from
        // the device value when that arrives.
        field->selectAll();
        QTest::keyClicks(field.get(), "9");
        row.publish();
        // The publication itself reaches the recorders, so the count is taken after it, and any
        // further call can come only from leaving the field.
        const int heard = writes.Count();
        next->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(writes.Count(), heard);
        EXPECT_EQ(field->text().toStdString(), row.shown);
    }
}

TEST_F(UntouchedFieldsTest, ATextThatReadsAsNoValueWritesNothingAndShowsTheDeviceValue)
{
    struct Row {
        const char* unit;
        const char* typed;
    };
    // The entries fail in different ways: 256 is too large for one part of an address, "10.0.1"
    // has too few parts, "abc" is no number, and an empty text is tried both without a unit and
    // with one. A null unit makes the field without any Unit key.
    const Row rows[] = {{"ip", "10.0.0.256"}, {"ip", "10.0.1"}, {nullptr, "abc"}, {nullptr, ""}, {"dbf", ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.unit ? row.unit : "-") + " '" + row.typed + "'");
        QWidget page;
        auto field = MakeOnPage<guiobj::CEditObj<int, int>>(page, 1, row.unit ? WithParams({{"Unit", row.unit}})
                                                                               : guiobj::CInit{});
        Publish<int>(1, {0x0A000001});
        // The expected text is taken from the field itself, as the same number is displayed
        // differently depending on the unit.
        const QString shown = field->text();
        // Recording starts after the device value was published, so zero calls means that the
        // rejected entry was never sent, not even as a repeat of the old value.
        Recorder<int> ints(hub, device, 1);
        TypeAndLeave(*field, row.typed);
        EXPECT_EQ(ints.calls, 0);
        EXPECT_EQ(Stored<int>(1).data[0], 0x0A000001);
        EXPECT_EQ(field->text(), shown);
    }
}

} // namespace
} // namespace untouched_fields
} // namespace guitest
