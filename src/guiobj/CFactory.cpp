#include "guiobj/CFactory.h"

#include "base/Log.h"
#include "guiobj/CObjectBase.h"
#include "guiobj/GuiDescription.h"
#include "guiobj/GuiDescriptionWriter.h"
#include "guiobj/GuiObjectRegistry.h"
#include "guiobj/GuiReaderCodes.h"
#include "guiobj/IIRDiagramObj.h"
#include "model/CDispatchBase.h"

#include <QEvent>

#include <cmath>

namespace guiobj {

CFactory::CFactory() { type = -1; }

CFactory::~CFactory() { Clear(); }

bool CFactory::Init(int, const CInit&) { return true; }

// Last first: an object comes after the object it sits in, so each goes while its parent is
// still there and leaves it as it is deleted. It is not taken out of its parent first: taking
// a widget out of a window walks that window's whole focus chain, which for a page in the main
// window is every widget of every page. An object that holds a GUI object of another table
// (moved there after it was made) hands it over to nobody rather than delete it.
void CFactory::Clear()
{
    while (!objects_.empty()) {
        QWidget& widget = objects_.back()->GetWidget();
        for (QObject* child : widget.children()) {
            if (FromWidget(child))
                static_cast<QWidget*>(child)->setParent(nullptr);
        }
        objects_.pop_back();
    }
}

bool CFactory::Refresh()
{
    for (const auto& object : objects_)
        object->Refresh();
    return true;
}

std::unique_ptr<CBase> CFactory::Clone() const { return ClonePage(); }

std::unique_ptr<CFactory> CFactory::ClonePage() const
{
    auto page = std::make_unique<CFactory>();
    page->CDispatchObject0::SetDispatcher(GetDispatcher());
    page->CloneTree(page.get(), this);
    return page;
}

std::string CFactory::GetTypeName() const { return "FACTORY"; }

std::string CFactory::WriteXml() const { return WriteFileXml(WriteXmlDesc()); }

std::string CFactory::WriteXmlDesc() const { return WritePageXml(*this, WriteXmlChildren(*this)); }

int CFactory::GetDeviceType() const { return type; }

CBase* CFactory::CreateObjectOf(ElementType elementType, const CInit& descriptor, bool designFlag)
{
    std::unique_ptr<CBase> object = GuiObjectRegistry::Instance().Create(descriptor.type, elementType);
    if (!object)
        return nullptr;
    if (designFlag)
        object->design = true;
    objects_.push_back(std::move(object));
    return objects_.back().get();
}

namespace {

// The reader's code for a page's body: 0, or that of its first top-level control that fails to
// read (read gives the control's own code; a failing nested control is only left out).
int BodyResult(const GuiPageDesc& page, const std::function<int(const GuiBodyEntry&)>& read)
{
    for (const GuiBodyEntry& entry : page.controls) {
        const int result = read(entry);
        if (result >= 0)
            continue;
        if (entry.inGroup) {
            SV_LOG(0, "CFactory::ParseXML0: Error parsing controlgroup ret= ", result, " desc=", page.desc);
            return kErrControlGroup;
        }
        SV_LOG(0, "CFactory::ParseXML0: Error parsing control ret= ", result, " desc=", page.desc);
        return kErrBodyControl;
    }
    return 0;
}

} // namespace

int CFactory::ParseXML0(const GuiPageDesc& page)
{
    static_cast<model::listinfo&>(*this) = page.head;
    designMode = designMode || page.design;
    return BodyResult(page, [this](const GuiBodyEntry& entry) {
        return ParseXMLObject0(entry.control, nullptr, entry.deviceType);
    });
}

int CFactory::CheckXML0(const GuiPageDesc& page, const model::CDispatchBase* hub)
{
    return BodyResult(page, [hub](const GuiBodyEntry& entry) {
        ElementChoice choice;
        return CheckControl(entry.control, entry.deviceType, hub, choice);
    });
}

int CFactory::CheckControl(const GuiControlDesc& control, int32_t deviceType, const model::CDispatchBase* hub,
                           ElementChoice& choice)
{
    const model::ObjectList* list = hub ? hub->GetTypeLists().FindList(static_cast<uint32_t>(deviceType)) : nullptr;
    if (!list) {
        SV_LOG(0, "CFactory::ParseXMLObject0: No objectlist found for device type ", deviceType, " id ",
               control.idRead, " sid ", control.sidRead);
        return kErrNoObjectList;
    }
    choice = ChooseElementType(list->FindObject(control.init.ObjectKey()));
    if (!choice.creatable || !GuiObjectRegistry::Instance().IsRegistered(control.init.type, choice.type))
        return choice.failCode;
    return control.broken ? kErrControlContent : 0;
}

int CFactory::ParseXMLObject0(const GuiControlDesc& control, CBase* parent, int32_t deviceType)
{
    ElementChoice choice;
    const int checked = CheckControl(control, deviceType, GetDispatcher(), choice);
    if (checked < 0)
        return checked;
    CBase* object = CreateObjectOf(choice.type, control.init, designMode);
    if (!object)
        return choice.failCode;
    object->init = control.init;
    if (control.design)
        object->design = true;
    for (const GuiControlDesc& child : control.children)
        ParseXMLObject0(child, object, deviceType);
    object->SetDispatcher(GetDispatcher());
    (parent ? parent : static_cast<CBase*>(this))->AddChild(object, 0);
    return 0;
}

int CFactory::CloneTree(QWidget* target, const QWidget* source)
{
    if (!target || !source)
        return kErrCloneTree;
    CBase* targetObject = FromWidget(target);
    for (QObject* child : source->children()) {
        const CBase* original = FromWidget(child);
        if (!original) {
            if (const auto* plain = qobject_cast<const QWidget*>(child))
                CloneTree(target, plain);
            continue;
        }
        std::unique_ptr<CBase> copy = original->Clone();
        if (!copy)
            continue;
        CBase* entered = copy.get();
        objects_.push_back(std::move(copy));
        if (targetObject)
            targetObject->AddChild(entered, 0);
        else
            entered->GetWidget().setParent(target);
        CloneTree(&entered->GetWidget(), &original->GetWidget());
    }
    return 0;
}

CFactory& CFactory::CopyObjects(const CFactory& source)
{
    if (!GetDispatcher())
        CDispatchObject0::SetDispatcher(source.GetDispatcher());
    CloneTree(this, &source);
    return *this;
}

int CFactory::SetDevice(int device)
{
    SetDeviceTree(device, this);
    return 0;
}

bool CFactory::GetCtrls(std::vector<QWidget*>& out) const
{
    out.clear();
    for (const auto& object : objects_)
        out.push_back(&object->GetWidget());
    return !out.empty();
}

bool CFactory::GetIIRDiagramObjs(std::vector<CIIRDiagramObj*>& out) const { return CollectObjects(out); }

void CFactory::changeEvent(QEvent* event)
{
    CBaseT<QWidget>::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    for (const auto& object : objects_)
        if (auto* values = dynamic_cast<CObjectBase0*>(object.get()))
            values->FollowLanguage();
}

void CFactory::Zoom(float factor)
{
    // All rectangles are taken before any changes: a parent's new size places its children.
    std::vector<QRect> rectangles;
    for (const auto& object : objects_)
        rectangles.push_back(object->GetWidget().geometry());
    const auto scaled = [factor](int v) { return static_cast<int>(std::trunc(v * factor)); };
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        const QRect& r = rectangles[i];
        const QRect zoomed(QPoint(scaled(r.left()), scaled(r.top())), QPoint(scaled(r.right()), scaled(r.bottom())));
        LogPosLayout::SetLogPos(objects_[i]->GetWidget(), PackLogPos(LogAlign::Begin, zoomed.x(), zoomed.width()),
                                PackLogPos(LogAlign::Begin, zoomed.y(), zoomed.height()));
        objects_[i]->GetWidget().setGeometry(zoomed);
        objects_[i]->SetZoom(factor);
    }
}

} // namespace guiobj
