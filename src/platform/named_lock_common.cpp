// The parts of CNamedLock that are the same on every system: the lock is
// given back with the object that holds it.
#include "platform/named_lock.h"

namespace ovplat {

CNamedLock::~CNamedLock()
{
    Release();
}

}  // namespace ovplat
