#pragma once

// The scale of the device pages and the standard font in one run: 1.0 until the user settings
// choose "mid" (1.5) or "high" (2.0). The choice can be made until the user settings close for
// the first time; the pages are zoomed only when the factor changes, so closing the dialog
// again never enlarges them once more. GUI thread.

#include <optional>

namespace shell {

enum class ScreenScaleChoice { Normal, Mid, High };

inline constexpr int kStandardFontHeight = 12;

class ScreenScale {
public:
    double Factor() const { return factor_; }
    // The standard font's height: int(factor x 12).
    int FontHeight() const { return static_cast<int>(factor_ * kStandardFontHeight); }
    // Whether the dialog still offers the choice.
    bool IsChoiceOpen() const { return choiceOpen_; }
    // The dialog closed with this choice (none: nothing chosen); the choice ends. Returns the
    // zoom to apply to the open pages, none when the factor stays.
    std::optional<double> Close(std::optional<ScreenScaleChoice> choice);

    static double FactorOf(ScreenScaleChoice choice);

private:
    double factor_ = 1.0;
    bool choiceOpen_ = true;
};

} // namespace shell
