/*
 * Builds a device from a network namespace, a simulator holding its TCP listener and a responder
 * answering discovery. Start creates the namespace first, then opens the sockets inside it. A
 * later change of address runs from the responder's callback into MoveTo, which moves namespace
 * address and listener together.
 */
#include "NamespaceDevice.h"

#include "comm/DiscoveryProtocol.h"
#include "platform/Ipv4Address.h"
#include "platform/TcpSocket.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr int kDeviceType = 110;
constexpr int kConnectWaitMs = 2000;

} // namespace

NamespaceDevice::NamespaceDevice(TestNetwork& net, const sim::ObjectSource& objects, std::string mac,
                                 std::uint32_t address)
    : net_(net), mac_(std::move(mac)), address_(address), simulator_(objects)
{
    simulator_.AllowNonLoopback();
}

NamespaceDevice::~NamespaceDevice()
{
    // The responder stops first, since its callback reaches into the simulator through MoveTo.
    if (responder_)
        responder_->Stop();
    simulator_.Stop();
}

std::unique_ptr<NamespaceDevice> NamespaceDevice::Start(TestNetwork& net, const sim::ObjectSource& objects,
                                                        int manufacturer, int subnet, const char* address, int index,
                                                        Options options)
{
    // Twelve digits and the terminator: index 3 gives 02B4E9000003. An index above 255 would not
    // fit.
    char mac[13];
    std::snprintf(mac, sizeof mac, "02B4E90000%02X", index);
    const std::uint32_t first = platform::ParseIpv4(address).value_or(0);
    std::unique_ptr<NamespaceDevice> device(new NamespaceDevice(net, objects, mac, first));
    char colons[18];
    std::snprintf(colons, sizeof colons, "02:b4:e9:00:00:%02x", index);
    device->ns_ = net.AddDevice(subnet, first, colons);
    EXPECT_FALSE(device->ns_.empty()) << address;
    if (device->ns_.empty())
        return nullptr;
    const comm::DiscoveryPorts ports = comm::DiscoveryPortsFor(manufacturer);
    device->responder_ = std::make_unique<sim::DiscoveryResponder>(ports.first, ports.second);
    device->responder_->AddDevice({"DSP-8", device->mac_, first, options.module, std::nullopt});
    device->responder_->SetRebindDelay(0, options.rebindDelay);
    // The callback holds the plain pointer because the local unique_ptr is moved out on return,
    // while the object itself stays put.
    NamespaceDevice* self = device.get();
    device->responder_->SetWhenChangeIp([self](std::size_t, std::uint32_t to) { return self->MoveTo(to); });
    bool started = false;
    // A socket belongs to the namespace it is created in, so listener and responder must both
    // start in here.
    net.RunIn(device->ns_, [&] {
        std::string error;
        started = device->simulator_.AddDevice(address, kListenerPort, kDeviceType, error) != nullptr;
        device->simulator_.Start();
        started = started && device->responder_->Start();
    });
    EXPECT_TRUE(started) << address;
    return started ? std::move(device) : nullptr;
}

bool NamespaceDevice::MoveTo(std::uint32_t address)
{
    std::string error;
    // The namespace takes the new address first, so that the listener has it to bind to. Index 0
    // is the simulator's only device.
    if (!net_.MoveAddress(ns_, address_.load(), address) || !simulator_.MoveDevice(0, platform::FormatIpv4(address), error))
        return false;
    // Stored only after both moves succeed; on failure Address() keeps reporting the old one.
    address_ = address;
    return true;
}

std::string NamespaceDevice::Address() const { return platform::FormatIpv4(address_.load()); }

bool ListensAt(const std::string& address)
{
    platform::TcpSocket socket;
    return socket.StartConnect(address, NamespaceDevice::kListenerPort) >= 0
           && socket.WaitConnected(kConnectWaitMs) == 0;
}
