/*
 * Maps a parameter's runtime class, and for int parameters its dtype marker, to the element type a
 * control is built with and the code reported if that fails.
 */
#include "guiobj/ElementType.h"

#include "guiobj/GuiReaderCodes.h"

#include <typeinfo>

namespace guiobj {

namespace {
ElementChoice ChooseForInt(uint16_t dtype)
{
    switch (dtype) {
    case model::DtypePlain: return {ElementType::Int, kErrCreatePlainInt};
    case model::DtypeGain: return {ElementType::Gain, kErrCreateGainTemp};
    case model::DtypeQuali: return {ElementType::Quali, kErrCreateQualiVoltage};
    case model::DtypeTemp: return {ElementType::Temp, kErrCreateGainTemp};
    case model::DtypeVoltage: return {ElementType::Voltage, kErrCreateQualiVoltage};
    // An unknown marker still yields Int, but with creatable false, which sets it apart from a
    // plain int.
    default: return {ElementType::Int, kErrCreatePlainInt, false};
    }
}
} // namespace

ElementChoice ChooseElementType(const model::ObjectO* parameter)
{
    if (!parameter)
        return {ElementType::Int, kErrCreateMissing};
    // typeid compares the exact class, so a class derived from ObjectT<int> would end in the last
    // return. The null check must come first, since typeid of a dereferenced null pointer throws.
    const std::type_info& type = typeid(*parameter);
    if (type == typeid(model::ObjectT<int>))
        return ChooseForInt(parameter->dtype);
    if (type == typeid(model::ObjectT<float>))
        return {ElementType::Float, kErrCreateFloat};
    if (type == typeid(model::ObjectT<char>))
        return {ElementType::Char, kErrCreateChar};
    return {ElementType::Int, kErrCreateOther};
}

} // namespace guiobj
