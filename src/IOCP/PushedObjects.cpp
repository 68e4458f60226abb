#include "IOCP/PushedObjects.h"

#include "IOCP/AspFrame.h"

#include <algorithm>

namespace iocp {

namespace {

std::uint32_t KeyOf(const ASPPacket& packet)
{
    return static_cast<std::uint32_t>(packet.Id()) | static_cast<std::uint32_t>(packet.Sid()) << 16;
}

} // namespace

void PushedObjects::Note(std::uint32_t key)
{
    if (keys_.Size() < kMax)
        keys_.Add(key);
}

void PushedObjects::Read(std::uint32_t key)
{
    if (reads_ == 0 || read_[(reads_ - 1) % kWitnesses] != key)
        read_[reads_++ % kWitnesses] = key;
}

bool PushedObjects::CanWitness(std::uint32_t key, std::uint32_t read) const
{
    return (key & 0xFFFF) != 0 && key != read && !Contains(key);
}

std::optional<std::uint32_t> PushedObjects::WitnessAfter(const std::uint8_t* packets, std::size_t lastAt) const
{
    const ASPPacket lastPacket(packets + lastAt);
    const std::uint32_t last = KeyOf(lastPacket);
    if (lastPacket.Kind() != AspKindRead || (last & 0xFFFF) == 0 || !Contains(last))
        return std::nullopt;
    std::optional<std::uint32_t> found;
    for (std::size_t at = 0; at < lastAt; at += ASPPacket(packets + at).Size())
        if (const ASPPacket packet(packets + at); packet.Kind() == AspKindRead && CanWitness(KeyOf(packet), last))
            found = KeyOf(packet);
    for (std::size_t back = 1; back <= std::min(reads_, kWitnesses) && !found; ++back)
        if (const std::uint32_t key = read_[(reads_ - back) % kWitnesses]; CanWitness(key, last))
            found = key;
    return found;
}

} // namespace iocp
