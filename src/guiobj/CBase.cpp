/*
 * Gives GUI objects their default behaviour and the walks over widget trees that write them as XML
 * or move them to a device. CopyFrom sets the hub before it runs the virtual Init, and enters the
 * subscriptions there only once Init has recorded them.
 */
#include "guiobj/CBase.h"

#include "guiobj/ErrorDialog.h"
#include "guiobj/GuiDescriptionWriter.h"

#include <QWidget>

namespace guiobj {

CBase::CBase() = default;

// Stops deliveries while the mailbox and descriptor still exist; members are destroyed after this
// body.
CBase::~CBase() { StopDispatch(); }

void CBase::SetZoom(float) {}

bool CBase::Init(int device, const CInit& descriptor)
{
    if (&descriptor != &init)
        init = descriptor;
    AddSubscription(device, descriptor.id, descriptor.sid);
    return true;
}

void CBase::Clear() {}

bool CBase::Refresh() { return false; }

std::string CBase::GetTypeName() const { return "base"; }

std::string CBase::WriteXml() const
{
    return WriteControlXml(init, GetTypeName(), WriteXmlChildren(GetWidget()));
}

void CBase::ShowErrors() { ShowErrorDialog(*this); }

int CBase::CopyFrom(const CBase& source)
{
    design = source.design;
    SetDispatcher(source.GetDispatcher());
    const auto& subscriptions = source.GetSubscriptions();
    const int device = subscriptions.empty() ? 0 : subscriptions.front().device;
    if (!Init(device, source.init))
        return -1;
    SubscribeAll();
    return 0;
}

CBase* CBase::FromWidget(QObject* widget) { return dynamic_cast<CBase*>(widget); }

std::string CBase::WriteXmlChildren(const QWidget& widget)
{
    std::string text;
    for (QObject* child : widget.children()) {
        // No descent here: the object's WriteXml writes its own children, and walking them again
        // would write them twice.
        if (const CBase* object = FromWidget(child))
            text += object->WriteXml();
        else if (const auto* plain = qobject_cast<const QWidget*>(child))
            text += WriteXmlChildren(*plain);
    }
    return text;
}

int SetDeviceTree(int device, QWidget* root)
{
    if (!root)
        return -1;
    for (QObject* child : root->children()) {
        if (CBase* object = CBase::FromWidget(child)) {
            // The device is set before Refresh, so that the value pulled is the new device's.
            object->SetDevice(device);
            object->Refresh();
        }
        // Deliberately no else: a GUI object is a widget too, and those nested in it must move as
        // well.
        if (auto* widget = qobject_cast<QWidget*>(child))
            SetDeviceTree(device, widget);
    }
    return 0;
}

} // namespace guiobj
