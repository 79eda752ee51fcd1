// Windows back end of module loading.
#include <windows.h>

#include <atomic>

#include "platform/module.h"

namespace ovplat {
namespace {

// Turns true only after a pin has succeeded and is never cleared, because a pinned module stays
// loaded until the process ends.
std::atomic<bool> g_pinned{false};

std::string SystemMessage(DWORD code)
{
    char text[512] = {};
    // Inserts are ignored because no arguments are passed for them. On failure the length is 0 and
    // the code itself becomes the text, such as "error 126".
    const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                     sizeof(text), nullptr);
    std::string message(text, n);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace

bool CModule::Load(const std::string& path)
{
    // The object holds one module at most, so a failed load leaves it empty rather than with the
    // former module.
    Unload();
    m_error.clear();
    if (path.empty()) {
        m_error = "empty path";
        return false;
    }
    // A module named by a path looks for its own dependencies beside itself.
    // No error dialog: a library never stops its host with a message box.
    const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = ::LoadLibraryExA(
        path.c_str(), nullptr, path.find_first_of("\\/") != std::string::npos ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
    // Read before the error mode is put back, since a later system call may replace the thread's
    // last error.
    const DWORD error = ::GetLastError();
    ::SetErrorMode(oldMode);
    if (module == nullptr) {
        m_error = SystemMessage(error);
        return false;
    }
    m_handle = module;
    return true;
}

// Pointers got from Symbol must not be used once the module's last reference is gone.
void CModule::Unload()
{
    if (m_handle != nullptr) {
        ::FreeLibrary(static_cast<HMODULE>(m_handle));
        m_handle = nullptr;
    }
}

void* CModule::Symbol(const char* name) const
{
    if (m_handle == nullptr || name == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(m_handle), name));
}

bool ModuleIsLoaded(const std::string& path)
{
    // Takes no reference, so the answer holds only for the moment of the call.
    return !path.empty() && ::GetModuleHandleA(path.c_str()) != nullptr;
}

std::string SharedLibraryFileName(const std::string& stem)
{
    return stem + ".dll";
}

std::string ExecutableDirectory()
{
    char path[MAX_PATH + 1] = {};
    const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path cut at the buffer's end returns the full buffer size, so it counts as a failure.
    if (n == 0 || n >= MAX_PATH) {
        return {};
    }
    std::string p(path, n);
    // The separator stays in the result: "C:\app\host.exe" gives "C:\app\".
    const size_t cut = p.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

bool PinThisModule()
{
    if (g_pinned.load(std::memory_order_acquire)) {
        return true;
    }
    // Code linked into the program itself needs no pin: a program's own
    // destructors run before the system ends its threads, and may join them.
    HMODULE self = nullptr;
    // This lookup leaves the reference count alone; the pin below is the one lasting change.
    if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCSTR>(&PinThisModule), &self) ||
        self == ::GetModuleHandleA(nullptr)) {
        return false;
    }
    const BOOL pinned = ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                             reinterpret_cast<LPCSTR>(&PinThisModule), &self);
    if (pinned) {
        g_pinned.store(true, std::memory_order_release);
    }
    return pinned != FALSE;
}

bool ThisModulePinned()
{
    return g_pinned.load(std::memory_order_acquire);
}

}  // namespace ovplat
