/*
 * Connects the texts of the object table with the dispatch hub: values are read from a device's
 * list and changes go out as publications. Change checks the address, the object, the type and
 * then the values, and the first failure returns its reason before anything is published.
 */
#include "shell/ObjectListEdit.h"

#include "model/CDispatchBase.h"
#include "shell/ObjectValueText.h"

namespace shell {

std::vector<ObjectTableRow> ObjectListEdit::Rows(int devid, bool mergeSpecialParameters) const
{
    const std::shared_ptr<model::ObjectList> list = hub_.FindObjectList(devid);
    if (!list)
        return {};
    // Held until the rows are complete, because BuildObjectTable reads the values in place.
    const auto lock = list->LockValues();
    return BuildObjectTable(*list, mergeSpecialParameters);
}

std::string ObjectListEdit::CurrentValueText(int devid, const std::string& objectText) const
{
    const auto address = ParseObjectAddress(objectText);
    const std::shared_ptr<model::ObjectList> list = hub_.FindObjectList(devid);
    // Formatting works on a copy, so no value lock is held here. A bad address, a missing list and
    // a missing object all end as empty text.
    const auto object = address && list ? list->CopyObject(address->Key()) : nullptr;
    return object ? ObjectValueText(*object) : std::string();
}

ObjectEditResult ObjectListEdit::Change(int devid, const std::string& objectText, const std::string& typeText,
                                        const std::string& valueText)
{
    const auto address = ParseObjectAddress(objectText);
    if (!address)
        return {false, "\"" + objectText + "\" names no object"};
    const std::shared_ptr<model::ObjectList> list = hub_.FindObjectList(devid);
    const auto object = list ? list->CopyObject(address->Key()) : nullptr;
    if (!object)
        return {false, "The device has no object " + objectText};
    const ObjectShape shape = ObjectShapeOf(*object);
    // None is refused on its own because ElementKindOf also returns None for an unknown type text,
    // and the two would otherwise compare equal.
    if (shape.kind == ElementKind::None || shape.kind != ElementKindOf(typeText))
        return {false, objectText + " is no " + typeText + " object"};
    const TypedValues values = ParseObjectValueText(valueText, shape);
    if (!values.Accepted())
        return {false, values.error};
    // The parser filled only the vector that belongs to shape.kind, so each case must publish that
    // one.
    switch (shape.kind) {
    case ElementKind::Int: hub_.PublishValue<int>(devid, *address, values.ints, 0, nullptr); break;
    case ElementKind::Float: hub_.PublishValue<float>(devid, *address, values.floats, 0, nullptr); break;
    case ElementKind::Char:
        hub_.PublishValue<char>(devid, *address, values.chars, model::DispatchFlag::Fit, nullptr);
        break;
    case ElementKind::None: break;
    }
    return {true, {}};
}

} // namespace shell
