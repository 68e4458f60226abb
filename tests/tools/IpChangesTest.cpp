// The network view's IP changes as the user meets them: the validity column and the Auto
// button's look, the double click with its questions and refusals, the automatic and the expert
// change with their dialogs, progress and reports, and devices that answer from their new
// address only after the wait.

#include "tools/UDPDeviceListC.h"

#include "ToolFakes.h"
#include "ToolSnapshot.h"
#include "support/FakeProgressView.h"
#include "support/LoopbackBlock.h"
#include "netscan/NetscanConstants.h"
#include "tools/IpChangeDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace {

// The device of a MAC takes the address it is sent and answers from it at once.
class AnsweringDevices final : public netscan::IpChangeSender {
public:
    // Records the command as "mac ip port" and, unless the MAC is silent, answers before
    // returning: the view gets a copy of the device's known entry with the new ip in it. known
    // itself keeps the old address. The MAC must have gone through Reply first, because at()
    // throws for an unknown one.
    bool SendChangeIp(const std::array<int, 4>& address, const std::string& mac, int port) override
    {
        const std::string ip = std::to_string(address[0]) + "." + std::to_string(address[1]) + "."
                               + std::to_string(address[2]) + "." + std::to_string(address[3]);
        // Held until the function returns, so also while the view handles the answer. The mutex is
        // not recursive: nothing that OnUdpDevice calls on this thread may come back to Sent() or
        // SendChangeIp.
        std::lock_guard guard(lock);
        sent.push_back(mac + " " + ip + " " + std::to_string(port));
        if (view && !silent.contains(mac)) {
            comm::PingListEntry entry = known.at(mac);
            entry.ip = ip;
            view->OnUdpDevice(entry);
        }
        return true;
    }
    void AskForReplies() override {}
    // Returns a copy made under the lock, so a test can compare the list while further commands
    // are being recorded.
    std::vector<std::string> Sent()
    {
        std::lock_guard guard(lock);
        return sent;
    }

    // Set by MakeView once the view exists; while it is null, commands are recorded but not
    // answered.
    tools::UDPDeviceListC* view = nullptr;
    // The last entry given to Reply for each MAC, from which the answers are built.
    std::map<std::string, comm::PingListEntry> known;
    // MACs whose commands are recorded but get no answer. Replies that a test sends itself through
    // Reply or OnUdpDevice still arrive.
    std::set<std::string> silent;

private:
    std::mutex lock;
    std::vector<std::string> sent;
};

// Real pauses, but the sweep's pauses between its passes are short while fastPasses is set: the
// rows of silent devices then age out within moments, as during a long address change.
class PassSleeper final : public netscan::Sleeper {
public:
    // Only a sleep of exactly kLoopPauseStepMs shrinks, to 1 ms; other pauses keep their length
    // even while fastPasses is set. The flag is atomic because a test switches it while the view
    // is running.
    void SleepMs(int ms) override { real.SleepMs(fastPasses && ms == netscan::kLoopPauseStepMs ? 1 : ms); }
    std::atomic<bool> fastPasses{false};
    netscan::SystemSleeper real;
};

// Builds the network view over fakes and replaces its message boxes and dialogs with callbacks
// that record what was asked and answer from the fixture's fields. A test sets those fields, calls
// MakeView, feeds devices in with Reply and OtherHost, starts a change and pumps events with Rows
// or RunEnded before checking.
class IpChangeViewFixture : public ::testing::Test {
protected:
    IpChangeViewFixture()
    {
        addresses.Add(11, "192.168.10.5", "255.255.255.0", netscan::AddressDynamicPrimary);
        addresses.Add(3, "10.1.2.3", "255.255.0.0", netscan::AddressPrimary);
    }
    ~IpChangeViewFixture() override
    {
        // Called from the destructor's body, while all the members still exist. The members
        // declared after view, such as messages, which the prompt callbacks write to, are
        // destroyed before view is. A test that made no view has nothing to close.
        if (view)
            view->EarlyClose(false);
    }

    // The wait for the answers is cut short here: the fake devices answer at once or never.
    static constexpr tools::IpChangeTimings kShortWaits{300, 50};

