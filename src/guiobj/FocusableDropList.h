#pragma once

// The selection list of device pages: entries of an integer key and a text, one of them shown
// (or none). A left press first takes the keyboard focus; a press on the display area runs
// WhenPush when it is set (else it opens the list like a press on the drop button). Picking an
// entry from the opened list runs WhenAction. GUI thread only.

#include "widgets/LazyPopupComboBox.h"

#include <functional>
#include <optional>

namespace guiobj {

class FocusableDropList : public widgets::LazyPopupComboBox {
public:
    explicit FocusableDropList(QWidget* parent = nullptr);

    void Add(int key, const QString& text);
    // Removes every entry; nothing is shown afterwards.
    void ClearList();
    void Remove(int position);
    int GetCount() const { return count(); }
    // Shows the entry with key; none is shown when no entry has it.
    void SetShown(int key);
    // The shown entry's key, or nothing.
    std::optional<int> GetShown() const;
    int KeyAt(int position) const;
    void HideDropButton(bool hide);
    bool IsDropButtonHidden() const { return dropHidden; }

    std::function<void()> WhenAction;
    std::function<void()> WhenPush;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool onDropButton(const QPoint& point) const;

    bool dropHidden = false;
};

} // namespace guiobj
