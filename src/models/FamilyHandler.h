#pragma once

// The handler class of one model family. The frame every family shares lives here: construction
// (clipboard table, the constructor's counts and the subscription to the own device, which the
// planned-device steps of InitDevice rely on) and a destructor that stops the handler before
// its own part goes. Each family's source file gives the rest as specialisations of the members
// below (its properties, its initialisation, the reads and writes its connection starts with and,
// where it has one, its own speaker count at construction) and instantiates the class; the
// family's header declares that instantiation, so no other file instantiates it.
//
// Threading: as ModelHandler.

#include "models/ModelHandler.h"

namespace models {

template <Family F>
class FamilyHandler final : public ModelHandler {
public:
    FamilyHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);
    // Stops answers and hub calls before this class's part goes, so no worker calls a
    // virtual of a half-destroyed handler.
    ~FamilyHandler() override { Shutdown(); }

    void InitDevice() override;

protected:
    void SendPreamble() override;

private:
    static ModelTraits TraitsOf(const device::DeviceInfo& info);
    // The speaker count before InitDevice reads the device's own: 0 unless the family has its
    // own rule.
    int ConstructorSpeakers();
};

template <Family F>
FamilyHandler<F>::FamilyHandler(const device::DeviceInfo& info, model::CDispatchBase* hub,
                                const device::HandlerServices& services)
    : ModelHandler(TraitsOf(info), info, hub, services)
{
    SetClipboardTable();
    SetConstructorCounts(ConstructorSpeakers());
    SubscribeToDevice();
}

template <Family F>
int FamilyHandler<F>::ConstructorSpeakers()
{
    return 0;
}

} // namespace models
