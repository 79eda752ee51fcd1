// Globals of the lower layers are built before, and destroyed after, the
// globals of the trading layer (the instance registry and its worker
// threads), whatever the order in which the linker lays out the files:
// the registry stops and joins its threads in its destructor, and those
// threads use the API log and the transport until they end.
#pragma once

//
// OV_LAST_GLOBAL comes before even those and goes after them: for what the
// library frees last when it unloads, after every thread has ended.
#if defined(__GNUC__) || defined(__clang__)
#define OV_EARLY_GLOBAL __attribute__((init_priority(200)))
#define OV_LAST_GLOBAL __attribute__((init_priority(101)))
#else
#define OV_EARLY_GLOBAL
#define OV_LAST_GLOBAL
#endif
