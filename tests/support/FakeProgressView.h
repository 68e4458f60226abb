#pragma once

// A progress window that only keeps what it was told.

#include "device/ProgressView.h"

#include <string>

namespace testsupport {

class FakeProgressView final : public device::ProgressView {
public:
    void Reset() override { text.clear(); }
    void SetText(const std::string& t) override { text = t; }
    void SetTotal(int t) override { total = t; }
    void SetPos(int p) override { pos = p; }
    int GetPos() const override { return pos; }
    int GetTotal() const override { return total; }
    void Open() override { open = true; }
    void Close() override { open = false; }
    void SetCancelable(bool) override {}
    bool IsCanceled() const override { return false; }
    void ClearCanceled() override {}

    std::string text;
    int total = 0;
    int pos = 0;
    bool open = false;
};

} // namespace testsupport
