#pragma once

// Small fakes for the tool dialogs' tests.

#include "device/GuiExecutor.h"
#include "netscan/ConnectorTable.h"
#include "netscan/HostProbes.h"
#include "netscan/Sleeper.h"
#include "platform/Ipv4Address.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <functional>

class FakeAddressTable final : public netscan::AddressTable {
public:
    std::vector<netscan::AddressTableRow> rows;
    void Add(std::int32_t index, const char* address, const char* mask, std::uint32_t type)
    {
        rows.push_back({index, *platform::ParseIpv4(address), *platform::ParseIpv4(mask), type});
    }
    std::optional<std::vector<netscan::AddressTableRow>> Read() const override { return rows; }
};

// The Qt GUI thread for the logic layers; construct on the GUI thread.
class QtTestGui final : public device::GuiExecutor {
public:
    bool IsGuiThread() const override { return QThread::currentThread() == context_.thread(); }
    void Post(int, std::function<void()> fn) override
    {
        QMetaObject::invokeMethod(&context_, std::move(fn), Qt::QueuedConnection);
    }

private:
    QObject context_;
};

// No host answers the echo.
class SilentHosts final : public netscan::HostProbes {
public:
    int Ping(const std::string&, const comm::EchoSource&) override { return -1; }
    std::string MacOf(const std::string&) override { return "0"; }
    std::string NameOf(const std::string&) override { return "---"; }
};

// Sleeps at most a few milliseconds.
class ShortSleeper final : public netscan::Sleeper {
public:
    void SleepMs(int ms) override { real.SleepMs(std::min(ms, 5)); }
    netscan::SystemSleeper real;
};

// Runs the event loop until done() or the time is up.
inline bool ProcessUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