    // The view opened, as a user has it while changing addresses.
    void MakeView(int manufacturerId = 7, bool loopbackOnly = false, tools::IpChangeTimings timings = kShortWaits,
                  bool open = true)
    {
        // The hosts are fakes and the commands go to the fake devices: nothing leaves the test.
        tools::NetworkViewServices services{probes, addresses, sleeper, {}, manufacturerId,
                                            [this] { return manufacturerMode; }, [] { return false; }, loopbackOnly, 4};
        // Reads the field at each call instead of copying its value, so a test can change the
        // user's rights after the view was built.
        services.isManufacturerDebugMode = [this] { return manufacturerDebug; };
        services.progress = &progress;
        services.changeSender = &devices;
        services.ipChangeTimings = timings;
        services.prompts.message = [this](QWidget*, tools::IpChangePrompts::Icon icon, const QString& title,
                                          const QString& text) {
            // A warning is recorded with "! " in front and any other icon with "i ", so one string
            // comparison covers icon, title and text.
            messages.push_back((icon == tools::IpChangePrompts::Icon::Warning ? "! " : "i ") + title.toStdString() + ": "
                               + text.toStdString());
            // A box runs modally: the program goes on behind it until the user closes it.
            if (++messagesOpen > 1)
                messagesOverOthers.push_back(messages.back());
            // The hook is taken out before it runs, so it serves one box even if it pumps events
            // and a second one opens. messagesOpen is still raised during the call, which is how a
            // box opened from inside the hook ends up in messagesOverOthers.
            if (const auto shown = std::exchange(whileMessageShown, nullptr))
                shown();
            --messagesOpen;
        };
        // Also used for yesNo below: both kinds of question land in questions and get the same
        // answer.
        services.prompts.okCancel = [this](QWidget*, const QString&, const QString& text) {
            questions.push_back(text.toStdString());
            return answer;
        };
        services.prompts.yesNo = services.prompts.okCancel;
        // Stands in for the modal run of a dialog: nothing waits for a user, and accept is the
        // result. The typed address goes into an IpChangeDialog only; for the other dialogs a test
        // does its input in onDialog.
        services.prompts.run = [this](QDialog& dialog) {
            ++dialogsRun;
            if (auto* single = qobject_cast<tools::IpChangeDialog*>(&dialog)) {
                currentShown = single->findChild<QLabel*>("currentIP")->text().toStdString();
                single->NewIpEdit()->setText(QString::fromStdString(typed));
            }
            // Runs after the typed address was filled in, so a test sees the dialog as it would be
            // accepted and can still change it.
            if (onDialog)
                onDialog(dialog);
            return accept;
        };
        // services is moved from here, so every option has to be set above this line.
        view = std::make_unique<tools::UDPDeviceListC>(std::move(services));
        // Set before Execute, so that the fake devices have a view to answer to from the start.
        devices.view = view.get();
        view->Execute(3007, 3000);
        if (open)
            view->OpenView();
    }

    // Plays a device's answer to the discovery and remembers it in known, which SendChangeIp needs
    // later. A second call with the same MAC moves the device to the new address. MakeView must
    // have run before.
    void Reply(const std::string& ip, const std::string& mac, int role = comm::ModuleSingle)
    {
        comm::PingListEntry entry;
        entry.ip = ip;
        entry.mac = mac;
        entry.name = "AMP";
        entry.port = 3007;
        entry.moduleRole = role;
        devices.known[mac] = entry;
        view->OnUdpDevice(entry);
    }
    // Adds a host that is not one of the maker's devices straight to the table. It is not entered
    // in known, so it could not answer a change command.
    void OtherHost(const std::string& ip, const std::string& mac)
    {
        netscan::NetDeviceRecord host;
        host.Ip = ip;
        host.Device = netscan::kOtherDevice;
        host.Mac = mac;
        view->AddOrUpdateDevice(host);
    }
    // Waits until the table has count rows, an open view has drawn them all and no change is
    // running. The row numbers used after it then mean the same in the table and in the grid.
    bool Rows(int count)
    {
        // A closed view keeps its rows without drawing them.
        const auto shown = [&] { return !view->IsOpen() || view->DeviceGrid()->rowCount() == count; };
        return ProcessUntil([&] {
            return int(view->Devices().Rows().size()) == count && shown() && !view->Changes().IsBusy();
        });
    }
    // Uses the table's row number for the grid, so the view has to be open and drawn. A MAC
    // without a row gives a null item, which is why tests wait for the row first. Columns used in
    // this file: 1 the address, 2 the validity, 11 the selection mark, 14 the outcome of a change.
    QTableWidgetItem* CellOf(const std::string& mac, int column)
    {
        return view->DeviceGrid()->item(view->Devices().FindRowByMac(mac), column);
    }
    // messageCount is the total since messages was last cleared, not the number from this run: a
    // second run in the same test waits for 2. Because the count must match exactly, an extra box
    // makes the wait fail.
    bool RunEnded(std::size_t messageCount)
    {
        return ProcessUntil([&] { return messages.size() == messageCount && !view->Changes().IsBusy(); });
    }

    SilentHosts probes;
    FakeAddressTable addresses;
    PassSleeper sleeper;
    AnsweringDevices devices;
    testsupport::FakeProgressView progress;
    std::unique_ptr<tools::UDPDeviceListC> view;
    bool manufacturerMode = false;
    bool manufacturerDebug = false;
    // The reply to every question, be it OK or Cancel, Yes or No.
    bool answer = true;
    bool accept = true;
    std::string typed;
    std::string currentShown;
    int dialogsRun = 0;
    std::function<void(QDialog&)> onDialog;
    // Runs while the next message box is open.
    std::function<void()> whileMessageShown;
    // How many boxes are open at the moment; above 1, a box was opened over another.
    int messagesOpen = 0;
    std::vector<std::string> messagesOverOthers; // boxes opened while another was open
    std::vector<std::string> messages;
    std::vector<std::string> questions;
};

