/*
 * Counts load-alls without a marker, unanswered markers and pushes under one lock; MarkerAnswered
 * and EndPush ask ClosesNow whether the last of them has ended, which closes the gate and so tells
 * a single caller to derive.
 */
#include "models/LoadGate.h"

namespace models {

void LoadGate::BeginLoad()
{
    std::lock_guard guard(lock_);
    open_ = true;
    ++loadsBeforeMarker_;
}

void LoadGate::MarkerSent(Marker marker)
{
    std::lock_guard guard(lock_);
    markers_.push_back(marker);
    // Markers of paths that load nothing come here too, so the count may already be 0 and must not
    // go negative.
    if (loadsBeforeMarker_ > 0)
        --loadsBeforeMarker_;
}

LoadGate::Answer LoadGate::MarkerAnswered()
{
    std::lock_guard guard(lock_);
    Answer answer;
    if (!markers_.empty()) {
        answer.marker = markers_.front();
        markers_.pop_front();
    }
    answer.derive = ClosesNow();
    return answer;
}

void LoadGate::BeginPush()
{
    std::lock_guard guard(lock_);
    open_ = true;
    ++pushes_;
}

bool LoadGate::EndPush()
{
    std::lock_guard guard(lock_);
    if (pushes_ > 0)
        --pushes_;
    return ClosesNow();
}

void LoadGate::Reset()
{
    std::lock_guard guard(lock_);
    open_ = false;
    loadsBeforeMarker_ = 0;
    markers_.clear();
    pushes_ = 0;
}

bool LoadGate::IsOpen() const
{
    std::lock_guard guard(lock_);
    return open_;
}

bool LoadGate::IsIdle() const
{
    std::lock_guard guard(lock_);
    return !open_ && loadsBeforeMarker_ == 0 && markers_.empty() && pushes_ == 0;
}

// The caller must hold lock_, which cannot be taken twice.
bool LoadGate::ClosesNow()
{
    if (!open_ || loadsBeforeMarker_ > 0 || !markers_.empty() || pushes_ > 0)
        return false;
    open_ = false;
    return true;
}

} // namespace models
