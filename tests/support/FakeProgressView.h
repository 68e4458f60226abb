/*
 * Overrides store their argument in public fields and the getters read them back, so a test can
 * look at the state directly and play the user by setting canceled, which no method here sets to
 * true.
 */
#pragma once

// A progress window that only keeps what it was told.

#include "device/ProgressView.h"

#include <atomic>
#include <string>

namespace testsupport {

class FakeProgressView final : public device::ProgressView {
public:
    void Reset() override
    {
        // total, pos, open and canceled keep their values here; ClearCanceled is the method that
        // drops a Cancel.
        text.clear();
        cancelable = false;
    }
    void SetText(const std::string& t) override { text = t; }
    void SetTotal(int t) override { total = t; }
    void SetPos(int p) override { pos = p; }
    int GetPos() const override { return pos; }
    int GetTotal() const override { return total; }
    void Open() override { open = true; }
    void Close() override { open = false; }
    void SetCancelable(bool on) override { cancelable = on; }
    bool IsCanceled() const override { return canceled.load(); }
    void ClearCanceled() override { canceled = false; }

    std::string text;
    int total = 0;
    int pos = 0;
    bool open = false;
    bool cancelable = false;
    std::atomic<bool> canceled{false}; // the user's Cancel, from any thread
};

} // namespace testsupport
