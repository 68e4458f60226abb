// A device found and loaded, then moved by each of the network view's IP changes (the double
// click, "Auto " and "Expert "), as a user does it in the running program: the simulated device
// takes its new address on loopback in a network namespace of the test's own and answers there,
// and its Device List entry follows it: green again at the new address, without a scan, and still
// one entry, and its page reads the new address, whether or not its model publishes its address
// when it is back. Each change runs at a screen scale and in a language of the program.

#include "ScreenScaleChoice.h"
#include "SimWindowFixture.h"
#include "WindowClicks.h"
#include "app/DeviceViews.h"
#include "comm/DiscoveryProtocol.h"
#include "comm/TestNetwork.h"
#include "discovery/DiscoveryResponder.h"
#include "platform/Ipv4Address.h"
#include "shell/Translation.h"
#include "tools/IpChangeDialogs.h"
#include "tools/UDPDeviceListC.h"

#include "ModalSteps.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace ip_change_follow_window {

namespace {

enum class ChangePath { Single, Auto, Expert };

struct Model {
    const char* product;
    int type;
};
// Back at a new address, the first publishes its address again, the second does not.
constexpr Model kNvP24sx{"NV-P24SX", 111};
constexpr Model kNvK34s{"NV-K3-4S", 107};

struct FollowCase {
    const char* name;
    ChangePath path;
    shell::Language language;
    const char* scale;
    Model model;
};

const FollowCase kCases[] = {
    {"single_en_high", ChangePath::Single, shell::Language::English, "high", kNvP24sx},
    {"single_en_k3", ChangePath::Single, shell::Language::English, "normal", kNvK34s},
    {"auto_de_high", ChangePath::Auto, shell::Language::German, "high", kNvP24sx},
    {"expert_ru_high", ChangePath::Expert, shell::Language::Russian, "high", kNvK34s},
    {"expert_zh_normal", ChangePath::Expert, shell::Language::Chinese, "normal", kNvP24sx},
};

constexpr int kManufacturer = 2;
const char* const kFirst = "127.0.11.32";
const char* const kTypedAddress = "127.0.11.99";
const char* const kMac = "02B4E9000B20";
// A second device that answers discovery from the same address, so that both are "Invalid".
const char* const kTwinMac = "02B4E9000B21";
enum DeviceColumn { ColIp = 1, ColValidity = 2 };
// A moved device is green again within a reconnect and a load; left alone it stays red for
// minutes. The bound only keeps a machine run two tests per core from failing the test.
constexpr int kFollowBoundMs = 30000;

// The modal widget of class W once it shows, or null.
template <typename W>
W* ShownModal()
{
    auto* modal = qobject_cast<W*>(QApplication::activeModalWidget());
    return modal && modal->isVisible() ? modal : nullptr;
}

class IpChangeFollowWindowTest : public SimWindowTest, public testing::WithParamInterface<FollowCase> {
protected:
    void SetUp() override
    {
        SimWindowTest::SetUp();
        const std::string why = TestNetwork::Unavailable();
        if (!why.empty())
            GTEST_SKIP() << "skipped: " << why;
        ASSERT_TRUE(net_.Create(1)) << "could not build the test network";
        ASSERT_TRUE(net_.EnterPc());
        entered_ = true;
        ASSERT_TRUE(net_.PcIp({"link", "set", "lo", "up"}));
        shell::SetLanguage(GetParam().language);
        prompter_ = app::Prompter(false); // the view's own dialogs and boxes
    }
    void TearDown() override
    {
        SimWindowTest::TearDown();
        if (responder_)
            responder_->Stop();
        responder_.reset();
        if (entered_)
            net_.Leave();
        shell::SetLanguage(shell::Language::English);
        QApplication::setFont(font_);
    }

    // The simulated device answers discovery as kMac from kFirst and moves where it is told; with
    // a twin, a second device answers from the same address.
    void StartDiscovery(bool twin)
    {
        const comm::DiscoveryPorts ports = comm::DiscoveryPortsFor(kManufacturer);
        responder_ = std::make_unique<sim::DiscoveryResponder>(ports.first, ports.second);
        const uint32_t first = platform::ParseIpv4(kFirst).value_or(0);
        const char* const product = GetParam().model.product;
        responder_->AddDevice({product, kMac, first, std::nullopt, std::nullopt});
        if (twin)
            responder_->AddDevice({product, kTwinMac, first, std::nullopt, std::nullopt});
        sim::Simulator* simulator = simulator_.get();
        responder_->SetWhenChangeIp([simulator](std::size_t device, std::uint32_t address) {
            std::string refused;
            return device != 0 || simulator->MoveDevice(0, platform::FormatIpv4(address), refused);
        });
        ASSERT_TRUE(responder_->Start());
    }

    QString Cell(const char* mac, int column) const
    {
        const tools::UDPDeviceListC& view = *window_->NetworkView();
        const int row = view.Devices().FindRowByMac(mac);
        const QTableWidgetItem* item = row < 0 ? nullptr : view.DeviceGrid()->item(row, column);
        return item ? item->text() : QString();
    }

