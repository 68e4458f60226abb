/*
 * Answers discovery from values a test sets and keeps its requests as a count or a list. The mutex
 * covers the address set and the notified pairs, while the two atomics work without it.
 */
#pragma once

#include "comm/DiscoveryHost.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Records what discovery asks of the main window.
class FakeDiscoveryHost : public comm::DiscoveryHost {
public:
    bool IsIpInUse(const std::string& ip, bool connectedOnly) override
    {
        std::lock_guard lock(mutex);
        // Listed addresses count only for connectedOnly queries; any other query gets false.
        return connectedOnly && connectedIps.count(ip) > 0;
    }
    void ScheduleNotifyDelivery(std::chrono::milliseconds) override { ++scheduled; }
    bool AreDevicesAvailable() override { return devicesAvailable; }
    void BroadcastNotify(uint32_t low, uint32_t high) override
    {
        std::lock_guard lock(mutex);
        notified.emplace_back(low, high);
    }

    // Tests need it too when touching connectedIps or notified while discovery may still call in.
    std::mutex mutex;
    std::set<std::string> connectedIps;
    std::atomic<int> scheduled{0};
    std::atomic<bool> devicesAvailable{true};
    std::vector<std::pair<uint32_t, uint32_t>> notified;
};
