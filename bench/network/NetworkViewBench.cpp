// The network view drawing 250 refreshed discovery rows (goal: under 50 ms, a twentieth of the
// refresh period; anchor: a plain table of the same shape given the same texts and drawn).

#include "netscan/ConnectorTable.h"
#include "netscan/HostProbes.h"
#include "netscan/Sleeper.h"
#include "tools/UDPDeviceListC.h"

#include "RatioReporter.h"

#include <QApplication>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Returns an empty list rather than nullopt, so the view gets an adapter table that was read but
// holds no rows, whatever machine runs the benchmark.
class NoAdapters final : public netscan::AddressTable {
public:
    std::optional<std::vector<netscan::AddressTableRow>> Read() const override { return std::vector<netscan::AddressTableRow>{}; }
};

// Answers every probe at once with a fixed value, so no network traffic or name lookup enters the
// measured time.
class NoHosts final : public netscan::HostProbes {
public:
    int Ping(const std::string&, const comm::EchoSource&) override { return -1; }
    std::string MacOf(const std::string&) override { return "0"; }
    std::string NameOf(const std::string&) override { return "---"; }
};

std::vector<comm::PingListEntry> Replies(int count)
{
    std::vector<comm::PingListEntry> replies;
    for (int i = 0; i < count; ++i) {
        comm::PingListEntry entry;
        const int host = i % 10 == 9 ? i - 1 : i;
        entry.ip = "10.0." + std::to_string(host / 250) + "." + std::to_string(host % 250 + 1);
        entry.mac = "02B4E9" + std::to_string(100000 + i);
        entry.name = "AMP" + std::to_string(i);
        entry.port = 3001;
        replies.push_back(entry);
    }
    return replies;
}

// Every device answers one broadcast; the view takes the replies and draws the table.
void BM_ViewRefresh(benchmark::State& state)
{
    NoAdapters adapters;
    NoHosts hosts;
    netscan::SystemSleeper sleeper;
    tools::UDPDeviceListC view({hosts, adapters, sleeper, {}, 7, {}, {}, true, 1});
    view.Execute(3007, 3000);
    view.OpenView();
    const auto replies = Replies(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (const auto& reply : replies)
            view.OnUdpDevice(reply);
        // The second pass takes events that handling the first ones may have queued. The anchor
        // also makes two passes, which keeps the two times comparable.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Reports how many rows the grid really holds, so a run that drew too few shows up in the
    // output.
    state.counters["rows"] = view.DeviceGrid()->rowCount();
    view.EarlyClose(false);
}
BENCHMARK(BM_ViewRefresh)->Arg(250)->Unit(benchmark::kMillisecond);

// Anchor: a shown table of the view's shape whose cells are given the replies' texts.
void BM_PlainTableRefresh(benchmark::State& state)
{
    NoAdapters adapters;
    NoHosts hosts;
    netscan::SystemSleeper sleeper;
    // This view is never opened or given replies; it only supplies the column count and the grid
    // size for the plain table.
    tools::UDPDeviceListC view({hosts, adapters, sleeper, {}, 7, {}, {}, true, 1});
    const int columns = view.DeviceGrid()->columnCount();
    const auto replies = Replies(static_cast<int>(state.range(0)));
    QTableWidget table(static_cast<int>(replies.size()), columns);
    // An equal size keeps the visible area, and so the painting, alike in both benchmarks.
    table.resize(view.DeviceGrid()->size());
    table.show();
    // The round number is one of the four texts, so the cells showing it change in every iteration
    // and need drawing again.
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int row = 0; row < table.rowCount(); ++row) {
            const auto& reply = replies[static_cast<size_t>(row)];
            const QString texts[] = {QString::fromStdString(reply.name), QString::fromStdString(reply.ip),
                                     QString::fromStdString(reply.mac), QString::number(round)};
            // The four texts repeat across the columns, so column 5 shows the address like column
            // 1. Items are created in the first round, when item() returns null, and the table
            // owns them; later rounds only set their text.
            for (int column = 0; column < columns; ++column)
                if (QTableWidgetItem* cell = table.item(row, column))
                    cell->setText(texts[column % 4]);
                else
                    table.setItem(row, column, new QTableWidgetItem(texts[column % 4]));
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PlainTableRefresh)->Arg(250)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform when constructed. The final 0 leaves
    // a value already in the environment untouched.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    return benchsupport::RunAndPrint(argc, argv, [](const benchsupport::RatioReporter& reporter) {
        // The /250 in both names is the suffix the library adds for Arg(250), so a changed
        // argument must be changed here too.
        reporter.PrintAgainst("network view refresh of 250 rows", "BM_ViewRefresh/250", "BM_PlainTableRefresh/250", 50,
                              "ms");
    });
}
