#include "guiobj/CFactory.h"

#include "base/Log.h"
#include "guiobj/CObjectBase.h"
#include "guiobj/GuiDescription.h"
#include "guiobj/GuiDescriptionWriter.h"
#include "guiobj/GuiObjectRegistry.h"
#include "guiobj/GuiReaderCodes.h"
#include "guiobj/IIRDiagramObj.h"
#include "guiobj/LogPos.h"
#include "guiobj/LogPosLayout.h"
#include "model/CDispatchBase.h"
#include "widgets/ButtonWidgets.h"

#include <QEvent>
#include <QPushButton>

#include <algorithm>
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
    widened_.clear();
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
    fitButtonsToText();
}

void CFactory::Zoom(float factor)
{
    // All rectangles are taken before any changes: a parent's new size places its children.
    std::vector<QRect> rectangles;
    // A widened button is scaled from its laid width and fitted anew.
    for (const auto& object : objects_) {
        const auto widened = widened_.find(&object->GetWidget());
        rectangles.push_back(widened == widened_.end() ? object->GetWidget().geometry() : widened->second);
    }
    widened_.clear();
    const auto scaled = [factor](int v) { return static_cast<int>(std::trunc(v * factor)); };
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        const QRect& r = rectangles[i];
        const QRect zoomed(QPoint(scaled(r.left()), scaled(r.top())), QPoint(scaled(r.right()), scaled(r.bottom())));
        LogPosLayout::SetLogPos(objects_[i]->GetWidget(), PackLogPos(LogAlign::Begin, zoomed.x(), zoomed.width()),
                                PackLogPos(LogAlign::Begin, zoomed.y(), zoomed.height()));
        objects_[i]->GetWidget().setGeometry(zoomed);
        objects_[i]->SetZoom(factor);
    }
    fitButtonsToText();
}

void CFactory::fitButtonsToText()
{
    // A page in the designer keeps the sizes its user gives.
    if (designMode)
        return;
    for (const auto& object : objects_) {
        auto* button = qobject_cast<QPushButton*>(&object->GetWidget());
        uint32_t hpos = 0;
        uint32_t vpos = 0;
        if (!button || !LogPosLayout::GetLogPos(*button, hpos, vpos) || LogPosAlign(hpos) != LogAlign::Begin)
            continue;
        const auto widened = widened_.find(button);
        const QRect laid = widened == widened_.end() ? button->geometry() : widened->second;
        const auto* option = dynamic_cast<const FocusableButtonOption*>(button);
        const int more = LabelNeedOf(*button, option ? option->LabelFont() : button->font()) - laid.width();
        const Room room = roomBeside(*button, laid);
        const int right = std::clamp(more, 0, room.right);
        const int left = std::clamp(more - right, 0, room.left);
        const QRect fitted = laid.adjusted(-left, 0, right, 0);
        if (fitted == button->geometry())
            continue;
        widened_[button] = laid;
        LogPosLayout::SetLogPos(*button, PackLogPos(LogAlign::Begin, fitted.x(), fitted.width()), vpos);
        button->setGeometry(fitted);
    }
}

CFactory::Room CFactory::roomBeside(const QWidget& button, const QRect& laid) const
{
    // A gap of a pixel or two keeps a widened button's frame off its neighbour's.
    constexpr int kGap = 2;
    const QWidget* parent = button.parentWidget();
    // A group holds its buttons; a page reaches as far as its objects unless it is bounded.
    const bool bounded = parent && (parent != this || widthBounds_);
    Room room{std::max(0, laid.left() - kGap), bounded ? std::max(0, parent->width() - 1 - laid.right()) : QWIDGETSIZE_MAX};
    for (const auto& object : objects_) {
        const QWidget& other = object->GetWidget();
        const QRect place = other.geometry();
        if (&other == &button || other.parentWidget() != parent || place.bottom() < laid.top()
            || place.top() > laid.bottom())
            continue;
        if (place.left() > laid.right())
            room.right = std::min(room.right, std::max(0, place.left() - kGap - laid.right() - 1));
        else if (place.right() < laid.left())
            room.left = std::min(room.left, std::max(0, laid.left() - kGap - place.right() - 1));
    }
    return room;
}

} // namespace guiobj
