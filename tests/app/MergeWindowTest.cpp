// Merging a planned system into simulated real devices with the models' own merge: pairing by
// serial, address and name across three families, the planned values reaching the devices, the
// groups and rack places following, failures named in the result; the program closing while a
// merge runs; "Receive Config from Network" keeping the real devices.

#include "ModalAnswers.h"
#include "SimWindowFixture.h"
#include "app/ReceiveConfigC.h"
#include "shell/GroupSystem.h"

#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace {

struct RealDevice {
    int type;
    const char* product;
    int serial;
};

// Four simulated devices of three families; the last has no serial number.
constexpr RealDevice kReal[] = {{110, "NV-P12", 501}, {120, "NV-P44", 502}, {116, "RWB200", 503}, {110, "NV-P12", -1}};

class MergeWindowTest : public SimWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        std::vector<std::pair<std::string, int>> devices;
        for (int i = 0; i < int(std::size(kReal)); ++i)
            devices.push_back({"127.0.34." + std::to_string(i + 1), kReal[i].type});
        OpenWithDevices(devices);
    }

    int AddFound(int index) { return SimWindowTest::AddFound(index, kReal[index].product, kReal[index].serial); }

    device::DeviceInfo Record(int devid)
    {
        device::DeviceInfo info;
        EXPECT_EQ(window_->Devices().GetDeviceInfo(devid, info), 0) << devid;
        return info;
    }

    std::string SimName(int index) { return SimText(index, 9, 8); }

    bool SimReceivedWrite(int index, uint16_t id, uint16_t sid)
    {
        for (const auto& frame : simulator_->Device(index).ReceivedFrames())
            for (const sim::ReceivedPacket& packet : frame)
                if (packet.id == id && packet.sid == sid && packet.payloadLength > 0)
                    return true;
        return false;
    }

};

TEST_F(MergeWindowTest, PlannedSystemMergesIntoRealDevicesBySerialAddressAndName)
{
    // The third device carries a name of its own, which its handler reads when it loads.
    NameSimDevice(2, "balcony");
    std::vector<int> real;
    for (int i = 0; i < int(std::size(kReal)); ++i)
        real.push_back(AddFound(i));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Record(real[2]).UserName == "balcony"; }, 5000)) << Record(real[2]).UserName;

    const int bySerial = AddPlanned(110, "NV-P12", "stage left");
    const int byAddress = AddPlanned(120, "NV-P44", "delay tower");
    const int byName = AddPlanned(116, "RWB200", "balcony");
    device::GroupInfo group;
    group.Type = device::kGroupType1Ch;
    group.TypeName = "Group1CH";
    group.UserName = "front";
    group.duid = device::DUID(7, 7, 7, 7);
    ASSERT_EQ(window_->Groups().GUI_AddGroup(group), 0);
    device::_GroupInfoGui member;
    member.typeText = "Group1CH";
    member.name = group.UserName;
    member.id = group.duid;
    member.typeId = device::kGroupType1Ch;
    member.features = device::GroupFeature::FromDevice;
    ASSERT_EQ(window_->Groups().Group_AddDevice(bySerial, member, 0), 0);

    // The merger dialog hands over the planned records with the serial or address the user linked.
    std::vector<device::DeviceInfo> planned{Record(bySerial), Record(byAddress), Record(byName)};
    ASSERT_EQ(planned[2].UserName, "balcony");
    planned[0].Serial = 501;
    planned[1].Con = Record(real[1]).Con;
    std::vector<device::DeviceInfo> found;
    for (int devid : real)
        found.push_back(Record(devid));

    app::ReceiveConfigC* merge = window_->MergeWindow();
    merge->SetPause(0);
    QSignalSpy finished(merge, &app::ReceiveConfigC::MergeFinished);
    window_->MergeDeviceLists(planned, found);
    EXPECT_TRUE(window_->IsMouseLocked()) << "no second command while the merge runs";
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(window_->IsMouseLocked());

    const sysfile::MergeResult& result = merge->LastResult();
    EXPECT_EQ(result.Text(), "MERGE RESULT: merged=3 not merged=1");
    EXPECT_EQ(result.pairs, (std::vector<std::pair<int, int>>{{bySerial, real[0]}, {byAddress, real[1]}, {byName, real[2]}}));
    std::string failures;
    for (const sysfile::MergeFailure& failure : result.failures)
        failures += failure.name + ": " + base::EnglishText(failure.reason) + "; ";
    ASSERT_EQ(result.failures.size(), 1u) << failures;
    EXPECT_EQ(result.failures[0].devid, real[3]);
    EXPECT_EQ(result.failures[0].reason.key, "the device has no serial number");

    shell::DeviceSystem& devices = window_->Devices();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return !devices.FindDeviceHandler(bySerial) && !devices.FindDeviceHandler(byAddress)
               && !devices.FindDeviceHandler(byName);
    }, 5000)) << "the planned devices go after their merge";
    // The planned names reach the devices; the Kelo44 family ends its merge with the output-preset command.
    EXPECT_TRUE(QTest::qWaitFor([&] { return SimName(0) == "stage left" && SimName(1) == "delay tower"; }, 5000))
        << SimName(0) << " / " << SimName(1);
    EXPECT_TRUE(SimReceivedWrite(1, 1, 103));
    EXPECT_FALSE(SimReceivedWrite(0, 1, 103));
    for (int i = 0; i < 3; ++i) {
        device::CDeviceHandler* handler = devices.FindDeviceHandler(real[i]);
        ASSERT_NE(handler, nullptr);
        EXPECT_TRUE(handler->IsPlacedInRack()) << "the real device takes the planned one's rack place";
    }
    EXPECT_FALSE(devices.FindDeviceHandler(real[3])->IsPlacedInRack());
    std::vector<int> members;
    window_->Groups().FindGroupHandler(group.groupid)->GetDevices(members);
    EXPECT_EQ(members, std::vector<int>{real[0]}) << "the group follows the merge";
}

