#include "tools/EasyScanC.h"
#include "tools/ScanDialog2C.h"

#include "ToolFakes.h"
#include "ToolSnapshot.h"
#include "comm/ComClass.h"
#include "comm/JobQueue.h"
#include "netscan/LoopbackPeers.h"
#include "shell/Translation.h"
#include "support/CutTexts.h"
#include "support/LoopbackBlock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace {

using testsupport::LoopbackAddress;

class ScanDialogsTest : public ::testing::Test {
protected:
    tools::ScanDialogServices Services()
    {
        tools::ScanDialogServices services{{bench.pool, bench.executor, queue, sleeper}, addresses};
        services.acceptedPingList = [this] { return pingList; };
        services.invalidAddressCount = [] { return 0; };
        services.openNetworkView = [this] { ++networkViewOpened; };
        services.createDevices = [this](netscan::ScanResults results) { created = std::move(results); };
        services.isManufacturerMode = [] { return true; };
        services.config.manufacturerId = 1;
        services.config.loopbackOnly = true;
        services.config.endPauseMs = 10;
        services.prompts.message = [this](QWidget*, const QString& text) { messages.push_back(text); };
        services.prompts.okCancel = [](QWidget*, const QString&, const QString&) { return false; };
        return services;
    }
    void AddDevice(const std::string& address, int serial, const std::string& name)
    {
        sim::ProbeIdentity identity;
        identity.serial = serial;
        identity.userName = name;
        bench.AddDevice(address, &identity);
    }

    LoopbackBench bench;
    comm::JobQueue queue;
    // The probes count their waits for a device's answers in the sleeps they take: sleeps cut
    // short would cut those waits below what a busy machine takes to answer.
    netscan::SystemSleeper sleeper;
    FakeAddressTable addresses;
    std::vector<comm::PingListEntry> pingList;
    std::optional<netscan::ScanResults> created;
    std::vector<QString> messages;
    int networkViewOpened = 0;
};

TEST_F(ScanDialogsTest, RangeScanListsDevicesAndAddSelectedTellsEqualSerialsApart)
{
    AddDevice(LoopbackAddress(31, 1), 500, "First");
    AddDevice(LoopbackAddress(31, 2), 500, "Second");
    addresses.Add(2, "192.168.10.5", "255.255.255.0", netscan::AddressDynamicPrimary);
    tools::ScanDialogServices services = Services();
    // The system cannot add the first device: the list says so beside its type.
    services.canAdd = [](const device::DeviceInfo& info) { return info.UserName != "First"; };
    tools::ScanDialog2C dialog(std::move(services));
    dialog.Prepare(true);
    dialog.show();
    EXPECT_EQ(dialog.ScanList()->columnCount(), 7); // "ID" in manufacturer mode
    EXPECT_EQ(dialog.findChild<QTableWidget*>("connectors")->rowCount(), 1);

    dialog.findChild<QLineEdit*>("IP")->setText(QString::fromStdString(LoopbackAddress(31, 300)));
    dialog.StartRangeScan();
    EXPECT_EQ(messages, std::vector<QString>{"Please correct 'IpFrom'"});

    dialog.findChild<QLineEdit*>("IP")->setText(QString::fromStdString(LoopbackAddress(31, 4)));
    dialog.findChild<QLineEdit*>("IPTO")->setText(QString::fromStdString(LoopbackAddress(31, 1)));
    dialog.findChild<QPushButton*>("scan")->click();
    auto* addSelected = dialog.findChild<QPushButton*>("addSelectedBt");
    ASSERT_TRUE(ProcessUntil([&] { return addSelected->isEnabled(); }));
    ASSERT_EQ(dialog.ScanList()->rowCount(), 2);
    EXPECT_EQ(dialog.findChild<QLabel*>("scanneddev")->text(), "2");
    EXPECT_EQ(dialog.FromIp(), LoopbackAddress(31, 4));
    SaveToolSnapshot(dialog, "ScanDialog");

    dialog.AddSelected();
    EXPECT_EQ(messages.back(), "nothing selected");
    const int secondRow = dialog.ScanList()->item(0, 2)->text() == "Second" ? 0 : 1;
    EXPECT_TRUE(dialog.ScanList()->item(1 - secondRow, 3)->text().endsWith("(not supported)"));
    EXPECT_FALSE(dialog.ScanList()->item(secondRow, 3)->text().contains("not supported"));
    dialog.ScanList()->selectRow(secondRow);
    addSelected->click();
    ASSERT_TRUE(ProcessUntil([&] { return created.has_value(); }));
    ASSERT_EQ(created->Found.size(), 1u);
    EXPECT_EQ(created->Found[0].UserName, "Second");
    EXPECT_EQ(created->Probes.Size(), 4u);
    ASSERT_NE(created->Probes.Find("ETHER:" + LoopbackAddress(31, 2)), nullptr);
    EXPECT_EQ(created->Probes.Find("ETHER:" + LoopbackAddress(31, 2))->ComLink().GetState(), comm::ComConnected);
    EXPECT_EQ(dialog.Run().ProbeCount(), 0u);
}

