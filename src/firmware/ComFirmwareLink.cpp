/*
 * Adapts a comm::ComClass connection to the link a firmware update engine works with, passing
 * calls down and events up.
 */
#include "firmware/ComFirmwareLink.h"

#include "firmware/FwUpdateBase.h"

namespace firmware {

ComFirmwareLink::ComFirmwareLink(iocp::IOCPPool& pool, comm::Executor& executor) : com_(pool, executor) {}

ComFirmwareLink::~ComFirmwareLink()
{
    // The handlers go first, so that the disconnect below no longer reports to an owner that may
    // itself be going away.
    SetHandlers({});
    com_.Disconnect(true);
}

void ComFirmwareLink::SetHandlers(Handlers handlers)
{
    // An empty handler must not be wrapped: the lambda would count as set and then call an empty
    // function.
    if (handlers.connection)
        com_.SetConChangeFunction([f = handlers.connection](comm::ComClass::_CON_CHANGE change) {
            // Each change other than CON_CONNECTED is reported as not connected.
            f(change == comm::ComClass::CON_CONNECTED);
        });
    else
        com_.SetConChangeFunction({});
    com_.SetIntFunction(std::move(handlers.value));
    com_.SetAckFunction(std::move(handlers.ack));
    com_.SetErrorFunction(std::move(handlers.error));
}

int ComFirmwareLink::Connect(const std::string& host, int port) { return com_.Connect(0, host, port); }

void ComFirmwareLink::Close() { com_.Disconnect(true); }

int ComFirmwareLink::Read(int id, int sid, bool now) { return com_.SendReadI32(id, sid, now); }

int ComFirmwareLink::Write(int id, int sid, const std::vector<int32_t>& words, bool now)
{
    return com_.WriteI32s(id, sid, std::vector<int>(words.begin(), words.end()), now);
}

// Each engine gets a link and a clock of its own; pool and executor are passed on by reference.
std::unique_ptr<FwUpdateBase> MakeComEngine(iocp::IOCPPool& pool, comm::Executor& executor,
                                            const FirmwareTimings& timings)
{
    return std::make_unique<FwUpdateBase>(std::make_unique<ComFirmwareLink>(pool, executor),
                                          std::make_shared<SteadyEngineClock>(), timings);
}

} // namespace firmware