class IpValidityViewTest : public IpChangeViewFixture {};

TEST_F(IpValidityViewTest, ValidityColumnCountAndTheAutoButtonsTwoLooks)
{
    MakeView(7, false, kShortWaits, false);
    Reply("192.168.10.20", "02B4E9000001");
    Reply("172.16.0.9", "02B4E9000002");
    OtherHost("192.168.10.77", "aabbccddeeff");
    ASSERT_TRUE(Rows(3));
    // The rows are there before the refresh that counts them has run: a paused test may see them
    // in between.
    EXPECT_TRUE(ProcessUntil([&] { return view->InvalidAddressCount() == 1; })) << "counted while the view is closed";
    auto* autoButton = view->findChild<QPushButton*>("autoIP");
    EXPECT_FALSE(autoButton->property("marked").isValid()) << "a closed view leaves the button as it is";
    EXPECT_EQ(view->DeviceGrid()->rowCount(), 0) << "a closed view draws no rows";

    view->OpenView();
    EXPECT_TRUE(autoButton->property("marked").toBool());
    EXPECT_TRUE(autoButton->styleSheet().contains("bold"));
    EXPECT_EQ(CellOf("02B4E9000001", 2)->text(), "Valid");
    EXPECT_EQ(CellOf("02B4E9000001", 2)->background().color(), QColor(0, 128, 0));
    EXPECT_EQ(CellOf("02B4E9000002", 2)->text(), "Invalid");
    EXPECT_EQ(CellOf("02B4E9000002", 2)->background().color(), QColor(128, 0, 0));
    EXPECT_EQ(CellOf("aabbccddeeff", 2)->text(), "");
    SaveToolSnapshot(*view, "NetworkViewInvalid");

    // A maker device taking an address another host has becomes invalid; moving away, valid.
    Reply("192.168.10.77", "02B4E9000001");
    Reply("192.168.10.30", "02B4E9000002");
    ASSERT_TRUE(ProcessUntil([&] { return CellOf("02B4E9000001", 2)->text() == "Invalid"; }));
    // Still 1, but for the other device: 02B4E9000002 became valid at .30 while 02B4E9000001 now
    // collides with the host at .77.
    EXPECT_EQ(view->InvalidAddressCount(), 1);
    Reply("192.168.10.21", "02B4E9000001");
    ASSERT_TRUE(ProcessUntil([&] { return view->InvalidAddressCount() == 0; }));
    EXPECT_FALSE(autoButton->property("marked").toBool());
    EXPECT_FALSE(autoButton->styleSheet().contains("bold"));
}

class IpChangeViewTest : public IpChangeViewFixture {
protected:
    // Device 02B4E9000001, which does not answer, is sent to address; the view waits the whole
    // wait for slow devices.
    void StartSilentChange(const std::string& address)
    {
        // The empty braces stand for the default timings in place of kShortWaits, so the change is
        // still waiting when the test acts on it.
        MakeView(7, false, {});
        Reply("172.16.0.9", "02B4E9000001");
        ASSERT_TRUE(Rows(1));
        // Has to come before the change starts, because a device that is not silent answers within
        // SendChangeIp. The row is already there, and as the only one it is row 0.
        devices.silent.insert("02B4E9000001");
        typed = address;
        view->BeginSingleIpChange(0);
    }
};

TEST_F(IpChangeViewTest, DoubleClickChangesTheDeviceOfTheRowOnceItAnswersFromItsNewAddress)
{
    MakeView();
    Reply("172.16.0.9", "02B4E9000001");
    Reply("172.16.0.10", "02B4E9000002");
    ASSERT_TRUE(Rows(2));
    // The leading zero is deliberate input: 050 is read as decimal 50, and the command and the
    // report both carry 192.168.10.50.
    typed = "192.168.10.050";
    bool blockedWhileRunning = false;
    onDialog = [&](QDialog&) {};
    // Emits the grid's own signal instead of moving a mouse. Row 1 is the second device, so its
    // address must be the one the dialog shows.
    emit view->DeviceGrid()->cellDoubleClicked(1, 1);
    // Read right after the signal returns and before RunEnded pumps events, while the run is
    // expected to be still going on. The progress checks below depend on the same moment.
    blockedWhileRunning = !view->isEnabled();
    EXPECT_EQ(currentShown, "172.16.0.10");
    EXPECT_TRUE(progress.open);
    EXPECT_EQ(progress.total, 1);
    EXPECT_EQ(progress.text, "Changing IP");
    ASSERT_TRUE(RunEnded(1));
    EXPECT_TRUE(blockedWhileRunning);
    EXPECT_TRUE(view->isEnabled());
    EXPECT_FALSE(progress.open);
    EXPECT_EQ(devices.Sent(), (std::vector<std::string>{"02B4E9000002 192.168.10.50 3007"}));
    EXPECT_EQ(messages[0], "i IP Changed: IP is changed to 192.168.10.50 ");
    EXPECT_EQ(CellOf("02B4E9000002", 1)->text(), "192.168.10.50");
    EXPECT_EQ(CellOf("02B4E9000002", 14)->text(), "IP Changed");
    EXPECT_EQ(CellOf("02B4E9000002", 14)->foreground().style(), Qt::NoBrush) << "drawn in the view's text colour";
    EXPECT_EQ(CellOf("02B4E9000002", 2)->text(), "Valid");
}

