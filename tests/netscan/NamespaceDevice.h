#pragma once

// A simulated device in a network namespace of its own on a subnet of the test network: it
// answers discovery and listens on TCP; a change of address meant for its MAC moves the
// namespace's address, the listener and the answers.
// Threading: made and dropped on the test thread; the change of address comes on the
// responder's thread.

#include "comm/TestNetwork.h"
#include "discovery/DiscoveryResponder.h"
#include "sim/Simulator.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class NamespaceDevice {
public:
    static constexpr int kListenerPort = 2000;

    struct Options {
        std::optional<int> module;
        std::chrono::milliseconds rebindDelay{0}; // how long it takes to answer from a new address
    };

    // A device whose MAC is 02B4E90000 and the index in two hexadecimal digits, answering on the
    // discovery ports of the manufacturer; null (with a test failure) when it cannot start.
    static std::unique_ptr<NamespaceDevice> Start(TestNetwork& net, const sim::ObjectSource& objects, int manufacturer,
                                                  int subnet, const char* address, int index, Options options);
    ~NamespaceDevice();
    NamespaceDevice(const NamespaceDevice&) = delete;
    NamespaceDevice& operator=(const NamespaceDevice&) = delete;

    const std::string& Mac() const { return mac_; }
    // The address it has now, dotted.
    std::string Address() const;

private:
    NamespaceDevice(TestNetwork& net, const sim::ObjectSource& objects, std::string mac, std::uint32_t address);
    bool MoveTo(std::uint32_t address);

    TestNetwork& net_;
    std::string ns_;
    const std::string mac_;
    std::atomic<std::uint32_t> address_;
    sim::Simulator simulator_;
    std::unique_ptr<sim::DiscoveryResponder> responder_;
};

// Whether a TCP connection to the device port at the address comes up.
bool ListensAt(const std::string& address);
