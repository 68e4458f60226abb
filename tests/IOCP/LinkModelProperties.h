#pragma once

// The properties one run of the link model keeps, each stated on the peer's own account
// (LinkModelRecord.h) and what the program saw, never on the link's record. The bound is the
// link's (8 s); a tick is the live cycle's (100 ms).

#include "LinkModelProgram.h"
#include "LinkModelRecord.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace linkmodel {

struct LinkTimes {
    std::uint32_t boundMs;
    std::uint32_t keepAliveMs;
    std::uint32_t flushMs;
};

class PropertyCheck {
public:
    PropertyCheck(const PeerRecord& record, const Program& program, LinkTimes times);

    // A frame left with `packets` requests (g); a keep-alive is leaving (k), before and after the
    // record took it.
    void FrameLeft(Time now, int packets);
    void KeepAliveLeaving(Time now);
    void KeepAliveLeft(Time now);
    // A read of an object of the cycle left, after the record took it (e).
    void CycleReadLeft(std::uint32_t key, Time now);
    // A packet of the peer reached the program through the link (f).
    void Delivered(const Emission& emission, std::size_t receivedBefore, Time now);
    // The deadlines of (b), (e) and the keep-alive, at now; while the link is up.
    void Look(Time now);
    // The earliest moment a deadline of Look passes.
    std::optional<Time> NextLook() const;
    // The link was lost at `at` (a).
    void Lost(Time at);
    // At the end: every load's and Repush's outcome (d).
    void Outcomes();

    // The first break of each property broken, and their letters.
    const std::string& Violation() const { return violation_; }
    const std::string& Broken() const { return broken_; }
    // The latest loss the bound allows, less the time it came by (b), for the figures.
    std::optional<std::int64_t> LossMarginMs() const { return lossMarginMs_; }
    // Whether the link was lost where (a) allows it of a peer that answers.
    bool LossExcused() const { return lossExcused_; }

private:
    void Violate(Time now, const std::string& text);
    std::optional<Time> LossDue() const;
    std::optional<Time> KeepAliveDue() const;
    std::optional<Time> ReadDue(const CycleRead& read) const;

    const PeerRecord& record_;
    const Program& program_;
    const LinkTimes times_;
    std::optional<Time> lastFrame_;
    std::string violation_;
    std::string broken_;
    std::optional<std::int64_t> lossMarginMs_;
    bool lossExcused_ = false;
};

} // namespace linkmodel