TEST_F(IpChangeViewTest, RefusalsQuestionsAndWrongFormats)
{
    // One row of the table. dialogs is the number of address dialogs expected. messages is
    // compared only where sent is false; a case that sends waits for its one report instead.
    struct Case {
        const char* name;
        int role;
        bool manufacturerDebug;
        bool answer;
        const char* typed;
        int dialogs;
        std::vector<std::string> questions;
        std::vector<std::string> messages;
        bool sent;
    };
    const std::string slaveRefusal =
        "! IP Change: IP change not possible for Salve module type. Try changing IP for Master Device!";
    const std::string masterQuestion = "IP change on master module will change IP for all slave devices of this module";
    const std::string format = "! Wrong IP Format: Enter an IP Address in   X.X.X.X  Format (0<X<256).";
    // The order matters: a case's device has the address 172.16.0.(9 + index), and the last two
    // rows spell it out, 9 + 7 = 16 and 9 + 8 = 17. A row inserted before them shifts both
    // numbers. The master question comes before the dialog, so declining it leaves 0 dialogs; the
    // question about an existing address comes after it, so declining that one leaves 1.
    const Case cases[] = {
        {"slave", comm::ModuleSlave, false, true, "192.168.10.60", 0, {}, {slaveRefusal}, false},
        {"slave in manufacturer debug mode", comm::ModuleSlave, true, true, "192.168.10.61", 1, {}, {}, true},
        {"master cancelled", comm::ModuleMaster, false, false, "192.168.10.60", 0, {masterQuestion}, {}, false},
        {"master", comm::ModuleMaster, false, true, "192.168.10.62", 1, {masterQuestion}, {}, true},
        {"three parts", comm::ModuleSingle, false, true, "192.168.10", 1, {}, {format}, false},
        {"octet above 255", comm::ModuleSingle, false, true, "192.168.10.256", 1, {}, {format}, false},
        {"broadcast", comm::ModuleSingle, false, true, "255.255.255.255", 1, {},
         {"! Wrong IP Format: IP 255.255.255.255 cannot be given to a device."}, false},
        {"own address, no", comm::ModuleSingle, false, false, "own", 1,
         {"IP 172.16.0.16 exists. Do you want to change IP nevertheless?"}, {}, false},
        {"own address, yes", comm::ModuleSingle, false, true, "own", 1,
         {"IP 172.16.0.17 exists. Do you want to change IP nevertheless?"}, {}, true},
    };
    MakeView();
    int index = 0;
    for (const Case& c : cases) {
        // Each case has a device of its own at 172.16.0.9 + index.
        const std::string mac = "02B4E90001" + std::to_string(10 + index);
        // index is raised here after its old value was used: the first case gets .9, and index is
        // then 1, the number of rows Rows waits for. Devices of earlier cases stay in the table.
        Reply("172.16.0." + std::to_string(9 + index++), mac, c.role);
        ASSERT_TRUE(Rows(index)) << c.name;
        manufacturerDebug = c.manufacturerDebug;
        answer = c.answer;
        // "own" stands for the address the device has now, which differs from case to case.
        typed = c.typed == std::string("own") ? devices.known[mac].ip : c.typed;
        dialogsRun = 0;
        questions.clear();
        messages.clear();
        // The sent list keeps growing over all cases, so a case is judged by the difference.
        const std::size_t sentBefore = devices.Sent().size();
        view->BeginSingleIpChange(view->Devices().FindRowByMac(mac));
        EXPECT_EQ(dialogsRun, c.dialogs) << c.name;
        EXPECT_EQ(questions, c.questions) << c.name;
        // A change that was sent ends later, once events are processed, and has to finish before
        // the next case starts. A refusal is complete when BeginSingleIpChange returns and is
        // compared without waiting.
        if (c.sent) {
            ASSERT_TRUE(RunEnded(1)) << c.name;
        } else {
            EXPECT_EQ(messages, c.messages) << c.name;
        }
        EXPECT_EQ(devices.Sent().size() - sentBefore, c.sent ? 1u : 0u) << c.name;
    }
}