// Each range field keeps what the user types, character for character: a text that is no address
// is refused where it is typed, in red and with a note that says so, and is never read as another
// address; "Start Scanning" refuses it, and the range kept with the settings stays the last one
// typed as addresses.
TEST_F(ScanDialogsTest, TheRangeFieldsRefuseWhatIsNoAddressAndChangeNothingTyped)
{
    std::string long311 = "10.0.0.1" + std::string(303, '1');
    const struct {
        std::string typed;
        bool refusedWhileTyping; // refused before the field is left
        bool refusedWhenLeft;
    } rows[] = {
        {"127.0.0.12", false, false},
        {"1.2.3.4.5", true, true},
        {"127.0.0.1/24", true, true},
        {"256.1.1.1", true, true},
        {"1..2.3.4", true, true},
        {"host-1", true, true},
        {long311, true, true},
        {"192.168.10", false, true},
    };
    tools::ScanDialog2C dialog(Services());
    dialog.SetRange(LoopbackAddress(35, 1), LoopbackAddress(35, 9));
    dialog.Prepare(true);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* note = dialog.findChild<QLabel*>("addressNote");
    ASSERT_NE(note, nullptr);
    const QColor red(255, 0, 0);
    for (const char* id : {"IP", "IPTO"}) {
        auto* field = dialog.findChild<QLineEdit*>(id);
        ASSERT_NE(field, nullptr) << id;
        for (const auto& row : rows) {
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, QString::fromStdString(row.typed));
            EXPECT_EQ(field->text().toStdString(), row.typed) << id;
            EXPECT_EQ(note->isVisible(), row.refusedWhileTyping) << id << ": " << row.typed;
            EXPECT_EQ(field->palette().color(QPalette::Text) == red, row.refusedWhileTyping) << id << ": " << row.typed;
            QTest::keyClick(field, Qt::Key_Tab); // the user leaves the field
            EXPECT_EQ(note->isVisible(), row.refusedWhenLeft) << id << ": " << row.typed;
            if (row.refusedWhenLeft) {
                EXPECT_TRUE(note->text().contains(QString::fromStdString(row.typed))) << note->text().toStdString();
            }
            EXPECT_EQ(field->text().toStdString(), row.typed) << id;
        }
        field->setText(QString::fromStdString(id == std::string("IP") ? LoopbackAddress(35, 1) : LoopbackAddress(35, 9)));
        EXPECT_FALSE(note->isVisible());
    }

    // A scan with a refused end starts nothing and keeps the range of the last addresses typed.
    auto* from = dialog.findChild<QLineEdit*>("IP");
    from->setFocus();
    from->selectAll();
    QTest::keyClicks(from, "127.0.0.1/24");
    QTest::mouseClick(dialog.findChild<QPushButton*>("scan"), Qt::LeftButton);
    EXPECT_EQ(messages, std::vector<QString>{"Please correct 'IpFrom'"});
    EXPECT_EQ(dialog.ScanList()->rowCount(), 0);
    EXPECT_EQ(dialog.FromIp(), LoopbackAddress(35, 1));
    EXPECT_EQ(dialog.ToIp(), LoopbackAddress(35, 9));
    EXPECT_EQ(from->text(), "127.0.0.1/24");
}

