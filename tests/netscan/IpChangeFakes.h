#pragma once

// Devices that take (or ignore) the address changes sent to them and answer discovery from
// their new address when asked, and time that passes only in sleeps.

#include "netscan/IpChangeRun.h"
#include "netscan/Sleeper.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class FakeChangedDevices final : public netscan::IpChangeSender {
public:
    struct Sent {
        std::string address;
        std::string mac;
        int port = 0;
    };

    bool SendChangeIp(const std::array<int, 4>& address, const std::string& mac, int port) override
    {
        std::lock_guard guard(lock);
        if (!ports.contains(port))
            return false;
        const std::string text = std::to_string(address[0]) + "." + std::to_string(address[1]) + "."
                                 + std::to_string(address[2]) + "." + std::to_string(address[3]);
        sent.push_back({text, mac, port});
        if (!silent.contains(mac))
            moved[mac] = text;
        return true;
    }
    void AskForReplies() override
    {
        std::map<std::string, std::string> answering;
        {
            std::lock_guard guard(lock);
            ++asks;
            answering = moved;
        }
        for (const auto& [mac, ip] : answering)
            if (answer)
                answer(mac, ip);
        if (onAsk)
            onAsk();
    }
    std::vector<Sent> SentChanges() const
    {
        std::lock_guard guard(lock);
        return sent;
    }

    std::function<void(const std::string& mac, const std::string& ip)> answer;
    std::function<void()> onAsk; // further answers to each request
    std::set<std::string> silent;
    std::set<int> ports{3001, 3000};
    std::atomic<int> asks{0};

private:
    mutable std::mutex lock;
    std::vector<Sent> sent;
    std::map<std::string, std::string> moved;
};

// Adds up the time slept without sleeping.
class CountingSleeper final : public netscan::Sleeper {
public:
    void SleepMs(int ms) override { slept += ms; }
    std::atomic<int> slept{0};
};
