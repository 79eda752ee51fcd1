// POSIX back end of module loading.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "platform/module.h"

namespace ovplat {

bool CModule::Load(const std::string& path)
{
    Unload();
    m_error.clear();
    if (path.empty()) {
        m_error = "empty path";
        return false;
    }
    // RTLD_LOCAL keeps the module's symbols to itself; RTLD_NOW reports a
    // missing dependency here rather than at the first call.
    m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        const char* why = ::dlerror();
        m_error = why != nullptr ? why : "dlopen failed";
        return false;
    }
    return true;
}

void CModule::Unload()
{
    if (m_handle != nullptr) {
        ::dlclose(m_handle);
        m_handle = nullptr;
    }
}

void* CModule::Symbol(const char* name) const
{
    if (m_handle == nullptr || name == nullptr) {
        return nullptr;
    }
    return ::dlsym(m_handle, name);
}

bool ModuleIsLoaded(const std::string& path)
{
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    ::dlclose(handle);
    return true;
}

std::string SharedLibraryFileName(const std::string& stem)
{
    return "lib" + stem + ".so";
}

std::string ExecutableDirectory()
{
    char path[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0) {
        return {};
    }
    std::string p(path, static_cast<size_t>(n));
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

}  // namespace ovplat