TEST_F(ScanDialogsTest, EasyScanConnectsTheFastScanDevicesByItself)
{
    AddDevice(LoopbackAddress(32, 1), 601, "Left");
    AddDevice(LoopbackAddress(32, 2), 602, "Right");
    addresses.Add(2, "192.168.10.5", "255.255.255.0", netscan::AddressDynamicPrimary);
    for (const std::string& ip : {LoopbackAddress(32, 1), LoopbackAddress(32, 2)}) {
        comm::PingListEntry entry;
        entry.ip = ip;
        pingList.push_back(entry);
    }
    tools::EasyScanC dialog(Services(), [](const std::string&) { return false; });
    dialog.SetConnectDelay(20);
    dialog.Prepare();
    dialog.show();
    EXPECT_TRUE(dialog.LogText().startsWith("Detecting 1 ethernet connectors\nFastscan detects 2 devices\n"));

    dialog.findChild<QPushButton*>("AUTOSCAN")->click();
    ASSERT_TRUE(ProcessUntil([&] { return dialog.LogText().contains("devices connected"); }));
    SaveToolSnapshot(dialog, "EasyScan");
    ASSERT_TRUE(ProcessUntil([&] { return created.has_value(); }));
    const QString log = dialog.LogText();
    const QString subnet = QString::fromStdString(testsupport::LoopbackBlock::OfThisProcess().Subnet(32));
    EXPECT_TRUE(log.contains("[1] ETHER:" + subnet));
    EXPECT_TRUE(log.contains("[2] ETHER:" + subnet));
    EXPECT_TRUE(log.contains("2 devices connected\nConnect to devices\ndone\n"));
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(created->Found.size(), 2u);
    // The devices take over this dialog's own probe connections.
    ASSERT_NE(created->Probes.Find("ETHER:" + LoopbackAddress(32, 1)), nullptr);
    EXPECT_EQ(created->Probes.Find("ETHER:" + LoopbackAddress(32, 1))->ComLink().GetState(), comm::ComConnected);
}

TEST_F(ScanDialogsTest, EasyScanWithoutConnectorsOrSelection)
{
    tools::EasyScanC dialog(Services(), {});
    dialog.Prepare();
    EXPECT_TRUE(dialog.LogText().contains("ERROR no ethernet connectors found, can't connect to devices\n"
                                          "=> Please check cables and network settings"));
    EXPECT_FALSE(dialog.findChild<QPushButton*>("AUTOSCAN")->isEnabled());
    dialog.ConnectCB(false);
    EXPECT_TRUE(dialog.LogText().contains("=> please check firewall settings\nplease select a connector"));
}

