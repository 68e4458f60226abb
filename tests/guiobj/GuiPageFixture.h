/*
 * Gives a test a hub that knows one device type, a page list that reads descriptions against it,
 * and the XML text to feed in. The GuiPageTest constructor registers the object kinds and files
 * the type's parameters under kTestType before a test parses anything. PageXml writes that same
 * type into the head by default, so the controls in its body find those parameters by id and sid.
 * FileXml then wraps one or more pages in a root element.
 */
#pragma once

// A dispatch hub with the object list of one small device type, a description list reading
// into it, the test kinds registered and the log captured.

#include "GuiTestKinds.h"

#include "guiobj/DeviceControlMap.h"
#include "model/CDispatchBase.h"
#include "model/ObjectList.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace guitest {

inline constexpr int kTestType = 100;

template <typename T>
model::ObjectT<T>& AddParameter(model::ObjectList& list, uint16_t id, uint16_t sid, uint16_t dtype, int count,
                                T value)
{
    auto object = std::make_unique<model::ObjectT<T>>(id, sid);
    object->dtype = dtype;
    object->flags = model::ObjectFlag::readable | model::ObjectFlag::writeable;
    object->data.assign(count, value);
    object->min = T(-100);
    object->max = T(100);
    // Taken before the move, which empties the unique_ptr; the object keeps its address, so the
    // reference holds as long as the list keeps the object.
    auto& added = *object;
    list.Add(std::move(object));
    return added;
}

// Parameters: (1,0) int, (2,0) gain, (3,0) quali, (4,0) float x3, (5,0) char, (6,0) voltage.
inline std::unique_ptr<model::ObjectList> MakeTestTypeList()
{
    auto list = std::make_unique<model::ObjectList>();
    AddParameter<int>(*list, 1, 0, model::DtypePlain, 1, 0);
    AddParameter<int>(*list, 2, 0, model::DtypeGain, 1, 0);
    AddParameter<int>(*list, 3, 0, model::DtypeQuali, 1, 0);
    AddParameter<float>(*list, 4, 0, model::DtypePlain, 3, 0.0f);
    AddParameter<char>(*list, 5, 0, model::DtypePlain, 1, 0);
    AddParameter<int>(*list, 6, 0, model::DtypeVoltage, 1, 0);
    return list;
}

// The arguments go in unescaped, so a body may be broken XML on purpose.
inline std::string PageXml(const std::string& body, int type = kTestType, const std::string& guityp = "DEVGUI",
                           const std::string& name = "P", const std::string& headExtra = "")
{
    return "<guilist><desc>test page</desc><head><deviceinfo><type>" + std::to_string(type) + "</type><name>" + name
           + "</name><guityp>" + guityp + "</guityp><usermode>user</usermode></deviceinfo>" + headExtra
           + "</head><body>" + body + "</body></guilist>";
}

inline std::string FileXml(const std::string& pages) { return "<?xml version=\"1.0\"?>\n<root>" + pages + "</root>"; }

class GuiPageTest : public ::testing::Test {
protected:
    GuiPageTest()
    {
        RegisterTestKinds();
        hub.GetTypeLists().Add(kTestType, MakeTestTypeList());
    }

    bool Logged(const std::string& fragment) const { return log.Contains(fragment); }

    testsupport::LogCapture log;
    model::CDispatchBase hub;
    // Declared after hub because it is given a pointer to it: members are destroyed in reverse
    // order, so the pages go first.
    guiobj::DeviceControlMap pages{&hub};
};

} // namespace guitest
