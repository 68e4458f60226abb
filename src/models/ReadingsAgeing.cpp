#include "models/ReadingsAgeing.h"

namespace models {

void ReadingsAgeing::BatchSent(bool readsBlocks)
{
    valueIn_.store(false);
    batchReadsBlocks_.store(readsBlocks);
}

bool ReadingsAgeing::Renew(Ms now)
{
    if (!batchReadsBlocks_.load())
        return false;
    valueIn_.store(true);
    errorsSince_.store(0);
    renewedAt_.store(now);
    return true;
}

void ReadingsAgeing::BatchDealtWith(Ms now)
{
    if (!batchReadsBlocks_.load() || valueIn_.load())
        return;
    Ms none = 0;
    errorsSince_.compare_exchange_strong(none, now);
}

std::optional<ReadingsAgeing::Ms> ReadingsAgeing::AgeMs(Ms now) const
{
    const Ms at = renewedAt_.load();
    if (at == 0)
        return std::nullopt;
    return now - at;
}

bool ReadingsAgeing::OnlyErrorsFor(Ms boundMs, Ms now) const
{
    const Ms since = errorsSince_.load();
    return since != 0 && now - since >= boundMs;
}

} // namespace models