TEST_F(IpChangeViewTest, RightsAreAskedAtEveryActionAndOtherHostsAreNotChanged)
{
    MakeView(29);
    Reply("172.16.0.9", "02B4E9000001");
    OtherHost("192.168.10.20", "aabbccddeeff");
    ASSERT_TRUE(Rows(2));
    // All three ways to start a change are tried, since each has to ask for the rights itself.
    view->BeginSingleIpChange(0);
    view->OnAutoButton();
    view->OnExpertButton();
    EXPECT_EQ(dialogsRun, 0) << "manufacturer 29 offers no changes outside manufacturer mode";

    manufacturerMode = true; // the user mode changed while the program runs
    // The dialog now opens but is cancelled, so dialogsRun shows that the change is allowed
    // without one being sent.
    accept = false;
    view->BeginSingleIpChange(0);
    EXPECT_EQ(dialogsRun, 1);
    // Row 1 is the other host; dialogsRun stays at 1 although the rights are there.
    view->BeginSingleIpChange(1);
    EXPECT_EQ(dialogsRun, 1) << "a double click on another host does nothing";
}

TEST_F(IpChangeViewTest, ADeviceThatAnswersAfterTheWaitIsReportedNotConfirmedThenChanged)
{
    enum class Start { Single, Auto, Expert };
    // One row for each way to start a change. The late report is expected as late + address +
    // lateEnd; the two group reports end with the address, so their lateEnd is empty.
    const struct {
        Start start;
        const char* mac;
        std::string notConfirmed; // the report at the end of the wait, after the address
        std::string late;         // the report of the late answer, around the address
        std::string lateEnd;
    } cases[] = {
        {Start::Single, "02B4E9000001", "! IP Change: IP change to ", "i IP Changed: IP change to ",
         " is confirmed: the device answered from it after the wait. \n"},
        {Start::Auto, "02B4E9000002", "i Group IP Change: IP change is not confirmed on 1 devices",
         "i Group IP Change: IP change is confirmed late on 1 devices: they answered from their new IP after the "
         "wait: ", ""},
        {Start::Expert, "02B4E9000003", "i Group IP Change: IP change is not confirmed on 1 devices",
         "i Group IP Change: IP change is confirmed late on 1 devices: they answered from their new IP after the "
         "wait: ", ""},
    };
    MakeView();
    for (const auto& c : cases) {
        // Outside the PC's subnets, so that the automatic change takes it alone.
        Reply("172.16.0.9", c.mac);
        ASSERT_TRUE(ProcessUntil([&] { return view->Devices().FindRowByMac(c.mac) >= 0 && !view->Changes().IsBusy(); }));
        // Assigned, not inserted: the device of the case before is no longer silent.
        devices.silent = {c.mac};
        messages.clear();
        messagesOverOthers.clear();
        // Matters for the single change alone. The automatic and the expert change choose the
        // address themselves, which is why the hook below reads it from the sent command.
        typed = "192.168.10.60";
        switch (c.start) {
        case Start::Single: view->BeginSingleIpChange(view->Devices().FindRowByMac(c.mac)); break;
        case Start::Auto: view->OnAutoButton(); break;
        case Start::Expert:
            // Clears whatever marks are left, so that the expert change takes just the device
            // marked in the next line.
            view->findChild<QPushButton*>("none")->click();
            CellOf(c.mac, 11)->setCheckState(Qt::Checked);
            view->OnExpertButton();
            break;
        }
        std::string address;
        // Set after the change was started but before RunEnded pumps the events that bring the
        // report, so it catches the first box. A failed ASSERT inside it leaves the lambda, not
        // the test.
        whileMessageShown = [&] {
            const std::string sent = devices.Sent().back();
            ASSERT_TRUE(sent.starts_with(c.mac)) << sent;
            address = sent.substr(sent.find(' ') + 1, sent.rfind(' ') - sent.find(' ') - 1);
            EXPECT_TRUE(messages[0].starts_with(c.notConfirmed)) << messages[0];
            EXPECT_EQ(CellOf(c.mac, 1)->text().toStdString(), "172.16.0.9") << "the row keeps the address it answers from";
            EXPECT_EQ(CellOf(c.mac, 14)->text(), "IP Not Confirmed");

            // While the user reads that, the device answers from its new address, on the
            // discovery thread; its row says so at once, and the report waits for the box.
            comm::PingListEntry moved = devices.known.at(c.mac);
            moved.ip = address;
            // The join blocks the GUI thread until OnUdpDevice returns, so that call must not wait
            // for the GUI thread. The row changes only when ProcessUntil pumps events afterwards.
            std::thread([&] { view->OnUdpDevice(moved); }).join();
            EXPECT_TRUE(ProcessUntil([&] { return CellOf(c.mac, 14)->text() == "IP Changed"; })) << c.mac;
            // Keeps the box open for four gathering periods, so a late report that did not wait
            // for it would open now and be caught in messagesOverOthers.
            QTest::qWait(4 * kShortWaits.lateReportGatherMs);
        };
        // Two boxes for each case: the one at the end of the wait and the late confirmation after
        // it was closed.
        ASSERT_TRUE(RunEnded(2)) << c.mac;
        EXPECT_EQ(messagesOverOthers, std::vector<std::string>{}) << "no box over another";
        EXPECT_EQ(messages[1], c.late + address + c.lateEnd);
        EXPECT_EQ(CellOf(c.mac, 14)->text(), "IP Changed") << c.mac;
        EXPECT_EQ(CellOf(c.mac, 1)->text().toStdString(), address);
        EXPECT_EQ(CellOf(c.mac, 2)->text(), "Valid");
    }
}

