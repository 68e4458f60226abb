#pragma once

// One drag over, or drop on, the designer: what is offered, whether this call is the drop itself,
// and whether the designer takes it (the cursor shows the answer while dragging).
// Drags inside the program carry ids, never addresses: a device key, a group id or the key of an
// amplifier tile, as text under the formats below. GUI thread only.

#include <QMimeData>
#include <QPoint>

namespace designer {

// Formats of the program's own drags.
inline constexpr const char* kDragDeviceFormat = "application/x-sonvard-dragdevice";         // a device tile
inline constexpr const char* kDragPhysDeviceFormat = "application/x-sonvard-dragphysdevice"; // the device tree
inline constexpr const char* kDragGroupFormat = "application/x-sonvard-draggroup";           // a group
inline constexpr const char* kAmpInternalFormat = "application/x-sonvard-ampinternal";       // an amplifier tile
inline constexpr const char* kSlotTextFormat = "MyAppData";

class DropClip {
public:
    DropClip(const QMimeData* data, bool isDrop) : data_(data), isDrop_(isDrop) {}

    const QMimeData* Data() const { return data_; }
    bool IsDrop() const { return isDrop_; }
    bool IsAccepted() const { return accepted_; }
    void Accept() { accepted_ = true; }
    void Reject() { accepted_ = false; }
    // True when the format is offered; the clip is accepted then.
    bool Accept(const char* format)
    {
        if (!data_ || !data_->hasFormat(QString::fromLatin1(format)))
            return false;
        accepted_ = true;
        return true;
    }
    // The int id carried under format; fallback when there is none.
    int IdOf(const char* format, int fallback = -1) const
    {
        bool ok = false;
        const int id = data_ ? data_->data(QString::fromLatin1(format)).toInt(&ok) : 0;
        return ok ? id : fallback;
    }
    bool CopyAction() const { return copy_; }
    void SetCopyAction() { copy_ = true; }

private:
    const QMimeData* data_;
    bool isDrop_;
    bool accepted_ = false;
    bool copy_ = false;
};

} // namespace designer
