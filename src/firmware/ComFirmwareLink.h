#pragma once

// The update engine's link over a device connection of the program's link pool.
// Threading: as FirmwareLink; pool and executor must outlive the link.

#include "comm/ComClass.h"
#include "firmware/FirmwareConstants.h"
#include "firmware/FirmwareLink.h"

#include <memory>

namespace iocp {
class IOCPPool;
}
namespace comm {
class Executor;
}

namespace firmware {

class FwUpdateBase;

class ComFirmwareLink final : public FirmwareLink {
public:
    ComFirmwareLink(iocp::IOCPPool& pool, comm::Executor& executor);
    ~ComFirmwareLink() override;

    void SetHandlers(Handlers handlers) override;
    int Connect(const std::string& host, int port) override;
    void Close() override;
    int Read(int id, int sid, bool now) override;
    int Write(int id, int sid, const std::vector<int32_t>& words, bool now) override;
    std::string Host() const override { return com_.GetHost(); }

private:
    comm::ComClass com_;
};

// An update engine with a link of its own on the pool and a real-time clock.
std::unique_ptr<FwUpdateBase> MakeComEngine(iocp::IOCPPool& pool, comm::Executor& executor,
                                            const FirmwareTimings& timings = {});

} // namespace firmware
