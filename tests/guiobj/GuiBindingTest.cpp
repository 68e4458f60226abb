// Template pages copied and bound to a device: values from the hub, from worker threads and
// from the user, the value attributes, error marks and the write of a new value.
#include "GuiPageFixture.h"

#include "guiobj/CFactory.h"
#include "guiobj/ErrorDialog.h"
#include "guiobj/ErrorMark.h"
#include "guiobj/GuiReaderCodes.h"
#include "guiobj/ImageCache.h"
#include "guiobj/MyInfoLabel.h"
#include "support/CutTexts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QScreen>
#include <QTimer>

#include <atomic>
#include <climits>
#include <cmath>
#include <map>
#include <thread>

namespace guitest {
namespace {

using guiobj::CBase;
using guiobj::CFactory;
using IntObj = TestValueObj<int, int>;
using GainObj = TestValueObj<spec_dataobj::gain, int>;
using FloatObj = TestValueObj<float, float>;

// Runs the calling thread's event loop in slices of at most 20 ms until the condition holds, so
// values waiting for that thread can arrive meanwhile. The condition is tested before any event is
// handled, so one that already holds returns at once with nothing delivered. After 5 seconds it
// gives up and returns false, which callers assert on.
bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Holds one parsed template page and one device in the hub. Each test copies the template into
// pages of its own and reaches the objects by index, in the order of the XML: 0 the group, 1
// Level, 2 Gain, 3 Meter, 4 Odd. A change in that order breaks the indices in the tests.
class BoundPageTest : public GuiPageTest {
protected:
    BoundPageTest()
    {
        // Meter and Odd read the same parameter 4 and differ only in elem: 2 is a valid element, x
        // is not a number. Level is pinned to the right edge, 5 from it and 40 wide, which the
        // placement test relies on.
        const std::string body = R"(
            <control name="g" id="1" type="GROUP"><hfill a="0" b="0"/><vfill a="0" b="0"/>
              <control name="Level" id="1" type="LABEL"><right a="5" size="40"/><top a="0" size="10"/></control>
              <control name="Gain" id="2" type="EDIT"><param><SetMax>6</SetMax><Readonly>false</Readonly>
                <AddVal>0/Off/1,5/On/</AddVal></param></control>
            </control>
            <control name="Meter" id="4" type="METER"><param><elem>2</elem></param></control>
            <control name="Odd" id="4" type="METER"><param><elem>x</elem></param></control>)";
        EXPECT_EQ(pages.ParseXML(FileXml(PageXml(body)), 1, 0, ""), 0);
        auto list = std::make_unique<model::ObjectList>(*hub.GetTypeLists().FindList(kTestType));
        // Ownership of the list goes to the hub, so the fixture fetches it again by the number the
        // hub returned.
        device = hub.AddObjectList(std::move(list));
        deviceList = hub.FindObjectList(device);
        SetStored<int>(1, 42);
        SetStored<int>(2, 123);
        // Three elements, so that elem 2 picks the last, 3.5.
        deviceList->FindObjectT<float>(model::Obj(4, 0).Key())->data = {1.0f, 2.0f, 3.5f};
    }

    // Writes the first element straight into the device's store without publishing, so it sets a
    // starting value and is no way to tell pages of a change. T must be the type the parameter is
    // stored with, and the parameter must exist, as the result is dereferenced directly.
    template <typename T>
    void SetStored(uint16_t id, T value)
    {
        deviceList->FindObjectT<T>(model::Obj(id, 0).Key())->data[0] = value;
    }

    // Each call gives an independent page bound to the same device, so two calls give two views of
    // the same parameters. The objects must be copied before SetDevice, which binds what the page
    // holds by then.
    std::unique_ptr<CFactory> BoundPage()
    {
        auto page = std::make_unique<CFactory>();
        page->CopyObjects(pages.GetPage(0));
        page->SetDevice(device);
        page->resize(300, 200);
        page->show();
        return page;
    }

