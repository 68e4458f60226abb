/*
 * Turns datagrams received during discovery into typed replies, and builds the texts of the
 * commands sent to devices. A datagram passes a size check, is matched by its first characters
 * against the rule table for its family ('*' or '#'), is split at that rule's separator, and is
 * then read by field position. Input that fails a step gives a default reply or no value, not an
 * error. The functions share no mutable state, and results hold their own copies of the text, so
 * the datagram may go away after parsing.
 */
#include "comm/DiscoveryProtocol.h"

#include "base/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

namespace comm {
namespace {

constexpr std::string_view kLegacyModuleType = "JUV-DSP";

enum class Keyword { DevInfo, DevInfoManufacturer, Debug, NotifyMac };

struct KeywordRule {
    std::string_view text;
    // The separator belongs to the rule: with ';' a name such as MY_BOX stays one field, with '_'
    // it would become two and shift the fields behind it.
    char separator;
    // Counts the keyword as field 0 and must cover each index read without a further check: 3
    // allows fields[2], 4 allows fields[3].
    size_t leastFields;
    Keyword keyword;
};

constexpr KeywordRule kStarRules[] = {
    {"*DEVINFO", '_', 3, Keyword::DevInfo},
    {"*DEBUG", '_', 2, Keyword::Debug},
};

constexpr KeywordRule kHashRules[] = {
    {"#DEVINFO", '_', 3, Keyword::DevInfo},
    {"#DEVINF2", '_', 4, Keyword::DevInfoManufacturer},
    {"#DEVINF3", ';', 4, Keyword::DevInfoManufacturer},
    {"#DEBUG", '_', 2, Keyword::Debug},
    {"#NOTIFY_MAC", '=', 2, Keyword::NotifyMac},
};

// Neighbouring separators count as one, so A__B gives two fields and an empty field moves the
// later ones forward. The views point into text, which must outlive them.
std::vector<std::string_view> splitDroppingEmpty(std::string_view text, char separator)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// Leading decimal digits; none, or a value beyond int, gives nothing.
std::optional<int> leadingNumber(std::string_view field)
{
    int value = 0;
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value, 10);
    // from_chars accepts a minus sign, so it is refused here. The test for an empty match comes
    // first because front() needs a non-empty field.
    if (ec != std::errc() || end == field.data() || field.front() == '-')
        return std::nullopt;
    return value;
}

// 100 and above is a slave, 1 to 99 a master; 0 or an unreadable number leaves the entry's role as
// it was.
void applyModuleNumber(PingListEntry& entry, std::string_view field)
{
    const int number = leadingNumber(field).value_or(0);
    if (number >= kModuleSlaveFirstNumber) {
        entry.moduleRole = ModuleSlave;
        entry.slaveNumber = number;
        entry.isSlave = true;
    } else if (number > 0) {
        entry.moduleRole = ModuleMaster;
        entry.masterNumber = number;
    }
}

// A manufacturer id read the lenient way: leading decimal digits, none gives 0. A number too large
// for an int names no installation.
std::optional<int> manufacturerNumber(std::string_view field)
{
    size_t end = 0;
    const int value = base::ScanInt(field, &end);
    if (end > 0)
        return value;
    // Nothing was taken as a number. A digit after the blanks and signs means there was one that
    // did not fit, which must not pass as 0; text such as abc does give 0.
    const size_t number = field.find_first_not_of(" +-");
    const bool overflowed = number != std::string_view::npos && field[number] >= '0' && field[number] <= '9';
    return overflowed ? std::nullopt : std::optional<int>(0);
}

// Where the main window finds the manufacturer id: field 3, except that the legacy module type
// carries module number and manufacturer only with exactly five fields and otherwise counts as
// manufacturer 0.
std::optional<int> mainWindowManufacturer(PingListEntry& entry, const std::vector<std::string_view>& fields)
{
    if (fields[1] != kLegacyModuleType)
        return manufacturerNumber(fields[3]);
    if (fields.size() != 5)
        return 0;
    applyModuleNumber(entry, fields[3]);
    return manufacturerNumber(fields[4]);
}

// Where the network view finds it: with five or more fields the module number comes first.
std::optional<int> networkViewManufacturer(PingListEntry& entry, const std::vector<std::string_view>& fields)
{
    if (fields.size() < 5)
        return manufacturerNumber(fields[3]);
    applyModuleNumber(entry, fields[3]);
    return manufacturerNumber(fields[4]);
}

DiscoveryReply identityReply(const KeywordRule& rule, const std::vector<std::string_view>& fields, int manufacturerId,
                             DiscoveryReader reader)
{
    DiscoveryReply reply;
    if (!IsMacText(fields[2]))
        return reply;
    PingListEntry& entry = reply.entry;
    entry.name = std::string(fields[1]);
    entry.mac = std::string(fields[2]);
    entry.ttl = kParsedEntryTtlMs;
    if (rule.keyword == Keyword::DevInfoManufacturer) {
        // The two readers can disagree on the same fields: for a type other than the legacy one,
        // with 5 and 12 as fields 3 and 4, the main window takes manufacturer 5, the network view
        // takes module 5 and manufacturer 12.
        const std::optional<int> id = reader == DiscoveryReader::MainWindow ? mainWindowManufacturer(entry, fields)
                                                                            : networkViewManufacturer(entry, fields);
        // An installation with id 12 accepts 12 and 0 but not 13. The entry is partly filled by
        // now, so a fresh reply is returned instead.
        if (!id || (*id != manufacturerId && *id != 0))
            return {};
    } else if (fields.size() > 3) {
        applyModuleNumber(entry, fields[3]);
    }
    reply.kind = DiscoveryReplyKind::Identity;
    return reply;
}

template <size_t N>
const KeywordRule* findRule(const KeywordRule (&rules)[N], std::string_view text)
{
    for (const KeywordRule& rule : rules) {
        // Only the beginning is compared, so field 0 may carry more characters after the keyword.
        // No text in a table begins with another, so their order does not matter.
        if (text.starts_with(rule.text))
            return &rule;
    }
    return nullptr;
}

bool isAddressNumber(int value) { return value >= 0 && value <= 255; }

} // namespace

