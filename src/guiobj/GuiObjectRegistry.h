#pragma once

// The creators of GUI objects by type id and element type. Kinds register themselves at
// start (a template kind once per element type, a special object once for all); the page
// reader creates objects through it. Registering again replaces a creator.
// Thread-safe; creators themselves run on the GUI thread (they construct widgets).

#include "guiobj/CBase.h"
#include "guiobj/ElementType.h"

#include <functional>
#include <memory>

namespace guiobj {

using GuiObjectCreator = std::function<std::unique_ptr<CBase>()>;

class GuiObjectRegistry {
public:
    static GuiObjectRegistry& Instance();

    void Register(int typeId, ElementType elementType, GuiObjectCreator creator);
    // The same creator for every element type.
    void RegisterForAll(int typeId, const GuiObjectCreator& creator);
    // K<T, U> for each of the seven element types T, with U its dispatch type.
    template <template <typename, typename> class K>
    void RegisterTemplate(int typeId);

    // A new object, or null when nothing is registered for (typeId, elementType).
    std::unique_ptr<CBase> Create(int typeId, ElementType elementType) const;
    bool IsRegistered(int typeId, ElementType elementType) const;
    void Unregister(int typeId);

private:
    GuiObjectRegistry();
    struct Table;
    std::unique_ptr<Table> table_;
};

template <template <typename, typename> class K>
void GuiObjectRegistry::RegisterTemplate(int typeId)
{
    Register(typeId, ElementType::Char, [] { return std::unique_ptr<CBase>(new K<char, char>); });
    Register(typeId, ElementType::Int, [] { return std::unique_ptr<CBase>(new K<int, int>); });
    Register(typeId, ElementType::Float, [] { return std::unique_ptr<CBase>(new K<float, float>); });
    Register(typeId, ElementType::Gain, [] { return std::unique_ptr<CBase>(new K<spec_dataobj::gain, int>); });
    Register(typeId, ElementType::Quali, [] { return std::unique_ptr<CBase>(new K<spec_dataobj::quali, int>); });
    Register(typeId, ElementType::Temp, [] { return std::unique_ptr<CBase>(new K<spec_dataobj::temp, int>); });
    Register(typeId, ElementType::Voltage,
             [] { return std::unique_ptr<CBase>(new K<spec_dataobj::voltage, int>); });
}

} // namespace guiobj
