#pragma once

// The look of a page's edit field: text colour, background colours of its states (normal,
// disabled, focused, invalid) and four edge images drawn over its frame (normal, mouse over,
// focused, disabled). The numeric and the text fields share it; the attribute readers fill it
// from "Color", "PaperCol", "DisabledCol", "FocusCol", "InvalidCol" and "EdgeStylepath".
// GUI thread only.

#include <QColor>
#include <QImage>

#include <array>

class QLineEdit;

namespace guiobj {

class CInit;

struct EditLook {
    // An invalid colour keeps Qt's.
    QColor text, paper, disabled, focus, invalid;
    // A null image leaves that state's plain frame.
    std::array<QImage, 4> edges;

    // The colours of the field's state into its palette.
    void ApplyColors(QLineEdit& field, bool invalidValue) const;
    // The edge image of the field's state over the field (call from its paint event).
    void PaintEdge(QLineEdit& field) const;
};

// The look's attributes of a control: each present one replaces its part.
void ReadEditLook(const CInit& descriptor, EditLook& look);

} // namespace guiobj
