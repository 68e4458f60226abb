#pragma once

// The frame shared by the diagram objects of a device page (equaliser, FIR, crossover,
// dynamics, FIR viewer, beam map): a widget W bound to the control's own parameter (the first
// subscription, whose device and id every write uses), receivers for int and float values that
// both reach OnGuiDispatch, and the writes through the hub with the object as sender.
// GUI thread only.

#include "guiobj/BandBinding.h"
#include "guiobj/CBaseT.h"
#include "guiobj/CObjectBase.h"
#include "guiobj/GuiDispatch.h"
#include "guiobj/StageRecompute.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"
#include "widgets/CDiagram.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace guiobj {

// Flag of the values a diagram writes while the user still drags: the hub tells only the
// parameter's own subscribers.
inline constexpr int kDragFlag = model::DispatchFlag::OwnSetOnly;

// Frequency points of a response widget as constructed; Init sets the working count.
inline constexpr int kDiagramConstructionPoints = 256;

// A response widget constructed with its construction point count, so that CBaseT can make it.
template <typename W>
class PointsWidget : public W {
public:
    PointsWidget() : W(kDiagramConstructionPoints) {}
};

template <typename W>
class DiagramObject : public CBaseT<W>, public GuiDispatch<int>, public GuiDispatch<float>, public CObjectBase0 {
public:
    DiagramObject() : GuiDispatch<int>(this), GuiDispatch<float>(this), CObjectBase0(this) {}

    void SetZoom(float) override {}
    void Clear() override {}

    // The diagram's title (a widget without one: the object's own label).
    const char* GetLabel() const override
    {
        if constexpr (kTitled)
            labelText_ = W::title.toStdString();
        return labelText_.c_str();
    }
    int SetLabel(const char* text) override
    {
        labelText_ = text ? text : "";
        if constexpr (kTitled) {
            W::title = QString::fromStdString(labelText_);
            W::Refresh();
        }
        return 0;
    }
    void SetReadOnly(bool readOnly) override
    {
        if constexpr (kEditable)
            W::SetEditable(!readOnly);
        else
            readOnly_ = readOnly;
    }
    bool IsReadOnly() const
    {
        if constexpr (kEditable)
            return !W::IsEditable();
        else
            return readOnly_;
    }

    // Values of both receivers arrive here; the object tells them apart by the parameter's class.
    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override = 0;

    bool writable = true; // the object may write to its device

protected:
    const model::Subscription* First() const
    {
        const auto& subscriptions = CBase::GetSubscriptions();
        return subscriptions.empty() ? nullptr : &subscriptions.front();
    }
    bool HasSubscription() const { return First() != nullptr; }
    bool MayWrite() const { return writable && First() && CBase::GetDispatcher(); }

    // The object list of the object's device, or null.
    std::shared_ptr<model::ObjectList> DeviceList() const
    {
        const model::Subscription* first = First();
        model::CDispatchBase* hub = CBase::GetDispatcher();
        return first && hub ? hub->FindObjectList(first->device) : nullptr;
    }

    // The device's int parameter (control id, sid), or null.
    const model::ObjectT<int>* IntParameter(const model::ObjectList* list, int sid) const
    {
        if (!list)
            return nullptr;
        return const_cast<model::ObjectList*>(list)->FindObjectT<int>(model::Obj(First()->id, sid).Key());
    }

    // Writes v to (control id, sid) of the device, kept inside the parameter's range when the
    // device lists the parameter with one.
    void PublishInt(int sid, int v, int flags)
    {
        if (!MayWrite())
            return;
        const auto list = DeviceList();
        if (const model::ObjectT<int>* parameter = IntParameter(list.get(), sid);
            parameter && parameter->min <= parameter->max)
            v = std::clamp(v, parameter->min, parameter->max);
        const model::Subscription& first = *First();
        CBase::GetDispatcher()->template PublishValue<int>(first.device, model::Obj(first.id, sid), {v}, flags, this);
    }
    void PublishFloat(int sid, float v, int flags)
    {
        if (!MayWrite())
            return;
        const auto list = DeviceList();
        const model::Subscription& first = *First();
        if (const auto* parameter = list ? list->template FindObjectT<float>(model::Obj(first.id, sid).Key()) : nullptr;
            parameter && parameter->min <= parameter->max)
            v = std::clamp(v, parameter->min, parameter->max);
        CBase::GetDispatcher()->template PublishValue<float>(first.device, model::Obj(first.id, sid), {v}, flags,
                                                             this);
    }
    void PublishFloats(int id, int sid, const std::vector<float>& values, int flags)
    {
        if (!MayWrite())
            return;
        CBase::GetDispatcher()->template PublishValue<float>(First()->device, model::Obj(id, sid), values, flags,
                                                             this);
    }