// A silent device's row ages out while its change waits for it; when the device answers from its
// new address later, its row comes back with the change's outcome.
TEST_F(IpChangeViewTest, ARowThatAgedOutDuringTheChangeComesBackWithItsOutcome)
{
    StartSilentChange("192.168.10.52");
    // Speeds up the sweep, not the change's own wait: the row has to disappear while the change is
    // still waiting for the device.
    sleeper.fastPasses = true;
    ASSERT_TRUE(ProcessUntil([&] { return view->Devices().FindRowByMac("02B4E9000001") < 0; }));
    // Back to full pauses before the device returns, or its new row could age out again before it
    // is checked.
    sleeper.fastPasses = false;
    // Ends the long default wait, so that the first report comes now.
    progress.canceled = true;
    ASSERT_TRUE(RunEnded(1));
    EXPECT_EQ(messages[0],
              "! IP Change: IP change to 192.168.10.52 is not confirmed: the device did not answer from it.");

    // known still holds the old address, since the silent device never answered the command; the
    // copy is moved by hand.
    comm::PingListEntry moved = devices.known.at("02B4E9000001");
    moved.ip = "192.168.10.52";
    std::thread([&] { view->OnUdpDevice(moved); }).join();
    // The row and the second report arrive separately, so both are waited for.
    ASSERT_TRUE(ProcessUntil([&] { return view->Devices().FindRowByMac("02B4E9000001") >= 0 && messages.size() == 2; }));
    EXPECT_EQ(CellOf("02B4E9000001", 1)->text(), "192.168.10.52");
    EXPECT_EQ(CellOf("02B4E9000001", 14)->text(), "IP Changed");
}

TEST_F(IpChangeViewTest, CancelInTheProgressEndsTheWaitForTheAnswers)
{
    StartSilentChange("192.168.10.51");
    EXPECT_TRUE(progress.cancelable);
    // Cancelling gives the same report and the same row text as a wait that ran out, rather than
    // ending without a word.
    progress.canceled = true;
    // Well before the wait of 20 s would end by itself.
    ASSERT_TRUE(RunEnded(1));
    EXPECT_EQ(messages[0],
              "! IP Change: IP change to 192.168.10.51 is not confirmed: the device did not answer from it.");
    EXPECT_EQ(CellOf("02B4E9000001", 14)->text(), "IP Not Confirmed");
}

class AutoIpChangeViewTest : public IpChangeViewFixture {};

TEST_F(AutoIpChangeViewTest, InvalidDevicesGetTheFirstFreeAddressesOfTheCheckedRange)
{
    MakeView();
    OtherHost("192.168.10.1", "aabbccddeeff");
    // Two devices on one address stay two rows, told apart by their MAC, and each gets an address
    // of its own.
    Reply("10.0.0.5", "02B4E9000001");
    Reply("10.0.0.5", "02B4E9000002");
    Reply("172.16.0.9", "02B4E9000003");
    // Invalid too, but a slave is left out of the automatic change. That is why progress.total is
    // 3 and not 4, and why one invalid address remains at the end.
    Reply("172.16.0.10", "02B4E9000004", comm::ModuleSlave);
    Reply("192.168.10.3", "02B4E9000005");
    ASSERT_TRUE(Rows(6));
    // Marks set with All are cleared at the end of the change.
    view->findChild<QPushButton*>("all")->click();
    QString rangeShown;
    onDialog = [&](QDialog& dialog) { rangeShown = dialog.findChild<QLabel*>("ipRange")->text(); };
    view->findChild<QPushButton*>("autoIP")->click();
    ASSERT_TRUE(RunEnded(1));
    EXPECT_EQ(rangeShown, "192.168.10.1 : 255");
    // .1 is another host, .3 a valid device, .5 the PC itself.
    EXPECT_EQ(devices.Sent(), (std::vector<std::string>{"02B4E9000001 192.168.10.2 3007", "02B4E9000002 192.168.10.4 3007",
                                                        "02B4E9000003 192.168.10.6 3007"}));
    EXPECT_EQ(messages[0], "i Group IP Change: IP is changed on 3 devices successfuly. \n");
    EXPECT_EQ(CellOf("02B4E9000004", 2)->text(), "Invalid");
    for (const auto& row : view->Devices().Rows())
        EXPECT_FALSE(row.selected) << row.mac;
    EXPECT_EQ(view->InvalidAddressCount(), 1);
    EXPECT_EQ(progress.total, 3);
}