// While its scan runs the dialog ignores the mouse and offers no earlier results; Escape ends it
// at once, and the dialog's end stops the scan instead of waiting for the silent peers' time-outs
// and probing the addresses still to come.
TEST_F(ScanDialogsTest, ScanningDialogIgnoresTheMouseAndEscapeEndsItAtOnce)
{
    // Two rounds of parallel probes, each waiting for silent peers.
    std::vector<std::unique_ptr<SilentPeer>> peers;
    for (int host = 1; host <= 2 * netscan::kParallelProbes; ++host)
        peers.push_back(std::make_unique<SilentPeer>(LoopbackAddress(34, host), netscan::kDevicePort));
    const auto count = [&](int (SilentPeer::*of)() const) {
        int links = 0;
        for (const auto& peer : peers)
            links += (*peer.*of)();
        return links;
    };
    // The probes stay in their waits until the dialog has ended, whatever the pace of this test;
    // from then on they wait as long as they would for real peers.
    HeldSleeper probesWait;
    tools::ScanDialogServices services{{bench.pool, bench.executor, queue, probesWait}, addresses};
    services.config = Services().config;
    auto dialog = std::make_unique<tools::ScanDialog2C>(std::move(services));
    dialog->Prepare(true);
    dialog->show();
    auto* addAll = dialog->findChild<QPushButton*>("addAllBt");
    addAll->setEnabled(true); // as after an earlier scan
    dialog->findChild<QLineEdit*>("IP")->setText(QString::fromStdString(LoopbackAddress(34, 1)));
    dialog->findChild<QLineEdit*>("IPTO")->setText(
        QString::fromStdString(LoopbackAddress(34, 2 * netscan::kParallelProbes)));
    dialog->StartRangeScan();
    EXPECT_FALSE(addAll->isEnabled());
    // Expected, not asserted, so that the probes are released whatever the outcome.
    EXPECT_TRUE(ProcessUntil([&] { return dialog->testAttribute(Qt::WA_TransparentForMouseEvents); }));
    EXPECT_FALSE(dialog->findChild<QPushButton*>("scan")->isEnabled());
    EXPECT_TRUE(ProcessUntil([&] { return count(&SilentPeer::Accepted) == netscan::kParallelProbes; }));

    // The probes count their time-outs in steps, which a paused machine stretches as it stretches
    // the dialog's end: the end is bound by the steps the probes take meanwhile. A stopped probe
    // ends the step it is in and begins at most one more; the close settles once. An end that
    // waited for the time-outs would see each probe take some seventy steps.
    constexpr int kStepsOfStoppedProbes = 2 * netscan::kParallelProbes + 1;
    const int stepsBefore = probesWait.SleepsBegun();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    probesWait.Release();
    dialog.reset();
    EXPECT_LE(probesWait.SleepsBegun() - stepsBefore, kStepsOfStoppedProbes);
    EXPECT_TRUE(ProcessUntil([&] { return count(&SilentPeer::Open) == 0; }));
    EXPECT_EQ(count(&SilentPeer::Accepted), netscan::kParallelProbes) << "the second round was probed";
}

} // namespace

namespace {

// Both scan windows show their buttons, labels and column names whole in every language, at the
// size they open with ("Seriennummer", not "eriennumm"), and the help spells "devices".
TEST_F(ScanDialogsTest, EveryTextShowsWholeInEveryLanguage)
{
    addresses.Add(2, "192.168.10.5", "255.255.255.0", netscan::AddressDynamicPrimary);
    for (const shell::Language language :
         {shell::Language::English, shell::Language::German, shell::Language::Russian, shell::Language::Chinese}) {
        shell::SetLanguage(language);
        SCOPED_TRACE(int(language));
        tools::ScanDialog2C range(Services());
        range.Prepare(true);
        range.show();
        EXPECT_EQ(CutTexts(range), std::vector<std::string>{});
        if (language == shell::Language::English) {
            const auto labels = range.findChildren<QLabel*>();
            const auto help = std::find_if(labels.begin(), labels.end(), [](const QLabel* label) {
                return label->text().startsWith("Here you can scan for new devices.");
            });
            ASSERT_NE(help, labels.end());
            EXPECT_TRUE((*help)->text().contains("\nCurrently used devices were not affected.\n")) << "spelt right";
        }
        tools::EasyScanC easy(Services(), [](const std::string&) { return false; });
        easy.Prepare();
        easy.show();
        EXPECT_EQ(CutTexts(easy), std::vector<std::string>{});
    }
    shell::SetLanguage(shell::Language::English);
}

} // namespace
