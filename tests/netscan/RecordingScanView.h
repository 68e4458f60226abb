/*
 * The callbacks append to histories or update the completion pair under one mutex, and the getters
 * return copies under the same mutex, so a test can poll Completions() on its own thread while a
 * scan still reports.
 */
#pragma once

// A scan view that records what the scan run showed; thread-safe.

#include "netscan/ScanView.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class RecordingScanView final : public netscan::ScanView {
public:
    void SetScanning(bool scanning) override
    {
        std::lock_guard guard(lock_);
        scanningChanges_.push_back(scanning);
    }
    void ShowProgress(int done, int total) override
    {
        std::lock_guard guard(lock_);
        progress_.emplace_back(done, total);
    }
    void ShowFoundDevice(const device::DeviceInfo& info, int foundCount) override
    {
        std::lock_guard guard(lock_);
        shown_.emplace_back(info.Con.Text, foundCount);
    }
    // Count and tally change under one lock, so whoever sees Completions() rise reads this scan's
    // count, or a later one's, from CompletedWith().
    void ScanCompleted(int foundCount) override
    {
        std::lock_guard guard(lock_);
        completedWith_ = foundCount;
        ++completions_;
    }

    int Completions() const
    {
        std::lock_guard guard(lock_);
        return completions_;
    }
    int CompletedWith() const
    {
        std::lock_guard guard(lock_);
        return completedWith_;
    }
    std::vector<std::pair<int, int>> Progress() const
    {
        std::lock_guard guard(lock_);
        return progress_;
    }
    std::vector<std::pair<std::string, int>> Shown() const
    {
        std::lock_guard guard(lock_);
        return shown_;
    }
    std::vector<bool> ScanningChanges() const
    {
        std::lock_guard guard(lock_);
        return scanningChanges_;
    }

private:
    // Mutable so that the const getters can lock it.
    mutable std::mutex lock_;
    // Nothing is cleared between scans: two scans started and closed leave true, false, true,
    // false.
    std::vector<bool> scanningChanges_;
    std::vector<std::pair<int, int>> progress_;
    std::vector<std::pair<std::string, int>> shown_;
    // Stays -1 until a scan completes, which tells "none completed" from a scan that found 0.
    int completedWith_ = -1;
    int completions_ = 0;
};