TEST_F(AutoIpChangeViewTest, NoRangeAndOnlySlaves)
{
    MakeView();
    Reply("172.16.0.10", "02B4E9000004", comm::ModuleSlave);
    Reply("172.16.0.11", "02B4E9000005", comm::ModuleSlave);
    ASSERT_TRUE(Rows(2));
    view->OnAutoButton();
    ASSERT_TRUE(RunEnded(1));
    EXPECT_EQ(messages[0], "! Group IP Change: There is No device (Master or Single) with invalid IP. There is 2 Slave "
                           "device with invalid IP, try changing single IP for Master device");
    EXPECT_TRUE(devices.Sent().empty());

    // Column 10 of the adapter grid holds the check box. Clearing row 0 alone is enough to leave
    // no range, so the second adapter is not checked by default.
    qobject_cast<QCheckBox*>(view->AdapterGrid()->cellWidget(0, 10))->setChecked(false);
    view->OnAutoButton();
    ASSERT_TRUE(RunEnded(2));
    EXPECT_EQ(messages[1], "! Auto IP: No IP Range is selected or available");
    // The total for both runs: one of them was refused without a dialog.
    EXPECT_EQ(dialogsRun, 1);
}

TEST_F(AutoIpChangeViewTest, TheLoopbackSwitchHandsOutNoOtherAddresses)
{
    MakeView(7, true);
    Reply("172.16.0.9", "02B4E9000001");
    ASSERT_TRUE(Rows(1));
    // Three starts, three refusals, reported in the order of the calls. The single change gets as
    // far as its dialog and is refused for the typed address; the expert change fails because no
    // row is marked.
    view->OnAutoButton();
    typed = "192.168.10.50";
    view->BeginSingleIpChange(0);
    view->OnExpertButton();
    ASSERT_TRUE(RunEnded(3));
    EXPECT_EQ(messages[0], "! Auto IP: No IP Range is selected or available");
    EXPECT_EQ(messages[1], "! Wrong IP Format: IP 192.168.10.50 cannot be given to a device.");
    EXPECT_EQ(messages[2], "! Group IP Change: No device is selected");
    EXPECT_EQ(view->Changes().ExpertDialog().StartIpFirst(), "No Adaptor");
    EXPECT_TRUE(devices.Sent().empty());
}

// Under the loopback switch the PC's own adaptors are not offered: the adaptor is the loopback
// interface, in the subnet where the devices answer, with the lowest host number no device holds
// as the PC's address there. A change without an adaptor names what is missing and sends nothing.
TEST_F(AutoIpChangeViewTest, UnderTheLoopbackSwitchTheDevicesLoopbackAdaptorIsOffered)
{
    using testsupport::LoopbackAddress;
    // Having the loopback interface in the address table is not enough: the grid stays empty until
    // a device answers from a loopback address.
    addresses.Add(1, "127.0.0.1", "255.0.0.0", netscan::AddressPrimary);
    MakeView(7, true);
    Reply("172.16.0.9", "02B4E9000009");
    ASSERT_TRUE(Rows(1));
    EXPECT_EQ(view->AdapterGrid()->rowCount(), 0);
    // Marks the row so that the refusal is about the missing adaptor; without a mark it would read
    // "No device is selected", as in the test before.
    view->findChild<QPushButton*>("all")->click();
    view->OnExpertButton();
    ASSERT_TRUE(RunEnded(1));
    EXPECT_EQ(view->Changes().ExpertDialog().StartIpFirst(), "No Adaptor");
    EXPECT_EQ(messages[0], "! Group IP Change: No network adaptor is selected: no IP address was changed.");
    EXPECT_TRUE(devices.Sent().empty());

    Reply(LoopbackAddress(21, 12), "02B4E9000001");
    Reply(LoopbackAddress(21, 12), "02B4E9000002");
    Reply(LoopbackAddress(21, 1), "02B4E9000003");
    ASSERT_TRUE(Rows(4));
    // The adapter grid follows the device rows in its own time, so it is waited for separately.
    ASSERT_TRUE(ProcessUntil([&] { return view->AdapterGrid()->rowCount() == 1; }));
    QTableWidget& adapters = *view->AdapterGrid();
    EXPECT_EQ(adapters.item(0, 1)->text(), "1");
    // Host 1 is held by 02B4E9000003, so the lowest number left for the PC is 2.
    EXPECT_EQ(adapters.item(0, 2)->text().toStdString(), LoopbackAddress(21, 2));
    EXPECT_EQ(adapters.item(0, 3)->text(), "255.255.255.0");
    EXPECT_TRUE(qobject_cast<QCheckBox*>(adapters.cellWidget(0, 10))->isChecked());
    QString rangeShown;
    onDialog = [&](QDialog& dialog) { rangeShown = dialog.findChild<QLabel*>("ipRange")->text(); };
    view->OnAutoButton();
    ASSERT_TRUE(RunEnded(2));
    // The label names the whole range from .1, not the first free address, which is .3 here.
    EXPECT_EQ(rangeShown.toStdString(), LoopbackAddress(21, 1) + " : 255");
    // The one off loopback and the two on one address are invalid, in table order; .1 is a
    // device's, .2 the PC's.
    EXPECT_EQ(devices.Sent(), (std::vector<std::string>{"02B4E9000009 " + LoopbackAddress(21, 3) + " 3007",
                                                        "02B4E9000001 " + LoopbackAddress(21, 4) + " 3007",
                                                        "02B4E9000002 " + LoopbackAddress(21, 5) + " 3007"}));
    EXPECT_EQ(messages[1], "i Group IP Change: IP is changed on 3 devices successfuly. \n");
}

