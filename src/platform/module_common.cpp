// The parts of CModule that are the same on every system: a module is
// unloaded with the object that loaded it.
#include "platform/module.h"

namespace ovplat {

CModule::~CModule()
{
    Unload();
}

}  // namespace ovplat