    // Both value pulls with the full-update flag (the char receiver does not act).
    void PullAll()
    {
        GuiDispatch<int>::RefreshFromHub();
        GuiDispatch<float>::RefreshFromHub();
    }

    // Subscribes the parameters (control id, first .. first + count - 1) of the object's device.
    void SubscribeRun(int first, int count)
    {
        const model::Subscription own = *First();
        for (int sid = first; sid < first + count; ++sid)
            CBase::Subscribe(own.device, own.id, sid);
    }

    // The attributes every response diagram ends its Init with: "Readonly" (any value), on a
    // short control a single mark step (on the y axis, or on both), then the response points.
    void FinishResponseInit(const CInit& descriptor, float shortStep, bool bothAxes, int points)
    {
        if (descriptor.FindParam("Readonly"))
            SetReadOnly(true);
        if (IsShort()) {
            if (bothAxes) {
                W::SetXSteps({shortStep});
                W::SetScale(W::GetScale(), false);
            }
            W::SetYSteps({shortStep});
            W::SetScale(W::GetScale(), false);
        }
        W::SetResolution(points);
    }

    // Where a band response diagram (equaliser, FIR, crossover) starts before the device answers.
    struct ResponseStart {
        BandRanges editRanges;            // the bands' edit limits
        widgets::CDiagram::SCALE limits;  // zoom limits, on from the start
        widgets::CDiagram::SCALE view;    // the first view
        float shortStep = 0;              // see FinishResponseInit
        int points = 0;
    };

    // The Init of a band response diagram: drops the graphs, initialises the base, sets the
    // starting limits and view, lets addStages add the object's own stages and its bands, ends
    // with the closing attributes and a first Refresh. The caller clears its band list first.
    template <typename AddStages>
    bool InitResponse(int device, const CInit& descriptor, const ResponseStart& start, AddStages addStages)
    {
        W::RemoveAllGraphs(false);
        CBase::Init(device, descriptor);
        ApplyEditLimits(*this, start.editRanges);
        W::limits = start.limits;
        W::limited = true;
        W::SetScale(start.view, true);
        W::liveupdate = true;
        addStages();
        FinishResponseInit(descriptor, start.shortStep, false, start.points);
        static_cast<CBase&>(*this).Refresh();
        return true;
    }

    // The Refresh of a band response diagram: edit limits from the ranges the device gives the
    // bands (keys), beginning with startRanges; the view viewOf(ranges) within the zoom limits;
    // both value pulls; the pending recomputation. False while the device has no object list.
    template <typename ViewOf>
    bool RefreshResponse(const std::vector<int>& keys, const BandRanges& startRanges, ViewOf viewOf,
                         StageRecompute& stages)
    {
        const auto list = DeviceList();
        if (!list)
            return false;
        const BandRanges ranges = CollectBandRanges(list.get(), First()->id, keys, startRanges);
        ApplyEditLimits(*this, ranges);
        SetScaleWithinLimits(viewOf(ranges), true);
        PullAll();
        stages.Flush();
        return true;
    }

    // Sets the shown ranges, kept inside the zoom limits while those are on.
    void SetScaleWithinLimits(widgets::CDiagram::SCALE scale, bool asDefault)
    {
        if (W::limited) {
            const auto& l = W::limits;
            scale.xlow = std::clamp(scale.xlow, l.xlow, l.xhigh);
            scale.xhigh = std::clamp(scale.xhigh, l.xlow, l.xhigh);
            scale.ytop = std::clamp(scale.ytop, l.ybottom, l.ytop);
            scale.ybottom = std::clamp(scale.ybottom, l.ybottom, l.ytop);
        }
        W::SetScale(scale, asDefault);
    }

    // A control whose vertical extent (second position value minus first) is below 100.
    bool IsShort() const { return LogPosB(CBase::init.vpos) - LogPosA(CBase::init.vpos) < 100; }

private:
    static constexpr bool kTitled = requires(W& w) { w.title; };
    static constexpr bool kEditable = requires(W& w) { w.SetEditable(true); };

    mutable std::string labelText_;
    bool readOnly_ = false;
};

} // namespace guiobj
