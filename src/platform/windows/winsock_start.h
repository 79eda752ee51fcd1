// Windows Sockets, started once for the process at the first use of the
// socket or host layer and left started until the process ends.
#pragma once

namespace ovplat {

bool EnsureSocketsStarted();

}  // namespace ovplat
