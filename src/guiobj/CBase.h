#pragma once

// The base of every GUI object: a widget joined with a subscriber of device parameters. It
// holds the control's descriptor (CInit), the design flag and the subscriptions, and declares
// the operations the page machinery calls. CBaseT<W> joins it with the widget class W.
//
// Life of a page object: the description reader makes template objects (descriptor, hub, no
// subscription); a device's page clones them (CopyFrom runs the kind's Init, which subscribes
// to the null device) and moves every subscription to the device (SetDeviceTree).
//
// Threading: GUI thread only, except that values published on a worker thread reach the
// object's dispatch parts there; those only post them to the GUI thread (see GuiDispatch).

#include "guiobj/CInit.h"
#include "guiobj/DeliveryMailbox.h"
#include "model/CDispatchObject0.h"

#include <memory>
#include <string>

class QWidget;

namespace guiobj {

class CBase : public model::CDispatchObject0 {
public:
    CBase();
    CBase(const CBase&) = delete;
    CBase& operator=(const CBase&) = delete;
    ~CBase() override;

    // Places child's widget inside this object's widget; context is not used. 0.
    virtual int AddChild(CBase* child, int context) = 0;
    // Positions the widget by the descriptor's position words and returns it.
    virtual QWidget& ApplyPos() = 0;
    virtual void SetZoom(float factor);
    // Drawn at a sheet's scale (a tile): the object's texts take the largest font at which they
    // fit its box, at every size it is given. Kinds that show no text ignore it.
    virtual void FitTextsToBox() {}
    // The attribute reader. Here: copies the descriptor (unless it is the object's own) and
    // records one subscription (device, id, sid) without entering it at the hub. True.
    virtual bool Init(int device, const CInit& descriptor);
    virtual void Clear();
    // Pulls the bound parameter's current value; false when the object shows no value.
    virtual bool Refresh();
    // A new object of the same kind and element type, copied with CopyFrom; null on failure.
    virtual std::unique_ptr<CBase> Clone() const = 0;
    virtual std::string GetTypeName() const;
    // The `control` element of this object and the GUI objects below its widget.
    virtual std::string WriteXml() const;
    // The dialog listing the errors the hub records for the object's parameters.
    virtual void ShowErrors();

    virtual QWidget& GetWidget() = 0;
    virtual const QWidget& GetWidget() const = 0;

    // Design flag and hub of source, then Init with source's first device (0 without a
    // subscription) and descriptor, then SubscribeAll. 0, or negative when that fails.
    int CopyFrom(const CBase& source);

    // The GUI object a widget belongs to, or null.
    static CBase* FromWidget(QObject* widget);
    // The `control` texts of every GUI object below widget, through plain widgets.
    static std::string WriteXmlChildren(const QWidget& widget);

    DeliveryMailbox& Mailbox() { return mailbox_; }

    CInit init;
    bool design = false;

private:
    DeliveryMailbox mailbox_;
};

// Moves the subscriptions of every GUI object below root (depth first, through plain widgets)
// to device and refreshes it. 0, or -1 for a null root.
int SetDeviceTree(int device, QWidget* root);

// The copy that every kind's Clone makes: a new K, CopyFrom(source), null when that fails.
template <typename K>
std::unique_ptr<CBase> CloneAs(const K& source)
{
    auto copy = std::make_unique<K>();
    if (copy->CopyFrom(source) < 0)
        return nullptr;
    return copy;
}

} // namespace guiobj
