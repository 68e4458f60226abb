// Feeds the network view's device table with records made from arbitrary bytes (what forged
// discovery replies and sweep results can carry) mixed with ageing, filtering and range texts.
// Whatever arrives, the table stays bounded and consistent.
#include "netscan/AddressPlans.h"
#include "netscan/DeviceTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Treats the input as a script for a table made fresh for each run. The first piece of each round
// picks an operation and carries its flags in its later bytes, and the operation draws further
// pieces as its texts. After every operation the table is refreshed and its size, MAC lengths,
// timeouts, times and numbering are checked; a failed check aborts, which the fuzzer reports as a
// crash.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Pieces of the input between zero bytes.
class Pieces {
public:
    Pieces(const uint8_t* data, size_t size) : text_(reinterpret_cast<const char*>(data), size) {}
    bool Empty() const { return pos_ >= text_.size(); }
    std::string Next()
    {
        if (Empty())
            return {};
        // Without a further zero byte, find gives npos and the minimum cuts the piece at the end
        // of the text. For "ab", zero, "c" the pieces are "ab" and "c", leaving pos_ at 5 for 4
        // bytes, so Empty compares with >=.
        const size_t end = std::min(text_.find('\0', pos_), text_.size());
        std::string piece(text_.substr(pos_, end - pos_));
        pos_ = end + 1;
        return piece;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

void CheckTable(const netscan::DeviceTable& table)
{
    check(table.Size() <= netscan::kMaxDeviceRows);
    int number = 1;
    for (const netscan::DeviceRow& row : table.Rows()) {
        check(row.mac.size() >= netscan::kMinMacLength);
        check(row.timeout <= netscan::kRefreshedRowLife);
        check(row.minTime <= row.maxTime);
        // Hidden rows use up no number: visible, hidden, visible must carry 1 and 2 on the visible
        // ones.
        if (!row.hidden)
            check(row.number == number++);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    netscan::DeviceTable table([] { return 7; });
    Pieces pieces(data, size);
    while (!pieces.Empty()) {
        const std::string op = pieces.Next();
        // An empty piece adds a record. Where char is signed, bytes from 0x80 up can give a
        // negative remainder, which lands in default.
        switch (op.empty() ? 0 : op[0] % 6) {
        case 0: {
            netscan::NetDeviceRecord record;
            record.Ip = pieces.Next();
            record.Mac = pieces.Next();
            record.Name = pieces.Next();
            record.Device = op.size() > 1 && op[1] & 1 ? netscan::kOtherDevice : netscan::kMakerDevice;
            record.Time = op.size() > 2 ? static_cast<signed char>(op[2]) : 0;
            record.ModuleType = op.size() > 3 ? op[3] % 4 : 0;
            table.AddOrUpdateDevice(record);
            break;
        }
        case 1: table.AgeRows(); break;
        case 2: table.RemoveForeignRows({pieces.Next()}); break;
        case 3: table.SetIncludeOther(op.size() > 1 && op[1] & 1); break;
        case 4: table.RefreshTable(); break;
        default: {
            const std::string from = pieces.Next();
            // The start is read in its own statement because the order in which arguments are
            // evaluated is not fixed.
            const auto plan = netscan::EnumerateRange(from, pieces.Next());
            check(plan.addresses.size() <= netscan::kMaxRangeAddresses);
            break;
        }
        }
        table.RefreshTable();
        CheckTable(table);
    }
    return 0;
}
