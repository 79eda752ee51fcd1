/*
 * OVTradeAPI public headers: symbol export.
 *
 * OVTRADEAPI_CLASS marks the four interface classes, whose factory, special
 * members and virtual tables are the library's whole exported surface.  The
 * library's own build defines OVTRADEAPI_BUILDING; an application defines
 * nothing.  Plain C++98, no system header, so that any compiler can read it.
 */
#ifndef OVTRADEAPI_OV_EXPORT_H
#define OVTRADEAPI_OV_EXPORT_H

#if defined(_WIN32) || defined(__CYGWIN__)
#  if defined(OVTRADEAPI_BUILDING)
/* The DLL lists its exports in a module-definition file: dllexport would
   also export the type information of the library's own derived classes. */
#    define OVTRADEAPI_CLASS
#  else
#    define OVTRADEAPI_CLASS __declspec(dllimport)
#  endif
#elif defined(__GNUC__) || defined(__clang__)
#  define OVTRADEAPI_CLASS __attribute__((visibility("default")))
#else
#  define OVTRADEAPI_CLASS
#endif

#endif /* OVTRADEAPI_OV_EXPORT_H */