TEST_F(MergeWindowTest, ClosingDuringAMergeEndsItWithinABound)
{
    QApplication::setQuitOnLastWindowClosed(false);
    // With a pause longer than the whole test the close meets the run before any device, however
    // long the machine takes to get there; without it, inside a device's merge. The close waits
    // for the merge at most its own bound: a merge no longer running when it returns ended within it.
    constexpr int kPauseBeyondTheTestMs = 60000;
    for (int pauseMs : {kPauseBeyondTheTestMs, 0}) {
        if (!window_)
            window_ = open();
        const int realDevid = AddFound(0);
        const int plannedDevid = AddPlanned(110, "NV-P12", "stage left");
        device::DeviceInfo planned = Record(plannedDevid);
        planned.Serial = 501;
        app::ReceiveConfigC* merge = window_->MergeWindow();
        merge->SetPause(pauseMs);
        window_->MergeDeviceLists({planned}, {Record(realDevid)});
        ASSERT_TRUE(merge->IsRunning());

        window_->close();
        // The closing serves no events while it waits for the merge.
        auto served = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(qApp, [served] { *served = true; }, Qt::QueuedConnection);
        window_->EarlyClose();
        EXPECT_FALSE(*served) << pauseMs;
        EXPECT_FALSE(merge->IsRunning()) << pauseMs;
        if (pauseMs > 0) {
            const auto& failures = merge->LastResult().failures;
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures.front().reason.key, "the merge was cancelled");
        }
        window_.reset();
    }
}

TEST_F(MergeWindowTest, ReceiveConfigKeepsTheRealDevicesAndDropsThePlannedOnes)
{
    prompter_ = app::Prompter(false);
    window_.reset();
    window_ = open();
    const int planned = AddPlanned(110, "NV-P12", "stage left");

    // Without a real device: the hint, nothing cleared.
    ModalAnswers hint;
    hint.Box(QMessageBox::Ok);
    window_->ReceiveConfigFromNetwork();
    EXPECT_TRUE(hint.AllAnswered());
    EXPECT_EQ(window_->statusBar()->currentMessage(), "Please Scan Network first");
    ASSERT_NE(window_->Devices().FindDeviceHandler(planned), nullptr);

    const int real = AddFound(1);
    for (auto [button, cleared] : {std::pair{QMessageBox::Cancel, false}, {QMessageBox::Ok, true}}) {
        ModalAnswers question;
        question.Box(button);
        window_->ReceiveConfigFromNetwork();
        EXPECT_TRUE(question.AllAnswered());
        EXPECT_EQ(window_->Devices().FindDeviceHandler(planned) == nullptr, cleared);
        EXPECT_NE(window_->Devices().FindDeviceHandler(real), nullptr) << "real devices stay on the network";
    }
}

} // namespace