    int device = 0;
    std::shared_ptr<model::ObjectList> deviceList;
};

TEST_F(BoundPageTest, CopiesTemplatesAndBindsThemToTheDevice)
{
    CFactory& templatePage = pages.GetPage(0);
    auto page = std::make_unique<CFactory>();
    page->CopyObjects(templatePage);
    ASSERT_EQ(page->GetObjectCount(), 5);
    EXPECT_EQ(page->GetDispatcher(), &hub);
    auto& level = dynamic_cast<IntObj&>(page->GetObject(1));
    EXPECT_EQ(level.GetWidget().parentWidget(), &page->GetObject(0).GetWidget());
    ASSERT_EQ(level.GetSubscriptions().size(), 1u);
    EXPECT_EQ(level.GetSubscriptions()[0], (model::Subscription{1, 0, 0}));
    // The subscriptions belong to the copy; the template object has none, even after it was
    // copied.
    EXPECT_TRUE(templatePage.GetObject(1).GetSubscriptions().empty());
    EXPECT_EQ(level.caption, "Level");
    auto& gain = dynamic_cast<GainObj&>(page->GetObject(2));
    EXPECT_EQ(gain.GetMax(), 60); // the file's limit, in raw units
    EXPECT_TRUE(gain.readOnlySet);
    // The comma is the decimal sign and gain is kept in tenths: 1,5 becomes raw 15, just as SetMax
    // 6 became 60 above.
    EXPECT_EQ(gain.values, (std::vector<std::pair<int, std::string>>{{0, "Off"}, {15, "On"}}));

    ASSERT_EQ(page->SetDevice(device), 0);
    // Binding puts the device number into the existing subscription and shows the stored values at
    // once: raw 123 appears as 12.3, and element 2 of the meter as 3.5.
    EXPECT_EQ(level.GetSubscriptions()[0].device, device);
    EXPECT_EQ(level.text().toStdString(), "42");
    EXPECT_EQ(gain.text().toStdString(), "12.3");
    EXPECT_EQ(dynamic_cast<FloatObj&>(page->GetObject(3)).text().toStdString(), "3.5");

    auto& odd = dynamic_cast<FloatObj&>(page->GetObject(4));
    // An elem that is not a number is kept as INT_MIN. Such an object takes no value: binding did
    // not update it, and a direct dispatch returns -1.
    EXPECT_EQ(odd.elem, INT_MIN);
    EXPECT_EQ(odd.updates, 0);
    EXPECT_EQ(odd.OnGuiDispatch(device, *deviceList->FindObject(model::Obj(4, 0).Key()), 0), -1);

    page->Clear();
    EXPECT_EQ(page->GetObjectCount(), 0);
    EXPECT_EQ(FindObjectBelow<CBase>(*page), nullptr);
    EXPECT_EQ(guiobj::SetDeviceTree(device, nullptr), -1);
}

TEST_F(BoundPageTest, PlacesChildrenByTheirPositionsOnResize)
{
    auto page = BoundPage();
    QWidget& group = page->GetObject(0).GetWidget();
    QWidget& level = page->GetObject(1).GetWidget();
    EXPECT_EQ(group.geometry(), QRect(0, 0, 300, 200));
    // The left edge is the page width less the distance and the size: 300 - 5 - 40 = 255, and
    // after the resize 400 - 5 - 40 = 355.
    EXPECT_EQ(level.geometry(), QRect(255, 0, 40, 10));
    page->resize(400, 100);
    EXPECT_EQ(level.geometry(), QRect(355, 0, 40, 10));
}

TEST_F(BoundPageTest, WorkerValuesArriveOnTheGuiThreadNewestOnly)
{
    auto page = BoundPage();
    auto& level = dynamic_cast<IntObj&>(page->GetObject(1));
    // Binding has already updated the object, so the test counts from here.
    const int before = level.updates;
    std::thread worker([this] {
        for (int i = 0; i < 1000; ++i)
            hub.PublishValue<int>(device, model::Obj(1, 0), {i}, 0, nullptr);
    });
    worker.join();
    // The worker has finished, but no event has been handled on this thread since, so the old
    // value must still show. Handling events before this line would spoil the check.
    EXPECT_EQ(level.text().toStdString(), "42");
    ASSERT_TRUE(WaitFor([&] { return level.text() == "999"; }));
    // One more round gives any further waiting delivery its chance to run; otherwise a surplus
    // update could go uncounted in the next line.
    QCoreApplication::processEvents();
    EXPECT_EQ(level.updates, before + 1);

    hub.PublishValue<int>(device, model::Obj(1, 0), {7}, model::DispatchFlag::ErrorMark, nullptr);
    EXPECT_EQ(level.text().toStdString(), "7"); // on the GUI thread: at once
    EXPECT_TRUE(level.IsErrorMarkShown());
}

TEST_F(BoundPageTest, DestroyedPagesReceiveNothingThatWasWaiting)
{
    auto doomed = BoundPage();
    auto survivor = BoundPage();
    auto& level = dynamic_cast<IntObj&>(survivor->GetObject(1));
    // The thread is joined before the page goes, so the value is already waiting for both pages
    // when the first is destroyed. That the survivor then shows 5 proves that the delivery ran
    // after the destruction.
    std::thread([this] { hub.PublishValue<int>(device, model::Obj(1, 0), {5}, 0, nullptr); }).join();
    doomed.reset();
    ASSERT_TRUE(WaitFor([&] { return level.text() == "5"; }));
}

TEST_F(BoundPageTest, AUsersChangeIsWrittenAndToldToTheOthers)
{
    auto mine = BoundPage();
    auto other = BoundPage();
    auto& gain = dynamic_cast<GainObj&>(mine->GetObject(2));
    auto& otherGain = dynamic_cast<GainObj&>(other->GetObject(2));
    // The writer shows its new value itself and gets no update back from the hub, so this count
    // must stay the same while the other page is told.
    const int ownUpdates = gain.updates;
    gain.SetValue(-55);
    EXPECT_EQ(deviceList->FindObjectT<int>(model::Obj(2, 0).Key())->data[0], -55);
    EXPECT_EQ(otherGain.text().toStdString(), "-5.5");
    EXPECT_EQ(gain.text().toStdString(), "-5.5");
    EXPECT_EQ(gain.updates, ownUpdates);

    gain.step = 1.0f;
    gain.SetMin(-50);
    // A step of 1.0 is 10 raw units: -55 + 10 = -45. Going down again would give -55, which the
    // minimum of -50 stops.
    EXPECT_EQ(gain.Increment(), -45);
    EXPECT_EQ(gain.Decrement(), -50); // clamped to the minimum
    EXPECT_EQ(otherGain.GetValue(), -50);
}

TEST_F(BoundPageTest, ErrorMarksFollowTheErrorFlag)
{
    // With no image to load, the mark falls back to the text ERR, which is checked below.
    guiobj::SetImageFolder("/nonexistent-image-folder");
    auto page = BoundPage();
    auto& level = dynamic_cast<IntObj&>(page->GetObject(1));
    page->show();
    const model::ObjectO& parameter = *deviceList->FindObject(model::Obj(1, 0).Key());
    level.OnGuiDispatch(device, parameter, 0);
    EXPECT_EQ(level.findChild<guiobj::MyInfoLabel*>(), nullptr); // no error yet: no mark at all
    level.OnGuiDispatch(device, parameter, model::DispatchFlag::ErrorMark | model::DispatchFlag::FullUpdate);
    EXPECT_EQ(level.findChild<guiobj::MyInfoLabel*>(), &level.ErrorLabel());
    EXPECT_EQ(level.ErrorLabel().text().toStdString(), "ERR");
    EXPECT_TRUE(level.ErrorLabel().isVisible());
    // A visible mark takes the mouse so that it can be clicked; once hidden, it lets clicks
    // through to the field below it.
    EXPECT_FALSE(level.ErrorLabel().testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(level.GetMax(), 100);

    int opened = 0;
    // Replaces the action that opens the modal error list, so that clicks are only counted and the
    // test does not block.
    level.ErrorLabel().action = [&opened] { ++opened; };
    QTest::mouseClick(&level.ErrorLabel(), Qt::RightButton);
    EXPECT_EQ(opened, 0);
    QTest::mouseClick(&level.ErrorLabel(), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(opened, 1);

    level.OnGuiDispatch(device, parameter, 0);
    EXPECT_FALSE(level.IsErrorMarkShown());
    EXPECT_FALSE(level.ErrorLabel().isVisible());
    EXPECT_TRUE(level.ErrorLabel().testAttribute(Qt::WA_TransparentForMouseEvents));
}

// The program folder ships the mark's image.
TEST_F(BoundPageTest, ErrorMarkOfTheProgramFolderIsItsImage)
{
    guiobj::SetImageFolder(SONVARD_BINARY_DIR "/data");
    auto page = BoundPage();
    auto& level = dynamic_cast<IntObj&>(page->GetObject(1));
    const model::ObjectO& parameter = *deviceList->FindObject(model::Obj(1, 0).Key());
    level.OnGuiDispatch(device, parameter, model::DispatchFlag::ErrorMark);
    EXPECT_TRUE(level.ErrorLabel().text().isEmpty());
    EXPECT_FALSE(level.ErrorLabel().pixmap().isNull());
    // The folder setting outlives the page, so it is set back for the tests that run later.
    guiobj::SetImageFolder("/nonexistent-image-folder");
}

TEST_F(BoundPageTest, ErrorListShowsTheRecordsOfEverySubscription)
{
    auto page = BoundPage();
    auto& level = dynamic_cast<IntObj&>(page->GetObject(1));
    EXPECT_TRUE(guiobj::CollectErrorRows(level).empty());
    // The second subscription brings in the records of parameter 2. Its record is added to the hub
    // first, yet is listed last: rows follow the order of the subscriptions, and within one
    // parameter the order in which records were added.
    level.Subscribe(device, 2, 0);
    hub.AddErrorRecord(device, model::Obj(2, 0), {1, "second"});
    hub.AddErrorRecord(device, model::Obj(1, 0), {3, "low"});
    hub.AddErrorRecord(device, model::Obj(1, 0), {0, "none"});
    const auto rows = guiobj::CollectErrorRows(level);
    ASSERT_EQ(rows.size(), 3u);
    const std::string dev = "Dev: " + std::to_string(device) + " ";
    // The number of a record selects the text: 3 has one of its own, 0 gives an empty text, and 1
    // is not known.
    EXPECT_EQ(rows[0].errid, "Value is smaller than minimum");
    EXPECT_EQ(rows[0].message, dev + "Obj [1/0]($1) - low");
    EXPECT_EQ(rows[1].errid, "");
    EXPECT_EQ(rows[2].errid, "Unknown error ID");
    EXPECT_EQ(rows[2].message, dev + "Obj [2/0]($2) - second");
}

// The error list at the standard font of the screen scales "normal" and "high" (12 and 24
// pixels): at "high" it is at least one and a half times as wide and as high, it stays on the
// screen, and its buttons and titles show whole.
TEST_F(BoundPageTest, ErrorListGrowsWithTheScaleAndShowsItsTextsWhole)
{
    auto page = BoundPage();
    auto& level = dynamic_cast<IntObj&>(page->GetObject(1));
    hub.AddErrorRecord(device, model::Obj(1, 0), {3, "the value is below the range of the device"});
    hub.AddErrorRecord(device, model::Obj(1, 0), {2, "the device did not answer the write"});
    // The application font is shared by all widgets, so it is kept here and put back after the
    // loop.
    const QFont standard = QApplication::font();
    std::map<int, QSize> sizes;
    for (const int pixels : {12, 24}) {
        SCOPED_TRACE(pixels);
        QFont font = standard;
        font.setPixelSize(pixels);
        QApplication::setFont(font);
        bool seen = false;
        // ShowErrorDialog returns only when the dialog closes, so the checks run from this timer
        // inside the dialog's own event loop, and the last of them closes it.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* list = QApplication::activeModalWidget();
            if (!list || seen)
                return;
            // Set before qWait, which handles events itself: a further tick would otherwise start
            // the checks a second time within the first.
            seen = true;
            watch.stop();
            QTest::qWait(50);
            EXPECT_TRUE(list->screen()->availableGeometry().contains(list->frameGeometry()));
            EXPECT_EQ(CutTexts(*list), std::vector<std::string>{});
            const QTableWidget* rows = list->findChild<QTableWidget*>();
            ASSERT_NE(rows, nullptr);
            ASSERT_EQ(rows->rowCount(), 2);
            EXPECT_GE(rows->rowHeight(0), rows->fontMetrics().height());
            EXPECT_GE(rows->columnWidth(0), rows->fontMetrics().horizontalAdvance("Value is smaller than minimum"));
            // The size must be taken while the dialog is still open; the two sizes are compared
            // after the loop.
            sizes[pixels] = list->size();
            list->close();
        });
        watch.start();
        guiobj::ShowErrorDialog(level);
        EXPECT_TRUE(seen);
    }
    QApplication::setFont(standard);
    EXPECT_GE(sizes[24].width(), std::lround(1.5 * sizes[12].width()));
    EXPECT_GE(sizes[24].height(), std::lround(1.5 * sizes[12].height()));
}

// Records what the hub tells it about one parameter.
TEST_F(GuiPageTest, LoadingFromAWorkerRunsOnTheGuiThread)
{
    // The worker sets this after storing the result, so the main thread can wait for it while
    // handling events.
    std::atomic<bool> done{false};
    int result = 0;
    std::thread worker([&] {
        result = pages.LoadXML(FileXml(PageXml(R"(<control id="1" type="NOPE"/>)")), 1, 0, "");
        done = true;
    });
    // Events must be handled before the join: the load needs this thread, and joining first would
    // leave the two waiting for each other.
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result, guiobj::kErrPageFailed);
}

} // namespace
} // namespace guitest

