#pragma once

// A hub with one device whose object list the diagram tests fill, a recorder standing where
// the device's handler listens, and the log captured. Diagram objects are made as a page
// makes them: hub, Init with a descriptor, then every subscription entered.

#include "guiobj/CInit.h"
#include "guiobj/GuiKinds.h"
#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace guitest {

// What the device side saw written: key, flags and the values (ints or floats).
struct Written {
    uint16_t id;
    uint16_t sid;
    int flags;
    std::vector<int> ints;
    std::vector<float> floats;
};

class WriteRecorder final : public model::CDispatchObject0,
                            public model::CDispatchObject<int>,
                            public model::CDispatchObject<float> {
public:
    WriteRecorder() : model::CDispatchObject<int>(this), model::CDispatchObject<float>(this) {}
    ~WriteRecorder() override { StopDispatch(); }

    void OnDispatch(int, model::ObjectO* object, int flags) override
    {
        Written w{object->id, object->sid, flags, {}, {}};
        if (const auto* ints = dynamic_cast<model::ObjectT<int>*>(object))
            w.ints = ints->data;
        if (const auto* floats = dynamic_cast<model::ObjectT<float>*>(object))
            w.floats = floats->data;
        std::lock_guard lock(mutex_);
        seen_.push_back(std::move(w));
    }
    std::vector<Written> Take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(seen_, {});
    }

private:
    std::mutex mutex_;
    std::vector<Written> seen_;
};

class DiagramFixture : public ::testing::Test {
protected:
    DiagramFixture() { guiobj::RegisterGuiKinds(); }

    template <typename T>
    model::ObjectT<T>& Add(uint16_t id, uint16_t sid, T min, T max, std::vector<T> values = {T{}})
    {
        auto object = std::make_unique<model::ObjectT<T>>(id, sid);
        object->flags = model::ObjectFlag::readable | model::ObjectFlag::writeable;
        object->min = min;
        object->max = max;
        object->data = std::move(values);
        auto& added = *object;
        list->Add(std::move(object));
        return added;
    }

    // The four parameters of equaliser band n of block id.
    void AddBandParameters(uint16_t id, int band, int freqMin = 20, int freqMax = 20000)
    {
        const auto key = static_cast<uint16_t>(4 * band + 10);
        Add<int>(id, key, 0, 20, {1});
        Add<int>(id, key + 1, freqMin, freqMax, {1000});
        Add<int>(id, key + 2, -150, 150, {0});
        Add<int>(id, key + 3, 100, 20000, {1000});
    }

    // Makes the device (after its parameters are added) known to the hub.
    void Connect()
    {
        device = hub.AddObjectList(std::move(pending));
        list = nullptr;
    }

    template <typename K>
    std::unique_ptr<K> Make(guiobj::CInit init)
    {
        auto object = std::make_unique<K>();
        object->SetDispatcher(&hub);
        object->Init(device, init);
        object->SubscribeAll();
        object->resize(600, 300);
        return object;
    }

    static guiobj::CInit Control(uint16_t id, uint16_t sid, std::vector<guiobj::CInit::Param> params = {})
    {
        guiobj::CInit init;
        init.id = id;
        init.sid = sid;
        init.vpos = guiobj::PackLogPos(guiobj::LogAlign::Begin, 0, 300);
        init.params = std::move(params);
        return init;
    }

    // The recorder listens to each of these parameters, as a device handler does.
    void Listen(uint16_t id, std::initializer_list<int> sids)
    {
        for (int sid : sids)
            hub.Subscribe(device, model::Obj(id, static_cast<uint16_t>(sid)), &recorder);
    }

    template <typename T>
    void Publish(uint16_t id, int sid, std::vector<T> values)
    {
        hub.PublishValue<T>(device, model::Obj(id, static_cast<uint16_t>(sid)), values, 0, nullptr);
    }

    bool Logged(const std::string& fragment) const { return log.Contains(fragment); }

    testsupport::LogCapture log{base::LogWarning};
    model::CDispatchBase hub;
    std::unique_ptr<model::ObjectList> pending = std::make_unique<model::ObjectList>();
    model::ObjectList* list = pending.get();
    int device = 0;
    WriteRecorder recorder;
};

} // namespace guitest
