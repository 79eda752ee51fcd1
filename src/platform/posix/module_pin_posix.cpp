// POSIX: a library unloads for real, and its static destructors may stop
// and join its threads, so nothing is pinned.
#include "platform/module.h"

namespace ovplat {

bool PinThisModule()
{
    return false;
}

bool ThisModulePinned()
{
    return false;
}

}  // namespace ovplat
