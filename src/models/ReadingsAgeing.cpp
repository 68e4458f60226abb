/*
 * A reading's slot is its index in the constructor's list, and serves both as array index and as
 * bit number in the batch masks. A value takes two steps: ValueCame stamps arrivedAt_, and Shown
 * later moves the stamps that Arrived copied into shownAt_, from which AgeMs works. Separately,
 * BatchSent, ErrorCame and BatchDealtWith gather the outcome of a batch, and JudgeBatch turns it
 * into the clock that OnlyErrorsFor measures.
 */
#include "models/ReadingsAgeing.h"

#include <algorithm>

namespace models {

ReadingsAgeing::ReadingsAgeing(const std::vector<model::Obj>& readings)
    : readings_(readings.begin(), readings.begin() + std::ptrdiff_t(std::min(readings.size(), kMaxReadings)))
{
}

std::size_t ReadingsAgeing::SlotOf(model::Obj key) const
{
    const auto found = std::find(readings_.begin(), readings_.end(), key);
    return found == readings_.end() ? kNone : std::size_t(found - readings_.begin());
}

unsigned ReadingsAgeing::BitsOf(const std::vector<model::Obj>& reads) const
{
    unsigned bits = 0;
    for (const model::Obj key : reads)
        if (const std::size_t slot = SlotOf(key); slot != kNone)
            bits |= 1u << slot;
    return bits;
}

void ReadingsAgeing::BatchSent(const std::vector<model::Obj>& reads)
{
    // Cleared before the new masks go in, so that JudgeBatch does not take the old batch's end for
    // the new one's.
    batchDealtAt_.store(0);
    batchErrors_.store(0);
    batchReads_.store(BitsOf(reads));
}

void ReadingsAgeing::ForgetBatch()
{
    batchDealtAt_.store(0);
    batchReads_.store(0);
}

void ReadingsAgeing::ValueCame(model::Obj key, Ms now)
{
    if (const std::size_t slot = SlotOf(key); slot != kNone)
        arrivedAt_[slot].store(now);
}

void ReadingsAgeing::ErrorCame(model::Obj key)
{
    if (const std::size_t slot = SlotOf(key); slot != kNone)
        batchErrors_.fetch_or(1u << slot);
}

void ReadingsAgeing::BatchDealtWith(Ms now) { batchDealtAt_.store(now); }

void ReadingsAgeing::JudgeBatch()
{
    const Ms dealtAt = batchDealtAt_.exchange(0);
    const unsigned reads = batchReads_.load();
    if (dealtAt == 0 || reads == 0)
        return;
    // Reads 101 with errors 001 leave slot 2 without an error, which stops the clock.
    if ((batchErrors_.load() & reads) != reads) {
        errorsSince_.store(0); // a value answered one of its reads
        return;
    }
    Ms none = 0;
    // Set only while it is 0, so later batches of errors keep the first one's time.
    errorsSince_.compare_exchange_strong(none, dealtAt);
}

ReadingsAgeing::Arrivals ReadingsAgeing::Arrived() const
{
    Arrivals arrivals{};
    for (std::size_t slot = 0; slot < readings_.size(); ++slot)
        arrivals[slot] = arrivedAt_[slot].load();
    return arrivals;
}

void ReadingsAgeing::Shown(const Arrivals& arrivals)
{
    for (std::size_t slot = 0; slot < readings_.size(); ++slot)
        if (arrivals[slot] > shownAt_[slot].load())
            shownAt_[slot].store(arrivals[slot]);
}

std::optional<ReadingsAgeing::Ms> ReadingsAgeing::AgeMs(Ms now) const
{
    std::optional<Ms> oldest;
    // A slot still at 0 was never shown and adds no age.
    for (std::size_t slot = 0; slot < readings_.size(); ++slot)
        if (const Ms at = shownAt_[slot].load(); at != 0)
            oldest = std::min(oldest.value_or(at), at);
    if (!oldest)
        return std::nullopt;
    return now - *oldest;
}

bool ReadingsAgeing::OnlyErrorsFor(Ms boundMs, Ms now) const
{
    const Ms since = errorsSince_.load();
    return since != 0 && now - since >= boundMs;
}

}  // namespace models
