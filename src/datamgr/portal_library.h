// CPortalLibrary: the outside portal library, which turns the registered
// name servers into a list of gateway addresses. The library is not part of
// this one: it is loaded at run time from beside the host program
// (libovPortalAPI.so, or ovPortalAPI.dll on Windows) the first time an
// instance needs it, and stays loaded for the rest of the process.
//
// Without the library (missing file, missing export) every call still
// returns: InitInstance and GetSwitchList fail with kNotLoaded and
// ErrorDescribe says why, so the connect step falls back to the registered
// fronts. What the library hands back is bounded before anyone reads it: the
// list's count is clamped to its 16 entries, every host text and the error
// description end inside their arrays.
//
// Threads: AcquirePortalLibrary and SetPortalLibraryPath may be called from
// any thread. A CPortalLibrary is immutable once loaded; the holder of the
// shared pointer may call it from any thread (the library's own calls are
// the library's concern). A library replaced by SetPortalLibraryPath is
// unloaded when its last holder lets go of it.
#pragma once

#include <memory>
#include <string>

#include "datamgr/internal_records.h"
#include "platform/module.h"

namespace ov {

class CPortalLibrary {
public:
    // Result of InitInstance and GetSwitchList when the library is absent.
    static constexpr int kNotLoaded = -1;
    static constexpr int kMaxErrorText = 255;

    // Loads the module at path; a failure is kept and reported by the calls.
    explicit CPortalLibrary(const std::string& path);
    CPortalLibrary(const CPortalLibrary&) = delete;
    CPortalLibrary& operator=(const CPortalLibrary&) = delete;

    [[nodiscard]] bool IsLoaded() const { return m_loaded; }

    // 0 when the library took the name servers (proxy and host list by
    // value) and the login-mode character.
    int InitInstance(const SOVFNsProxyField& proxy, const SOVFNsHostList& hosts, char loginMode) const;
    // 0 with the gateway list in `list` (zeroed first, bounded after).
    int GetSwitchList(const char* userId, SOVFNsHostList& list) const;
    // The library's text for a code of GetSwitchList, at most 255
    // characters; the reason when the library is absent.
    [[nodiscard]] std::string ErrorDescribe(int code) const;
    void ExitInstance() const;

private:
    using InitFn = int (*)(SOVFNsProxyField, SOVFNsHostList, char, int);
    using SwitchListFn = int (*)(const char*, int, SOVFNsHostList*, int, int);
    using DescribeFn = int (*)(int, char*, int);
    using ExitFn = void (*)();

    ovplat::CModule m_module;
    bool m_loaded = false;
    std::string m_whyNot;  // when not loaded
    InitFn m_init = nullptr;
    SwitchListFn m_switchList = nullptr;
    DescribeFn m_describe = nullptr;
    ExitFn m_exit = nullptr;
};

// The library beside the host program, under its platform's name.
std::string DefaultPortalLibraryPath();

// The process's portal library, loaded at the first call. A load that failed
// is tried again at the next call, so a library installed later is found.
std::shared_ptr<const CPortalLibrary> AcquirePortalLibrary();

// Loads the portal library from `path` from now on (empty: the default);
// the one loaded so far is let go. For hosts that keep the library
// elsewhere, and for tests.
void SetPortalLibraryPath(const std::string& path);

}  // namespace ov
