// Dynamic modules (shared objects, DLLs) and the place of the host program.
// A CModule is owned by one object; loading and unloading are not meant to
// race with calls into the module.
#pragma once

#include <string>

namespace ovplat {

class CModule {
public:
    CModule() = default;
    ~CModule();
    CModule(const CModule&) = delete;
    CModule& operator=(const CModule&) = delete;

    // Loads the module at path; false (and the system's reason in
    // LastError) when it cannot be loaded.
    bool Load(const std::string& path);
    void Unload();
    [[nodiscard]] bool IsLoaded() const { return m_handle != nullptr; }
    // The address of an exported symbol, or nullptr.
    [[nodiscard]] void* Symbol(const char* name) const;
    [[nodiscard]] const std::string& LastError() const { return m_error; }

private:
    void* m_handle = nullptr;
    std::string m_error;
};

// The directory of the running program's executable, ending with the path
// separator; empty when the system cannot tell.
std::string ExecutableDirectory();

// The file name of a shared library named `stem` on this system:
// "<stem>.dll" on Windows, "lib<stem>.so" elsewhere.
std::string SharedLibraryFileName(const std::string& stem);

// true when the module at path is loaded in this process (the path as it
// was given to CModule::Load); for checking that an unload took effect.
bool ModuleIsLoaded(const std::string& path);

// Keeps the module that holds this code loaded until the process ends, where
// the system cannot stop a library's threads when it unloads it (Windows: a
// thread cannot be joined under the loader's lock, and at process exit the
// other threads are already gone, perhaps holding locks). true when the
// module is pinned; code linked into the program itself is not, and POSIX
// pins nothing: both give false.
bool PinThisModule();
// true once PinThisModule has pinned the module: its globals must then do
// nothing with threads or their locks when they are destroyed at exit.
bool ThisModulePinned();

}  // namespace ovplat
