// Globals of the lower layers are built before, and destroyed after, the
// globals of the trading layer (the instance registry and its worker
// threads), whatever the order in which the linker lays out the files:
// the registry stops and joins its threads in its destructor, and those
// threads use the API log and the transport until they end.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define OV_EARLY_GLOBAL __attribute__((init_priority(200)))
#else
#define OV_EARLY_GLOBAL
#endif
