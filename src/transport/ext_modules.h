// Extension modules: shared libraries named in the [EXTDLL] section of
// OVInterM.ini that the transport loads and initialises at start-up and
// cleans up at shut-down. A module may feed push lines into the transport's
// push queue through the callback it is given.
//
//   [EXTDLL]
//   DLLCOUNT=2                    (0..10)
//   DLL1=/path/module.so,param    (path, a comma, the text given to Init)
//
// A module must export, with C linkage:
//   int  OVI_ExtDLL_Init(const char* iniPath, const char* param,
//                        OVI_ExtPushCallback push, OVI_ExtLogCallback log);
//   int  OVI_ExtDLL_Start(void), OVI_ExtDLL_Stop(void), OVI_ExtDLL_Kill(void),
//        OVI_ExtDLL_CleanUp(void);
//   int  OVI_ExtDLL_GetDllInfo(char* buffer, int size);
// Init returning anything but 0 unloads the module again. An exception that
// leaves a module is caught and logged; it never reaches the caller.
//
// The manager is used by the transport's initialisation and clean-up only,
// which never overlap; the push callback may be called from any thread.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/module.h"

extern "C" {
typedef int (*OVI_ExtPushCallback)(int connection, const char* data, int length);
typedef void (*OVI_ExtLogCallback)(const char* text);
}

namespace ov::transport {

class CExtDll {
public:
    // 0 loaded and initialised; -1 otherwise (logged).
    int Load(const std::string& path, const std::string& iniPath, const std::string& param, OVI_ExtPushCallback push,
             OVI_ExtLogCallback log);
    void Unload();
    // Calls one entry point; -1 when the module threw.
    int Call(const char* what);
    [[nodiscard]] const std::string& Path() const { return m_path; }

private:
    using Entry = int (*)();
    using InitEntry = int (*)(const char*, const char*, OVI_ExtPushCallback, OVI_ExtLogCallback);
    using InfoEntry = int (*)(char*, int);

    std::string m_path;
    ovplat::CModule m_module;
    InitEntry m_init = nullptr;
    Entry m_start = nullptr;
    Entry m_stop = nullptr;
    Entry m_kill = nullptr;
    Entry m_cleanUp = nullptr;
    InfoEntry m_info = nullptr;
};

class CExtDllManager {
public:
    static constexpr int kMaxModules = 10;

    // Reads the [EXTDLL] section and loads every module that it lists;
    // returns the number loaded.
    int LoadFromIni(const std::string& iniPath, OVI_ExtPushCallback push, OVI_ExtLogCallback log);
    // Start, Stop, Kill or CleanUp of every module, in load order.
    void CallAll(const char* what);
    // CleanUp of every module once, then unloads them all.
    void CleanUpAll();
    [[nodiscard]] int Count() const { return m_count; }

private:
    std::array<std::unique_ptr<CExtDll>, kMaxModules> m_modules{};
    int m_count = 0;
};

}  // namespace ov::transport
