#pragma once

// Places child widgets by their logical positions (LogPos words) inside their parent, now and
// whenever the parent is resized. One filter per parent does it. GUI thread only.

#include <QObject>

#include <cstdint>

class QWidget;

namespace guiobj {

class LogPosLayout : public QObject {
public:
    // Stores the position on child and places it when it has a parent.
    static void SetLogPos(QWidget& child, uint32_t hpos, uint32_t vpos);
    // The position stored on child; false when it has none.
    static bool GetLogPos(const QWidget& child, uint32_t& hpos, uint32_t& vpos);
    // Makes parent place its positioned children on every resize (installed once).
    static void Attach(QWidget& parent);
    // Places child in its parent's current area; children without a position stay put.
    static void Place(QWidget& child);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit LogPosLayout(QObject* parent) : QObject(parent) {}
};

} // namespace guiobj