DiscoveryPorts DiscoveryPortsFor(int manufacturerId)
{
    DiscoveryPorts ports;
    // An id that would leave the port range counts as none.
    const bool usable = manufacturerId > 0 && manufacturerId <= kMaxPort - kDiscoveryBasePort;
    ports.first = kDiscoveryBasePort + (usable ? manufacturerId : 0);
    // The two ports always differ: id 5 gives 3005 and 3000, id 1 gives 3001 and 3000, no id gives
    // 3000 and 3001.
    ports.second = ports.first == kDiscoveryBasePort ? kDiscoveryAlternatePort : kDiscoveryBasePort;
    return ports;
}

DiscoveryReply ParseDiscoveryReply(std::string_view datagram, int manufacturerId, DiscoveryReader reader)
{
    // The lower size limit also makes the front() calls below valid.
    if (datagram.size() < kMinInterpretedSize || datagram.size() > kMaxDatagramSize || datagram == "*PING"
        || datagram == "#PING")
        return {};
    const KeywordRule* rule = nullptr;
    if (datagram.front() == '*')
        rule = findRule(kStarRules, datagram);
    else if (datagram.front() == '#')
        rule = findRule(kHashRules, datagram);
    if (!rule)
        return {};
    const std::vector<std::string_view> fields = splitDroppingEmpty(datagram, rule->separator);
    if (fields.size() < rule->leastFields)
        return {};

    DiscoveryReply reply;
    switch (rule->keyword) {
    case Keyword::DevInfo:
    case Keyword::DevInfoManufacturer:
        return identityReply(*rule, fields, manufacturerId, reader);
    case Keyword::Debug:
        reply.kind = DiscoveryReplyKind::Debug;
        reply.text = std::string(fields[1]);
        return reply;
    case Keyword::NotifyMac:
        if (!IsMacText(fields[1]))
            return {};
        reply.kind = DiscoveryReplyKind::NotifyMac;
        reply.text = std::string(fields[1]);
        return reply;
    }
    return {};
}

bool IsMacText(std::string_view text)
{
    // Accepts printable ASCII without blanks, in whatever notation the device uses. Bytes above
    // 0x7F fail whether char is signed or not.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < '\x7F'; });
}

// Stricter than IsMacText: exactly 12 digits, so a MAC written with colons fails.
bool IsHexMac(std::string_view text)
{
    return text.size() == kHexMacLength
           && std::all_of(text.begin(), text.end(), [](char c) { return base::HexDigitValue(c) >= 0; });
}

std::optional<std::string> FormatChangeIpCommand(const std::array<int, 4>& address, std::string_view mac)
{
    if (!IsMacText(mac))
        return std::nullopt;
    for (int number : address) {
        if (!isAddressNumber(number))
            return std::nullopt;
    }
    char buffer[kCommandBufferSize];
    // The view need not end in a null character, which %s requires.
    const std::string macText(mac);
    const int length = std::snprintf(buffer, sizeof buffer, "*CHANGEIP=%.3d.%.3d.%.3d.%.3d:%s", address[0], address[1],
                                     address[2], address[3], macText.c_str());
    // A cut MAC would name another device.
    if (length < 0 || static_cast<size_t>(length) >= sizeof buffer)
        return std::nullopt;
    return std::string(buffer);
}

std::optional<std::string> FormatNotifyCommand(std::string_view mac)
{
    std::string command = "*NOTIFY=" + std::string(mac);
    // Same limit as the address command: at most 99 characters, and a longer command is refused
    // rather than cut.
    if (!IsMacText(mac) || command.size() >= kCommandBufferSize)
        return std::nullopt;
    return command;
}

// Swaps the leading character, so *NOTIFY= becomes #NOTIFY= for family '#'; an empty command stays
// empty.
std::string WithFamily(std::string command, char family)
{
    if (!command.empty())
        command.front() = family;
    return command;
}

} // namespace comm
