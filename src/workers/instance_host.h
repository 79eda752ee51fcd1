// What a worker thread sees of the interface instances: a way to borrow the
// instance that a message belongs to, the library's queues, and the query
// gate. The registry (in the trading layer) implements IInstanceRegistry;
// the instance object implements IInstanceHost.
//
// A borrowed instance (InstanceRef) stays alive until the last reference is
// dropped, even when the application releases it meanwhile; after Release
// its callbacks report released and no callback is made any more. No
// registry lock is held while an instance is borrowed.
#pragma once

#include <memory>

#include "protocol/instance_info.h"
#include "protocol/msg_field.h"
#include "protocol/trader_queues.h"

namespace ov {

class CTraderDataMgr;

class IInstanceHost {
public:
    virtual ~IInstanceHost() = default;
    virtual SApiInstanceInfo& Info() = 0;
    virtual SInstanceCallbacks& Callbacks() = 0;
    virtual CTraderDataMgr& DataMgr() = 0;
};

using InstanceRef = std::shared_ptr<IInstanceHost>;

class IInstanceRegistry {
public:
    virtual ~IInstanceRegistry() = default;
    // The instance of a message; empty when it has been released.
    virtual InstanceRef FindByInstance(int instanceNo) = 0;
    // The instance whose trade connection is `connection` (a query
    // connection finds none).
    virtual InstanceRef FindByConnIndex(int connection) = 0;
    virtual CTraderQueues& Queues() = 0;
    // The query gate, run before each query is sent: 0 send it now; any
    // other value: the message has been dealt with (put back until the
    // login completes, or answered with a connection error).
    virtual int CheckQueryConnection(SOVFMsgField& msg) = 0;
};

}  // namespace ov
