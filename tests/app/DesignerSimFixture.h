#pragma once

// The main window with simulated devices of several families, each found on the network and
// added as a scan adds it, and the rack designer that shows them.

#include "SimWindowFixture.h"
#include "designer/DCtrl.h"
#include "designer/Sonvard3Test1.h"

#include <QDockWidget>
#include <QTest>

#include <cstring>
#include <optional>
#include <vector>

class DesignerSimTest : public SimWindowTest {
protected:
    struct Peer {
        const char* address;
        int type;
        const char* product;
    };

    // Opens the window with one simulated device per peer, each found and added; devids_ holds
    // their keys in the same order.
    void OpenWithPeers(const std::vector<Peer>& peers)
    {
        peers_ = peers;
        std::vector<std::pair<std::string, int>> devices;
        for (const Peer& peer : peers)
            devices.emplace_back(peer.address, peer.type);
        OpenWithDevices(devices);
        for (size_t i = 0; i < peers.size(); ++i)
            devids_.push_back(AddFound(static_cast<int>(i), peers[i].product));
    }

    designer::Sonvard3Test1& Designer() const { return window_->Designer().Designer(); }

    // The designer's pane undocked at a size, shown and active, as a user works in it; null when
    // it does not come.
    QDockWidget* FloatDesignerPane(QSize size) const
    {
        auto* pane = window_->findChild<QDockWidget*>("NewGroupManager");
        if (!pane)
            return nullptr;
        pane->setFloating(true);
        pane->resize(size);
        pane->show();
        pane->activateWindow();
        return QTest::qWaitForWindowActive(pane) ? pane : nullptr;
    }

    template <typename T = designer::DCtrl>
    T* TileOf(int key) const
    {
        const int index = Designer().FindCtrl(key);
        return index < 0 ? nullptr : dynamic_cast<T*>(Designer().Tiles()[static_cast<size_t>(index)].data());
    }

    // The first int the simulated device of a peer holds in (id, sid).
    std::optional<int> SimInt(size_t peer, int id, int sid) const
    {
        const auto held = simulator_->Device(static_cast<int>(peer)).Store().Read(id, sid);
        if (!held || held->value.size() < 4)
            return std::nullopt;
        int value = 0;
        std::memcpy(&value, held->value.data(), 4);
        return value;
    }

    std::vector<Peer> peers_;
    std::vector<int> devids_;
};
