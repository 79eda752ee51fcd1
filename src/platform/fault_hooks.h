// The test hooks of the file and socket layers, for the platform layer's own
// files only. Each hook is held once for both back ends and asked inline, so
// that a call costs one load while no hook is set; a back end only says how
// its system reports the failure that a hook makes.
#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

#include "platform/file.h"
#include "platform/socket.h"

namespace ovplat {

extern std::atomic<IoFaultHook> g_ioFaultHook;
extern std::atomic<SocketFaultHook> g_socketFaultHook;

// Leaves the system's error as the system leaves it when `op` fails for real:
// a full disk for a write, a device error for anything else. One per back end.
void SetInjectedIoError(EIoOp op);

// true when the hook makes this file operation fail; the system's error is
// then set as for a real failure.
inline bool IoFaultInjected(EIoOp op, std::string_view path)
{
    const IoFaultHook hook = g_ioFaultHook.load(std::memory_order_acquire);
    if (hook == nullptr || !hook(op, path)) {
        return false;
    }
    SetInjectedIoError(op);
    return true;
}

// The code that the hook makes this socket call fail with, already left for
// LastSocketError; 0 lets the call go on.
inline int SocketFaultInjected(ESocketOp op, size_t size)
{
    const SocketFaultHook hook = g_socketFaultHook.load(std::memory_order_acquire);
    if (hook == nullptr) {
        return 0;
    }
    const int code = hook(op, size);
    if (code != 0) {
        SetLastSocketError(code);
    }
    return code;
}

}  // namespace ovplat
