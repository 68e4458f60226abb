// Runs simulated devices that answer discovery, for manual tests and for the device simulator.
//
//   sv_sim_discovery_device [--manufacturer N] [--iface NAME [--prefix LEN]]
//                           --device TYPE,MAC,ADDRESS[,MODULE] ...
//
// Ports follow the manufacturer id (3000 + id, and 3001 or 3000). With --iface a change of
// address also moves the address on that interface (the process needs the right to do so).
// Events go to stdout ("READY", "NOTIFY <mac>", "CHANGEIP <mac> <address>"). Commands on stdin,
// one per line: "silent <device> 0|1", "send <device> #|* <text>", "quit". End of input quits.

#include "discovery/DiscoveryResponder.h"
#include "platform/Ipv4Address.h"

#include <cstdio>
#include <iostream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

// Turns the command line into a list of device identities, registers them with one
// DiscoveryResponder and then acts as its text front end. Two callbacks print what the responder
// reports, while the loop in main turns input lines into calls on it. A device is known by its
// position in options.devices in both directions, so that list keeps the order of the --device
// arguments and stays unchanged once the devices are added.
extern char** environ;

namespace {

struct Options {
    int manufacturer = 0;
    std::string iface;
    int prefix = 24;
    std::vector<sim::SimDeviceIdentity> devices;
};

// Empty parts in the middle are kept, but one after a final separator is not: "A,,B" gives three
// parts and "A,B," gives two.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

bool parseDevice(const std::string& text, int manufacturer, sim::SimDeviceIdentity& out)
{
    const auto parts = split(text, ',');
    if (parts.size() < 3)
        return false;
    const auto address = platform::ParseIpv4(parts[2]);
    if (!address)
        return false;
    out.typeName = parts[0];
    out.mac = parts[1];
    out.address = *address;
    // Without a fourth part the identity keeps its own default module number.
    if (parts.size() > 3)
        out.moduleNumber = std::atoi(parts[3].c_str());
    // 0 means no manufacturer was given, so the identity's default id stands.
    if (manufacturer != 0)
        out.manufacturerId = manufacturer;
    return true;
}

bool parseOptions(int argc, char** argv, Options& options)
{
    // Device texts are parsed only after all options are read, so --manufacturer also applies to a
    // --device placed before it.
    std::vector<std::string> deviceTexts;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--manufacturer")
            options.manufacturer = std::atoi(value.c_str());
        else if (name == "--iface")
            options.iface = value;
        else if (name == "--prefix")
            options.prefix = std::atoi(value.c_str());
        else if (name == "--device")
            deviceTexts.push_back(value);
        else
            return false;
    }
    for (const std::string& text : deviceTexts) {
        sim::SimDeviceIdentity identity;
        if (!parseDevice(text, options.manufacturer, identity))
            return false;
        options.devices.push_back(identity);
    }
    // Options come in name and value pairs, so with the program name argc must be odd; an even
    // count means a last name without its value, which the loop above never looked at.
    return !options.devices.empty() && argc % 2 == 1;
}

// Runs ip directly, without a shell, and blocks until it ends. The first argument is the program's
// own name, as argv[0]. True only for a normal exit with status 0; a failed start or death by a
// signal gives false.
bool runIp(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "ip", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::cerr << "usage: sv_sim_discovery_device [--manufacturer N] [--iface NAME [--prefix LEN]] "
                     "--device TYPE,MAC,ADDRESS[,MODULE] ...\n";
        return 2;
    }
    const int first = 3000 + options.manufacturer;
    // The second port differs from the first in every case: manufacturer 5 gives 3005 and 3000,
    // manufacturer 0 gives 3000 and 3001.
    sim::DiscoveryResponder responder(first, first == 3000 ? 3001 : 3000);
    for (const auto& device : options.devices)
        responder.AddDevice(device);
    responder.SetWhenNotify([&](size_t device) {
        std::cout << "NOTIFY " << options.devices[device].mac << std::endl;
    });
    responder.SetWhenChangeIp([&](size_t device, uint32_t address) {
        // The current address comes from the responder because options.devices still holds the one
        // from the command line, which is out of date after a first change.
        const std::string oldAddress = platform::FormatIpv4(responder.AddressOf(device));
        const std::string newAddress = platform::FormatIpv4(address);
        const std::string prefix = "/" + std::to_string(options.prefix);
        // Without an interface no command runs and the change is accepted. Otherwise the new
        // address is added only if the old one was removed, and the event is printed only when
        // both succeeded.
        if (!options.iface.empty()
            && (!runIp({"ip", "addr", "del", oldAddress + prefix, "dev", options.iface})
                || !runIp({"ip", "addr", "add", newAddress + prefix, "dev", options.iface})))
            return false;
        std::cout << "CHANGEIP " << options.devices[device].mac << ' ' << newAddress << std::endl;
        return true;
    });
    if (!responder.Start()) {
        std::cerr << "cannot open the discovery ports\n";
        return 1;
    }
    // std::endl flushes, so a program reading through a pipe sees the event at once.
    std::cout << "READY" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string command;
        size_t device = 0;
        in >> command >> device;
        // Checked before the device number, which quit does not need.
        if (command == "quit")
            break;
        if (device >= options.devices.size())
            continue;
        if (command == "silent") {
            int on = 0;
            in >> on;
            responder.SetSilent(device, on != 0);
        } else if (command == "send") {
            char family = '#';
            std::string text;
            in >> family >> std::ws;
            // The rest of the line is the text, inner spaces included: "send 0 * a b" sends "a b"
            // with family '*'.
            std::getline(in, text);
            responder.SendText(device, text, family);
        }
    }
    responder.Stop();
    return 0;
}