class ExpertIpChangeViewTest : public IpChangeViewFixture {};

TEST_F(ExpertIpChangeViewTest, SelectedDevicesAreNumberedFromTheStartInTheChosenAdapter)
{
    MakeView();
    Reply("192.168.10.20", "02B4E9000001");
    Reply("172.16.0.9", "02B4E9000002");
    Reply("192.168.10.21", "02B4E9000003");
    ASSERT_TRUE(Rows(3));
    // The expert change goes by the marks, not by validity: the first device is already valid and
    // is renumbered all the same, while the unmarked third one gets no command.
    CellOf("02B4E9000001", 11)->setCheckState(Qt::Checked);
    CellOf("02B4E9000002", 11)->setCheckState(Qt::Checked);
    // Filled inside the dialog callback, because the dialog's table is empty again once the run
    // has ended.
    QString openedWith;
    QString afterSecondRow;
    onDialog = [&](QDialog& dialog) {
        // The cast holds because OnExpertButton is the only action started while this callback is
        // set.
        auto& expert = static_cast<tools::ExpertIpChangeDialog&>(dialog);
        openedWith = expert.StartIpFirst();
        EXPECT_TRUE(expert.StartIp()->isEnabled());
        EXPECT_EQ(expert.StartIp()->value(), 1);
        qobject_cast<QCheckBox*>(expert.AdapterGrid()->cellWidget(1, 10))->setChecked(true);
        afterSecondRow = expert.StartIpFirst();
        EXPECT_FALSE(qobject_cast<QCheckBox*>(expert.AdapterGrid()->cellWidget(0, 10))->isChecked());
        // Goes back to the first adapter, so the numbering runs in 192.168.10.: with a start of
        // 253, the two marked devices get 253 and 254 in row order.
        qobject_cast<QCheckBox*>(expert.AdapterGrid()->cellWidget(0, 10))->setChecked(true);
        expert.StartIp()->setValue(253);
        SaveToolSnapshot(expert, "ExpertChangeIp");
    };
    view->OnExpertButton();
    ASSERT_TRUE(RunEnded(1));
    EXPECT_EQ(openedWith, "192.168.10.");
    EXPECT_EQ(afterSecondRow, "10.1.2.");
    EXPECT_EQ(devices.Sent(), (std::vector<std::string>{"02B4E9000001 192.168.10.253 3007",
                                                        "02B4E9000002 192.168.10.254 3007"}));
    EXPECT_EQ(messages[0], "i Group IP Change: IP is changed on 2 devices successfuly. \n");
    EXPECT_EQ(view->Changes().ExpertDialog().AdapterGrid()->rowCount(), 0) << "the dialog's table is cleared";
}

TEST_F(ExpertIpChangeViewTest, CancelChangesNothingAndClearsTheMarks)
{
    MakeView();
    Reply("192.168.10.20", "02B4E9000001");
    ASSERT_TRUE(Rows(1));
    view->findChild<QPushButton*>("all")->click();
    // Cancelling is finished when OnExpertButton returns, so the checks follow without pumping
    // events. The marks go as they do after a completed change, but no report is shown.
    accept = false;
    view->OnExpertButton();
    EXPECT_EQ(dialogsRun, 1);
    EXPECT_TRUE(devices.Sent().empty());
    EXPECT_FALSE(view->Devices().Rows()[0].selected);
    EXPECT_EQ(view->Changes().ExpertDialog().AdapterGrid()->rowCount(), 0);
    EXPECT_TRUE(messages.empty());
}

} // namespace
