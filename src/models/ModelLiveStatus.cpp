// Live status decoding of the models: the answer operations' part.

#include "models/LiveStatusDecoder.h"
#include "models/ModelHandler.h"

#include "device/DeviceConstants.h"
#include "model/CDispatchBase.h"
#include "model/ObjectT.h"

#include <utility>

namespace models {

void ModelHandler::DecodeLiveValues(int sid, const std::vector<int>& values)
{
    liveStatus->PublishInts(*this, sid, values, &liveShown_);
}

void ModelHandler::DecodeLiveFloats(const std::vector<float>& values)
{
    liveStatus->PublishFloats(*this, values, &liveShown_);
}

// What the pages show of a device whose link went, as before its first answer: the meters at
// their rest, the lamps off, the readings at their defaults. The derived values are forgotten, so that the first
// answers after the device's return are shown whether or not they changed meanwhile.
void ModelHandler::ShowLiveValuesAsLost()
{
    const auto own = pDispatch ? pDispatch->FindObjectList(GetDeviceKey()) : nullptr;
    if (!own)
        return;
    std::vector<std::pair<model::Obj, std::vector<int>>> intBlocks;
    std::vector<std::pair<model::Obj, std::vector<float>>> floatBlocks;
    std::vector<model::KeyedValue> rest;
    {
        const auto lock = own->LockValues();
        for (const model::Obj block : LivePoller::LiveBlocks(traits_.family)) {
            const model::ObjectO* object = own->FindObject(block.Key());
            if (const auto* ints = dynamic_cast<const model::ObjectT<int>*>(object))
                intBlocks.emplace_back(block, std::vector<int>(ints->data.size(), ints->def));
            else if (const auto* floats = dynamic_cast<const model::ObjectT<float>*>(object))
                floatBlocks.emplace_back(block, std::vector<float>(floats->data.size(), floats->def));
        }
        for (const model::Obj key : liveShown_.Keys())
            if (const auto* shown = dynamic_cast<const model::ObjectT<int>*>(own->FindObject(key.Key())))
                rest.push_back({key, shown->def});
    }
    for (const auto& [block, values] : intBlocks)
        DeviceData_Change(block, values, 1);
    for (const auto& [block, values] : floatBlocks)
        DeviceData_Change(block, values, 1);
    liveShown_.Clear();
    if (!rest.empty())
        liveStatus->PublishRest(*this, rest);
}

} // namespace models
