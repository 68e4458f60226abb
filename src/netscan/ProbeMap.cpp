/*
 * Keeps scan probes in a vector of key and owner pairs, searched linearly, so that insertion order
 * survives; Add relies on Find to keep keys unique.
 */
#include "netscan/ProbeMap.h"

#include "base/Log.h"
#include "device/ConnString.h"
#include "model/StringHelpers.h"

namespace netscan {

ScanC* ProbeMap::Find(const std::string& key) const
{
    for (const auto& [entryKey, probe] : entries_)
        if (entryKey == key)
            return probe.get();
    return nullptr;
}

bool ProbeMap::Add(const std::string& key, std::unique_ptr<ScanC> probe)
{
    // On refusal the probe parameter dies with the call, which closes its connection.
    if (Contains(key))
        return false;
    entries_.emplace_back(key, std::move(probe));
    return true;
}

std::vector<std::string> ProbeMap::Keys() const
{
    std::vector<std::string> keys;
    for (const auto& entry : entries_)
        keys.push_back(entry.first);
    return keys;
}

std::vector<std::unique_ptr<ScanC>> ProbeMap::TakeAll()
{
    std::vector<std::unique_ptr<ScanC>> probes;
    for (auto& entry : entries_)
        probes.push_back(std::move(entry.second));
    // The entries hold only null pointers after the moves, so they must go before Find or ForEach
    // meets them.
    entries_.clear();
    return probes;
}

std::string ConnectionTextOf(const std::string& address)
{
    std::vector<int> parts;
    device::ConnString connection;
    // On failure the text stays as a new ConnString has it.
    if (model::ParseIPv4(address, parts))
        connection.Ethernet(parts);
    else
        SV_LOG(base::LogWarning, "ConnString::Ethernet: Cant Parse IP");
    return connection.Text;
}

} // namespace netscan
