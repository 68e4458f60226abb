#pragma once

// A main window with simulated devices of the model families on loopback addresses, and the
// network road by which a scan adds a found device (the probe's open link handed over).

#include "MainWindowFixture.h"
#include "ModalAnswers.h"
#include "comm/ComClass.h"
#include "device/CDeviceHandler.h"
#include "device/DeviceConstants.h"
#include "device/ui/DeviceCtrl.h"
#include "guiobj/CBase.h"
#include "guiobj/CFactory.h"
#include "netscan/NetscanConstants.h"
#include "netscan/ScanC.h"
#include "netscan/Sleeper.h"
#include "shell/DeviceSystem.h"
#include "sim/DescriptionObjects.h"
#include "sim/Simulator.h"
#include "widgets/CBar.h"

#include <QAction>
#include <QLabel>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>

#include <gtest/gtest.h>

class SimWindowTest : public MainWindowTest {
protected:
    // Starts simulated devices of the given types on the addresses (all on port, or each on a
    // free port of its own), then opens the window.
    void OpenWithDevices(const std::vector<std::pair<std::string, int>>& devices, int port = 0)
    {
        std::string error;
        ASSERT_TRUE(description_.Load(SONVARD_SOURCE_DIR "/data/dspobj.xml", error)) << error;
        simulator_ = std::make_unique<sim::Simulator>(description_);
        simulator_->UseDeviceModels();
        for (const auto& [address, type] : devices)
            ASSERT_NE(simulator_->AddDevice(address, port, type, error), nullptr) << error;
        simulator_->Start();
        window_ = open();
    }

    void TearDown() override
    {
        if (window_) {
            window_->Devices().GUI_DeviceClose(2000);
            window_->EarlyClose();
            window_.reset();
        }
        if (simulator_)
            simulator_->Stop();
    }

