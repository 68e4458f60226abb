#pragma once

#include "IOCP/IOState.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace iocp {

class Connection;
class IOCPOV;
class IOCPPool;

// Opens one connection from a connection spec and reports it coming up and going down through the
// connect and close functions, which are called on pool workers.
// Threading: Connect, Close and Reconnect run on the owner's thread; the functions may be set
// from any thread and are called on workers.
class Connector0 {
public:
    using ConnectionFunction = std::function<void(Connection&)>;

    explicit Connector0(IOCPPool& pool);
    virtual ~Connector0();
    Connector0(const Connector0&) = delete;
    Connector0& operator=(const Connector0&) = delete;

    virtual void Shutdown() {}
    virtual int Connect(const std::string& spec) = 0;
    virtual bool IsOpen() const = 0;
    virtual int Close() = 0;
    virtual bool IsIdle() const { return !IsOpen(); }
    virtual int Kind() const { return 0; }
    virtual Connection* GetConnection(std::uintptr_t id);
    // Closes an open connection and connects again with the stored spec. 0, or -1.
    virtual int Reconnect();
    std::uintptr_t GetId() const { return reinterpret_cast<std::uintptr_t>(this); }
    std::string GetSpec() const;

    void SetConnectFunction(ConnectionFunction function);
    void SetCloseFunction(ConnectionFunction function);
    void CallConnectFunction(Connection& connection);
    void CallCloseFunction(Connection& connection);

    // Start the node's read or write. The completion follows through the pool, except for a write
    // sent whole at once: it is completed here (its handler runs in the caller) and its byte count
    // returned. When the operation cannot start, none follows and the node is left free of it.
    int InitiateRead(IOCPOV& node);
    int InitiateWrite(IOCPOV& node);

    IOCPPool& Pool() { return pool_; }
    IOState log{0};

protected:
    void SetSpec(const std::string& spec);

    IOCPPool& pool_;

private:
    int Initiate(IOCPOV& node, int operation, const char* method);

    mutable std::mutex lock_;
    ConnectionFunction connectFunction_;
    ConnectionFunction closeFunction_;
    std::string spec_;
};

} // namespace iocp
