#pragma once

// What the device handlers' live-data cycle asks of the running program: automatic reconnect is
// on, whether the updater writes libraries into devices, and a device is watched while its page
// is the device tab shown or the meter bridge is open.
// GUI thread only, like the cycle.

#include "models/LivePoller.h"

#include <functional>

namespace app {

class AppLiveSettings final : public models::LiveDataSettings {
public:
    explicit AppLiveSettings(std::function<bool(int devid)> watched, std::function<bool()> libraryUpdating = {})
        : watched_(std::move(watched)), libraryUpdating_(std::move(libraryUpdating))
    {
    }

    bool IsAutomaticReconnect() const override { return true; }
    bool IsLibraryUpdateRunning() const override { return libraryUpdating_ && libraryUpdating_(); }
    bool IsWatched(int devid) const override { return !watched_ || watched_(devid); }

private:
    std::function<bool(int)> watched_;
    std::function<bool()> libraryUpdating_;
};

} // namespace app
