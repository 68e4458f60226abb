#pragma once

// A hub with one device of the small test type and the real GUI object kinds registered;
// kind objects are made directly, bound to a parameter of that device.

#include "GuiPageFixture.h"

#include "guiobj/CInit.h"
#include "guiobj/ElementType.h"
#include "guiobj/GuiKinds.h"
#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"
#include "model/ObjectT.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace guitest {

// For each element type: a parameter of the test type that holds it, and a raw sample value.
template <typename T>
struct KindParam;
template <>
struct KindParam<char> {
    static constexpr uint16_t id = 5;
};
template <>
struct KindParam<int> {
    static constexpr uint16_t id = 1;
};
template <>
struct KindParam<float> {
    static constexpr uint16_t id = 4;
};
template <>
struct KindParam<spec_dataobj::gain> {
    static constexpr uint16_t id = 2;
};
template <>
struct KindParam<spec_dataobj::quali> {
    static constexpr uint16_t id = 3;
};
template <>
struct KindParam<spec_dataobj::temp> {
    static constexpr uint16_t id = 2;
};
template <>
struct KindParam<spec_dataobj::voltage> {
    static constexpr uint16_t id = 6;
};

using ElementTypes = ::testing::Types<char, int, float, spec_dataobj::gain, spec_dataobj::quali, spec_dataobj::temp,
                                      spec_dataobj::voltage>;

// Records what the hub tells other subscribers about one parameter.
template <typename U>
class Recorder : public model::CDispatchObject0, public model::CDispatchObject<U> {
public:
    Recorder(model::CDispatchBase& hub, int device, uint16_t id) : model::CDispatchObject<U>(this)
    {
        SetDispatcher(&hub);
        Subscribe(device, id, 0);
    }
    ~Recorder() override { StopDispatch(); }
    void OnDispatch(int, model::ObjectO* object, int flags) override
    {
        values = static_cast<model::ObjectT<U>*>(object)->data;
        lastFlags = flags;
        ++calls;
    }
    std::vector<U> values;
    int lastFlags = 0;
    int calls = 0;
};

inline guiobj::CInit WithParams(std::vector<std::pair<std::string, std::string>> params)
{
    guiobj::CInit init;
    for (auto& [name, value] : params)
        init.params.push_back({name, value});
    return init;
}

class KindFixture {
public:
    KindFixture()
    {
        guiobj::RegisterGuiKinds();
        device = hub.AddObjectList(MakeTestTypeList());
        list = hub.FindObjectList(device);
    }

    // A kind object bound to parameter (id, 0) of the device, initialised and subscribed.
    template <typename K>
    std::unique_ptr<K> Make(uint16_t id, guiobj::CInit init = {})
    {
        auto object = std::make_unique<K>();
        init.id = id;
        object->SetDispatcher(&hub);
        object->Init(device, init);
        object->SubscribeAll();
        object->resize(160, 40);
        return object;
    }

    // The same, placed on page next to a plain field that can take the keyboard focus, with page
    // shown and active: leaving the object's field then works as for a user.
    template <typename K>
    std::unique_ptr<K> MakeOnPage(QWidget& page, uint16_t id, guiobj::CInit init = {})
    {
        auto object = Make<K>(id, std::move(init));
        object->setParent(&page);
        auto* next = new QLineEdit(&page);
        next->move(0, 50);
        page.show();
        object->show();
        next->show();
        QApplication::setActiveWindow(&page);
        return object;
    }

    // Replaces the field's text as typed (Delete for an empty text), then Enter, which moves
    // the focus away.
    static void TypeAndLeave(QLineEdit& field, const QString& text)
    {
        field.setFocus();
        field.selectAll();
        if (text.isEmpty())
            QTest::keyClick(&field, Qt::Key_Delete);
        else
            QTest::keyClicks(&field, text);
        QTest::keyClick(&field, Qt::Key_Return);
    }

    // Publishes values to parameter (id, 0) as the device's handler would, padded to the
    // parameter's count with zeros.
    template <typename U>
    void Publish(uint16_t id, std::vector<U> values, int flags = 0)
    {
        values.resize(std::max<size_t>(values.size(), Stored<U>(id).data.size()));
        hub.PublishValue<U>(device, model::Obj(id, 0), values, flags, nullptr);
    }

    template <typename U>
    model::ObjectT<U>& Stored(uint16_t id)
    {
        return *list->template FindObjectT<U>(model::Obj(id, 0).Key());
    }

    model::CDispatchBase hub;
    int device = 0;
    std::shared_ptr<model::ObjectList> list;
};

// A kind's tests over every element type T: the parameter that holds T, the value type the hub
// carries for it (U), the type the kind reads and writes (Raw) and the factor from shown units
// to raw values, with the parameter's range set in shown units.
template <typename T>
class TypedKindTest : public ::testing::Test, public KindFixture {
protected:
    using U = guiobj::DispatchOf<T>;
    using Raw = guiobj::RawOf<T>;
    static constexpr uint16_t kId = KindParam<T>::id;
    static constexpr int kScale = guiobj::ValueTraits<T>::kScale;

    TypedKindTest(int low, int high)
    {
        Stored<U>(kId).min = static_cast<U>(low * kScale);
        Stored<U>(kId).max = static_cast<U>(high * kScale);
    }
};

} // namespace guitest