namespace guitest {
namespace {

// A kind whose attribute reader refuses every descriptor, so it cannot be copied.
class RefusingGroup : public TestGroup {
public:
    bool Init(int, const guiobj::CInit&) override { return false; }
    std::unique_ptr<CBase> Clone() const override { return guiobj::CloneAs(*this); }
};

TEST_F(BoundPageTest, CopiesThroughPlainWidgetsAndLeavesOutWhatCannotBeCopied)
{
    CFactory templatePage;
    templatePage.SetDispatcher(&hub);
    guiobj::CInit groupInit(guiobj::GuiType::Group, guiobj::kFillLogPos, guiobj::kFillLogPos, "g", 1, 0);
    CBase* group = templatePage.CreateObjectOf(guiobj::ElementType::Int, groupInit, false);
    // These objects are made directly and not by ParseXML, so the descriptor, the dispatcher and
    // the parent are set by hand.
    group->init = groupInit;
    group->SetDispatcher(&hub);
    templatePage.AddChild(group, 0);
    auto* plain = new QWidget(&group->GetWidget()); // not a GUI object: walked through
    guiobj::CInit labelInit(guiobj::GuiType::Label, guiobj::kDefaultLogPos, guiobj::kDefaultLogPos, "l", 1, 0);
    CBase* label = templatePage.CreateObjectOf(guiobj::ElementType::Int, labelInit, true);
    label->init = labelInit;
    label->SetDispatcher(&hub);
    label->GetWidget().setParent(plain);
    RefusingGroup refusing; // with a label below it: both are left out
    refusing.setParent(&templatePage);
    auto* lost = new IntObj;
    lost->setParent(&refusing);

    CFactory page;
    page.CopyObjects(templatePage).SetDevice(device);
    ASSERT_EQ(page.GetObjectCount(), 2);
    auto& copiedLabel = dynamic_cast<IntObj&>(page.GetObject(1));
    // The plain widget between them is not copied, so the label's copy stands directly in the
    // group's copy.
    EXPECT_EQ(copiedLabel.GetWidget().parentWidget(), &page.GetObject(0).GetWidget());
    EXPECT_TRUE(copiedLabel.design);
    EXPECT_EQ(copiedLabel.text().toStdString(), "42");
    std::vector<IntObj*> labels;
    // The result tells whether any object of the vector's type was found.
    EXPECT_TRUE(page.CollectObjects(labels));
    EXPECT_EQ(labels, std::vector<IntObj*>{&copiedLabel});
    std::vector<FloatObj*> none;
    EXPECT_FALSE(page.CollectObjects(none));

    // Written through the plain widget, the label stands inside the group.
    const std::string written = templatePage.WriteXmlDesc();
    EXPECT_LT(written.find("type=\"GROUP\""), written.find("name=\"l\""));
    // The refusing group lives on the stack, so it leaves the page before the page is destroyed.
    // The label is deleted while its parent still exists and so drops out of the parent's
    // children, which keeps it from being deleted twice.
    refusing.setParent(nullptr);
    delete lost;
}

TEST_F(BoundPageTest, ZoomScalesEveryObjectsRectangle)
{
    auto page = BoundPage();
    QWidget& level = page->GetObject(1).GetWidget();
    level.setGeometry(10, 20, 40, 10);
    page->Zoom(1.5f);
    // The corners are scaled, not the size, and QRect's right and bottom are the last pixels
    // inside: 10 + 40 - 1 = 49 becomes 73 and 20 + 10 - 1 = 29 becomes 43, both rounded down. The
    // width is then 59, not 60.
    EXPECT_EQ(level.geometry(), QRect(QPoint(15, 30), QPoint(73, 43)));
}

} // namespace
} // namespace guitest

namespace guitest {
namespace {

TEST_F(BoundPageTest, ShiftRightClickOnTheMarkOpensTheErrorList)
{
    auto page = BoundPage();
    auto& level = dynamic_cast<IntObj&>(page->GetObject(1));
    hub.AddErrorRecord(device, model::Obj(1, 0), {4, "high"});
    level.OnGuiDispatch(device, *deviceList->FindObject(model::Obj(1, 0).Key()), model::DispatchFlag::ErrorMark);

    QString title;
    // Stays -1 if the dialog has no table, which sets that case apart from an empty one.
    int rows = -1;
    // Must be queued before the click, as the click returns only after the dialog has closed. The
    // timer fires inside the dialog's event loop, reads the contents and presses Close, which lets
    // the test go on.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        if (auto* list = dialog->findChild<QTableWidget*>())
            rows = list->rowCount();
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "Close")
                button->click();
    });
    QTest::mouseClick(&level.ErrorLabel(), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(title.toStdString(), "Show errors");
    EXPECT_EQ(rows, 1);
}

} // namespace
} // namespace guitest