    // Simulated device index found by a scan as product with serial, connected and, unless told
    // not to wait for it, loaded.
    int AddFound(int index, const std::string& product, int serial = -1, bool awaitLoad = true)
    {
        sim::SimDevice& simulated = simulator_->Device(index);
        comm::ComClass probe(window_->GetHandlerHost().GetIOCPPool(), window_->GetGuiExecutor());
        EXPECT_EQ(probe.Connect(0, simulated.Address(), simulated.Port()), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return probe.GetState() == comm::ComConnected; }, 5000));
        std::vector<int> ip(4);
        EXPECT_EQ(std::sscanf(simulated.Address().c_str(), "%d.%d.%d.%d", &ip[0], &ip[1], &ip[2], &ip[3]), 4);
        device::DeviceInfo info;
        info.Con.Ethernet(ip);
        info.DevName = product;
        info.Serial = serial;
        info.Kennung = 1;
        shell::DeviceSystem& devices = window_->Devices();
        devices.AddPhysicalDevice(info, &probe);
        const int devid = devices.GetDeviceIds().back();
        device::CDeviceHandler* handler = devices.FindDeviceHandler(devid);
        if (awaitLoad) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return (handler->GetStatus() & device::StatusOnline) != 0; }, 10000));
        }
        return devid;
    }

    // The user chooses entry in the menu of the device's tile: a right click on the tile, the
    // entry taken with the keyboard once the menu has opened.
    void ChooseOnTile(int devid, const char* entry)
    {
        auto& tile = dynamic_cast<deviceui::DeviceCtrl&>(*window_->Devices().FindDeviceHandler(devid)->GetControl());
        bool chosen = false;
        bool closed = false;
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            chooser.stop();
            QAction* action = menu->findChild<QAction*>(entry);
            if (action && action->isEnabled()) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                chosen = true;
            } else {
                menu->close();
            }
            closed = true;
        });
        chooser.start(20);
        const QPoint at = tile.rect().center();
        QTest::mousePress(&tile, Qt::RightButton, {}, at);
        QTest::mouseRelease(&tile, Qt::RightButton, {}, at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 5000)) << "no menu opened for " << entry;
        ASSERT_TRUE(chosen) << entry;
    }

    // The user chooses entry of the submenu titled menu in the menu of the device's tile: a right
    // click on the tile, the submenu and then the entry taken with the keyboard as each opens.
    void ChooseOnTile(int devid, const QString& submenu, const QString& entry)
    {
        const auto plain = [](const QAction* action) { return action->text().remove('&'); };
        bool chosen = false;
        bool closed = false;
        QTimer chooser;
        QMenu* opened = nullptr;
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || menu == opened)
                return;
            const QString wanted = opened ? entry : submenu;
            opened = menu;
            const QList<QAction*> actions = menu->actions();
            const auto found = std::find_if(actions.begin(), actions.end(), [&](QAction* a) { return plain(a) == wanted; });
            if (found == actions.end() || !(*found)->isEnabled()) {
                menu->close();
                closed = true;
                chooser.stop();
                return;
            }
            menu->setActiveAction(*found);
            QTest::keyClick(menu, wanted == submenu ? Qt::Key_Right : Qt::Key_Return);
            if (wanted == entry) {
                chosen = true;
                closed = true;
                chooser.stop();
            }
        });
        chooser.start(20);
        deviceui::DeviceCtrl& tile = Tile(devid);
        const QPoint at = tile.rect().center();
        QTest::mousePress(&tile, Qt::RightButton, {}, at);
        QTest::mouseRelease(&tile, Qt::RightButton, {}, at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 5000)) << "no menu opened";
        ASSERT_TRUE(chosen) << submenu.toStdString() << " > " << entry.toStdString();
    }

    // The simulated devices found as a scan finds them, probed side by side: each probe reads the
    // identity its device reports (versions, names, libraries) and the device is added with the
    // probe's link, connected and loaded. The devices must answer the probe (sim::PutProbeIdentity).
    // Their keys, in the order given (-1 for one not found).
    std::vector<int> AddScanned(const std::vector<int>& indexes)
    {
        netscan::SystemSleeper sleeper;
        struct Probe {
            std::unique_ptr<netscan::ScanC> scan;
            device::DeviceInfo info;
            std::future<int> result;
        };
        std::vector<Probe> probes(indexes.size());
        for (size_t i = 0; i < indexes.size(); ++i) {
            const sim::SimDevice& simulated = simulator_->Device(indexes[i]);
            Probe& probe = probes[i];
            probe.scan = std::make_unique<netscan::ScanC>(window_->GetHandlerHost().GetIOCPPool(),
                                                          window_->GetGuiExecutor(), sleeper, true);
            // The probes block as on the scan's threads; the window goes on meanwhile.
            probe.result = std::async(std::launch::async,
                                      [&probe, address = simulated.Address(), port = simulated.Port()] {
                                          return probe.scan->Scan(address, port, probe.info,
                                                                  netscan::kScanProbeTimeoutMs);
                                      });
        }
        const auto ready = [](const Probe& probe) {
            return probe.result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::all_of(probes.begin(), probes.end(), ready); },
                                    2 * netscan::kScanProbeTimeoutMs));
        std::vector<int> devids;
        shell::DeviceSystem& devices = window_->Devices();
        for (size_t i = 0; i < probes.size(); ++i) {
            if (probes[i].result.get() != netscan::ScanFound) {
                ADD_FAILURE() << "no device found at " << simulator_->Device(indexes[i]).Address();
                devids.push_back(-1);
                continue;
            }
            devices.AddPhysicalDevice(probes[i].info, &probes[i].scan->ComLink());
            devids.push_back(devices.GetDeviceIds().back());
        }
        for (int devid : devids) {
            device::CDeviceHandler* handler = devid == -1 ? nullptr : devices.FindDeviceHandler(devid);
            EXPECT_TRUE(handler && QTest::qWaitFor([&] { return (handler->GetStatus() & device::StatusOnline) != 0; },
                                                   10000));
        }
        return devids;
    }

    // Whether the window's job queue takes a new job within waitMs: false while a job holds it.
    bool JobQueueTakesAJob(int waitMs)
    {
        auto ran = std::make_shared<std::atomic<bool>>(false);
        window_->Jobs().Do([ran] { *ran = true; });
        return QTest::qWaitFor([&] { return ran->load(); }, waitMs);
    }

    // A planned device in the rack; its key.
    int AddPlanned(int type, const std::string& product, const std::string& name)
    {
        const int devid = PlanDevice(*window_, type, product, name);
        EXPECT_NE(devid, -1) << product;
        return devid;
    }

    // The text a simulated device holds in (id, sid), up to its first zero byte.
    std::string SimText(int index, uint16_t id, uint16_t sid)
    {
        const auto object = simulator_->Device(index).Store().Read(id, sid);
        if (!object)
            return {};
        std::string text(object->value.begin(), object->value.end());
        return text.substr(0, text.find('\0'));
    }

    // The simulated device's own name (9, 8), which its handler reads when it loads.
    void NameSimDevice(int index, const std::string& name)
    {
        std::vector<int32_t> words(4, 0);
        std::memcpy(words.data(), name.data(), std::min(name.size(), size_t(16)));
        simulator_->Device(index).Store().Put(sim::SimObject::Ints(9, 8, words));
    }

    // "Export System" and "Import System" as the user answers them: the system is saved to path;
    // the current system is left without storing it and the file's system is loaded.
    void ExportSystem(const std::string& path)
    {
        prompter_ = app::Prompter(false);
        ModalAnswers answers;
        answers.File(path);
        window_->ExportImportSystem(true);
        EXPECT_TRUE(answers.AllAnswered());
        prompter_ = app::Prompter(true);
    }
    void ImportSystem(const std::string& path)
    {
        prompter_ = app::Prompter(false);
        ModalAnswers answers;
        answers.Box(QMessageBox::No).File(path);
        window_->ExportImportSystem(false);
        EXPECT_TRUE(answers.AllAnswered());
        prompter_ = app::Prompter(true);
    }

    // What the window shows of a device: its tile, whether its handler is connected and online,
    // the page's online lamp (the bar graph of (60001, 43)), and the note above the device tabs
    // that says what the page shown waits for.
    deviceui::DeviceCtrl& Tile(int devid)
    {
        return dynamic_cast<deviceui::DeviceCtrl&>(*window_->Devices().FindDeviceHandler(devid)->GetControl());
    }
    bool Online(int devid)
    {
        const uint32_t both = device::StatusConnected | device::StatusOnline;
        return (window_->Devices().FindDeviceHandler(devid)->GetStatus() & both) == both;
    }
    // The widget of the page's first object of (id, sid) and the kind's type name, or null.
    template <typename Widget>
    static Widget* PageWidget(guiobj::CFactory& page, int id, int sid, const char* typeName)
    {
        std::vector<guiobj::CBase*> objects;
        page.CollectObjects(objects);
        for (guiobj::CBase* object : objects)
            if (object->init.id == id && object->init.sid == sid && object->GetTypeName() == std::string(typeName))
                return dynamic_cast<Widget*>(&object->GetWidget());
        return nullptr;
    }
    static CBar* OnlineLamp(guiobj::CFactory& page) { return PageWidget<CBar>(page, 60001, 43, "BARGRAPH"); }
    QLabel* LoadingNote() { return window_->findChild<QLabel*>("LoadingNote"); }
    // The load-all requests simulated device index received since its record was cleared.
    int LoadsAsked(int index = 0)
    {
        int loads = 0;
        for (const auto& frame : simulator_->Device(index).ReceivedFrames())
            for (const sim::ReceivedPacket& packet : frame)
                loads += packet.Kind() == 1 && packet.id == 1 && packet.sid == 100;
        return loads;
    }

    sim::DescriptionObjects description_;
    std::unique_ptr<sim::Simulator> simulator_;
    std::unique_ptr<app::Sonvard3> window_;
};
