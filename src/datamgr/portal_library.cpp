// The portal library's loader and its four calls.
#include "datamgr/portal_library.h"

#include <cstring>
#include <mutex>

namespace ov {
namespace {

// The constants the library takes with its calls: the list's kind, the wait
// for an answer in milliseconds, and the "one instance" flags.
constexpr int kListKind = 8;
constexpr int kSwitchListWaitMs = 3000;
constexpr int kOneInstance = 1;

constexpr char kLibraryStem[] = "ovPortalAPI";  // ovPortalAPI.dll, libovPortalAPI.so

// The array's length is deduced from the argument, so this cannot be called with a bare pointer. A
// text that fills its array loses its last character: abcd in four bytes becomes abc.
template <size_t N>
void EndInside(char (&text)[N])
{
    text[N - 1] = '\0';
}

struct SPortalSlot {
    std::mutex mutex;
    std::string path;  // empty: the default
    std::shared_ptr<const CPortalLibrary> library;
};

SPortalSlot& Slot()
{
    // A local static is built at first use and only once, even with several threads, so callers
    // don't depend on the order of static initialisation.
    static SPortalSlot slot;
    return slot;
}

}  // namespace

CPortalLibrary::CPortalLibrary(const std::string& path)
{
    if (!m_module.Load(path)) {
        m_whyNot = "portal library " + path + " not loaded: " + m_module.LastError();
        return;
    }
    m_init = reinterpret_cast<InitFn>(m_module.Symbol("PAPI_InitInstance"));
    m_switchList = reinterpret_cast<SwitchListFn>(m_module.Symbol("PAPI_GetSwitchList"));
    m_describe = reinterpret_cast<DescribeFn>(m_module.Symbol("PAPI_GetErrorDescribe"));
    m_exit = reinterpret_cast<ExitFn>(m_module.Symbol("PAPI_ExitInstance"));
    const char* missing = m_init == nullptr         ? "PAPI_InitInstance"
                          : m_switchList == nullptr ? "PAPI_GetSwitchList"
                          : m_describe == nullptr   ? "PAPI_GetErrorDescribe"
                          : m_exit == nullptr       ? "PAPI_ExitInstance"
                                                    : nullptr;
    if (missing != nullptr) {
        m_whyNot = "portal library " + path + " does not export " + missing;
        // The pointers already found are dead after this, though not null. The calls must
        // therefore test m_loaded and never the pointers.
        m_module.Unload();
        return;
    }
    m_loaded = true;
}

int CPortalLibrary::InitInstance(const SOVFNsProxyField& proxy, const SOVFNsHostList& hosts, char loginMode) const
{
    return m_loaded ? m_init(proxy, hosts, loginMode, kOneInstance) : kNotLoaded;
}

int CPortalLibrary::GetSwitchList(const char* userId, SOVFNsHostList& list) const
{
    // Clearing comes before the loaded test, so the caller sees an empty list when the library is
    // absent too.
    std::memset(&list, 0, sizeof list);
    if (!m_loaded) {
        return kNotLoaded;
    }
    const int r = m_switchList(userId != nullptr ? userId : "", kListKind, &list, kSwitchListWaitMs, kOneInstance);
    // The count is forced into 0 to 16: -3 becomes 0 and 20 becomes 16, so a loop up to Count
    // stays within Entry.
    if (list.Count < 0) {
        list.Count = 0;
    } else if (list.Count > 16) {
        list.Count = 16;
    }
    for (SOVFNsHostEntry& entry : list.Entry) {
        EndInside(entry.Host);
    }
    return r;
}

std::string CPortalLibrary::ErrorDescribe(int code) const
{
    if (!m_loaded) {
        return m_whyNot.substr(0, kMaxErrorText);
    }
    // The buffer is one byte longer than the length passed on, which leaves room for the final
    // zero.
    char text[kMaxErrorText + 1] = {};
    m_describe(code, text, kMaxErrorText);
    EndInside(text);
    return text;
}

void CPortalLibrary::ExitInstance() const
{
    if (m_loaded) {
        m_exit();
    }
}

std::string DefaultPortalLibraryPath()
{
    return ovplat::ExecutableDirectory() + ovplat::SharedLibraryFileName(kLibraryStem);
}

std::shared_ptr<const CPortalLibrary> AcquirePortalLibrary()
{
    SPortalSlot& slot = Slot();
    // The lock is held through the load, so threads arriving together share one library object.
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (!slot.library || !slot.library->IsLoaded()) {
        slot.library =
            std::make_shared<const CPortalLibrary>(slot.path.empty() ? DefaultPortalLibraryPath() : slot.path);
    }
    return slot.library;
}

void SetPortalLibraryPath(const std::string& path)
{
    SPortalSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.path = path;
    // Only the slot's share is dropped; present holders keep theirs, and the next acquire loads
    // from the new path.
    slot.library.reset();
}

}  // namespace ov