    // The change of the case, as the user makes it in the open view; every dialog and box it
    // opens is answered through the window system.
    void ChangeAddress(tools::UDPDeviceListC& view)
    {
        bool reported = false;
        std::deque<ModalSteps::Step> steps;
        switch (GetParam().path) {
        case ChangePath::Single:
            steps.push_back([] {
                auto* dialog = ShownModal<tools::IpChangeDialog>();
                if (!dialog)
                    return false;
                QLineEdit& field = *dialog->NewIpEdit();
                field.selectAll();
                QTest::keyClicks(&field, kTypedAddress);
                ClickOnMiddle(*dialog->findChild<QPushButton*>("ok"));
                return true;
            });
            break;
        case ChangePath::Auto:
            steps.push_back([] {
                auto* dialog = ShownModal<tools::AutoIpChangeDialog>();
                if (dialog)
                    ClickOnMiddle(*dialog->findChild<QPushButton*>("ok"));
                return dialog != nullptr;
            });
            break;
        case ChangePath::Expert:
            steps.push_back([] {
                auto* dialog = ShownModal<tools::ExpertIpChangeDialog>();
                if (!dialog)
                    return false;
                QSpinBox& start = *dialog->StartIp();
                start.selectAll();
                QTest::keyClicks(&start, "99");
                ClickOnMiddle(*dialog->findChild<QPushButton*>("ok"));
                return true;
            });
            break;
        }
        steps.push_back([&reported] {
            auto* box = ShownModal<QMessageBox>();
            if (!box || box->buttons().isEmpty())
                return false;
            reported = true;
            ClickOnMiddle(*box->buttons().front());
            return true;
        });
        ModalSteps answers(std::move(steps));
        const int row = view.Devices().FindRowByMac(kMac);
        switch (GetParam().path) {
        case ChangePath::Single: {
            QTableWidget& grid = *view.DeviceGrid();
            QWidget& cells = *grid.viewport();
            const QPoint at = grid.visualItemRect(grid.item(row, ColIp)).center();
            QWindow* frame = view.windowHandle();
            QTest::mouseDClick(frame, Qt::LeftButton, {}, frame->mapFromGlobal(cells.mapToGlobal(at)));
            break;
        }
        case ChangePath::Auto: ClickOnMiddle(*view.findChild<QPushButton*>("autoIP")); break;
        case ChangePath::Expert:
            ClickOnMiddle(*view.findChild<QPushButton*>("all"));
            ClickOnMiddle(*view.findChild<QPushButton*>("expertIP"));
            break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.AllRan() && !view.Changes().IsBusy(); }, 60000))
            << "the change did not run to its report";
        EXPECT_TRUE(reported);
    }

    TestNetwork net_;
    bool entered_ = false;
    std::unique_ptr<sim::DiscoveryResponder> responder_;
    const QFont font_ = QApplication::font();
};

TEST_P(IpChangeFollowWindowTest, TheDeviceListEntryFollowsTheDeviceToItsNewAddress)
{
    const bool autoChange = GetParam().path == ChangePath::Auto;
    const Model model = GetParam().model;
    ASSERT_NO_FATAL_FAILURE(OpenWithDevices({{kFirst, model.type}}, netscan::kDevicePort));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery(autoChange));
    ChooseScreenScale(*window_, GetParam().scale);
    NameSimDevice(0, "Delay Tower 32");
    const int devid = AddFound(0, model.product, 5321);
    ASSERT_TRUE(Online(devid));
    const QColor green(0, 255, 0);
    // The user looks at the device's page, which reads its address.
    app::DeviceViews& views = window_->GetDeviceViews();
    views.ShowDeviceTab(devid);
    guiobj::CFactory* page = views.DevicePage(devid);
    ASSERT_NE(page, nullptr);
    QLabel* address = PageWidget<QLabel>(*page, device::DeviceObject::kHandlerControl, 45, "LABEL");
    ASSERT_NE(address, nullptr) << "the page has no address";
    ASSERT_TRUE(QTest::qWaitFor([&] { return address->text() == kFirst; }, 5000)) << address->text().toStdString();

    QAction* entry = MenuEntry(*window_, "Tools", "Network View");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    tools::UDPDeviceListC& view = *window_->NetworkView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const char* const before = autoChange ? "Invalid" : "Valid";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell(kMac, ColValidity) == shell::Translate(before).c_str(); }, 10000))
        << Cell(kMac, ColValidity).toStdString();

    ASSERT_NO_FATAL_FAILURE(ChangeAddress(view));
    const std::string moved = simulator_->Device(0).Address();
    ASSERT_NE(moved, kFirst) << "the device did not move";
    if (!autoChange) {
        EXPECT_EQ(moved, kTypedAddress);
    }
    EXPECT_EQ(Cell(kMac, ColIp).toStdString(), moved);
    view.CloseView();

    device::CDeviceHandler& handler = *window_->Devices().FindDeviceHandler(devid);
    const bool followed = QTest::qWaitFor(
        [&] {
            return handler.GetDeviceInfo().Con.GetAddress() == moved && Online(devid)
                   && Tile(devid).LampColor() == green;
        },
        kFollowBoundMs);
    EXPECT_TRUE(followed) << "the entry at " << handler.GetDeviceInfo().Con.GetAddress() << ", "
                          << (Online(devid) ? "online" : "not online") << ", the device at " << moved;
    EXPECT_EQ(window_->Devices().GetDeviceIds(), std::vector<int>{devid}) << "one entry for the device";
    EXPECT_TRUE(QTest::qWaitFor([&] { return address->text() == QString::fromStdString(moved); }, kFollowBoundMs))
        << "the page reads " << address->text().toStdString();
    // The pointer rests on the entry, which tells the new address.
    deviceui::DeviceCtrl& tile = Tile(devid);
    QTest::mouseMove(tile.windowHandle() ? tile.windowHandle() : tile.window()->windowHandle(),
                     tile.window()->mapFromGlobal(tile.mapToGlobal(tile.rect().center())));
    EXPECT_TRUE(tile.toolTip().contains(QString::fromStdString("Con=" + moved))) << tile.toolTip().toStdString();
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
    window_->grab().save(QStringLiteral(SONVARD_BINARY_DIR "/test-output/app/ip-change-followed-%1.png")
                             .arg(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Changes, IpChangeFollowWindowTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace ip_change_follow_window
