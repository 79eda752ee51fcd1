#include "transport/ext_modules.h"

#include <cstring>
#include <string_view>

#include "foundation/gbk.h"
#include "foundation/text_util.h"
#include "platform/ini_file.h"
#include "transport/transport_log.h"

namespace ov::transport {
namespace {

std::string Trimmed(std::string_view s)
{
    return std::string(TrimmedView(s, " \t"));
}

}  // namespace

int CExtDll::Load(const std::string& path, const std::string& iniPath, const std::string& param,
                  OVI_ExtPushCallback push, OVI_ExtLogCallback log)
{
    if (m_module.IsLoaded()) {
        return -1;
    }
    m_path = path.substr(0, 259);
    if (!m_module.Load(m_path)) {
        LogPrintf(0, OV_GBK("File %s 不存在, 装载失败,  扩展功能将被禁止."), m_path.c_str());
        return -1;
    }
    m_init = reinterpret_cast<InitEntry>(m_module.Symbol("OVI_ExtDLL_Init"));
    m_start = reinterpret_cast<Entry>(m_module.Symbol("OVI_ExtDLL_Start"));
    m_stop = reinterpret_cast<Entry>(m_module.Symbol("OVI_ExtDLL_Stop"));
    m_kill = reinterpret_cast<Entry>(m_module.Symbol("OVI_ExtDLL_Kill"));
    m_cleanUp = reinterpret_cast<Entry>(m_module.Symbol("OVI_ExtDLL_CleanUp"));
    m_info = reinterpret_cast<InfoEntry>(m_module.Symbol("OVI_ExtDLL_GetDllInfo"));
    if (m_init == nullptr || m_start == nullptr || m_stop == nullptr || m_kill == nullptr || m_cleanUp == nullptr ||
        m_info == nullptr) {
        Unload();
        LogPrintf(0, OV_GBK("接口库 %s 格式不对."), m_path.c_str());
        return -1;
    }
    int r = 0;
    try {
        r = m_init(iniPath.c_str(), param.c_str(), push, log);
    } catch (...) {
        Unload();
        LogPrintf(0, "Call Init() in %s exception.", m_path.c_str());
        return -1;
    }
    if (r != 0) {
        const std::string p = m_path;
        Unload();
        LogPrintf(0, "Call Init() in %s return %d.", p.c_str(), r);
        return -1;
    }
    char info[256] = {};
    try {
        if (m_info(info, sizeof(info)) != 0) {
            info[0] = '\0';
        }
    } catch (...) {
        info[0] = '\0';
    }
    info[sizeof(info) - 1] = '\0';
    LogPrintf(0, "Extended DLL [%s][%s] Loaded Successed.", m_path.c_str(), info);
    return 0;
}

void CExtDll::Unload()
{
    m_module.Unload();
    m_init = nullptr;
    m_start = m_stop = m_kill = m_cleanUp = nullptr;
    m_info = nullptr;
}

int CExtDll::Call(const char* what)
{
    Entry entry = nullptr;
    if (std::strcmp(what, "Start") == 0) {
        entry = m_start;
    } else if (std::strcmp(what, "Stop") == 0) {
        entry = m_stop;
    } else if (std::strcmp(what, "Kill") == 0) {
        entry = m_kill;
    } else if (std::strcmp(what, "CleanUp") == 0) {
        entry = m_cleanUp;
    }
    if (entry == nullptr) {
        return -1;
    }
    try {
        return entry();
    } catch (...) {
        LogPrintf(0, "Call %s() in %s exception.", what, m_path.c_str());
        return -1;
    }
}

int CExtDllManager::LoadFromIni(const std::string& iniPath, OVI_ExtPushCallback push, OVI_ExtLogCallback log)
{
    int wanted = ovplat::ReadIniInt(iniPath, "EXTDLL", "DLLCOUNT", 0);
    wanted = wanted < 0 ? 0 : (wanted > kMaxModules ? kMaxModules : wanted);
    for (int i = 1; i <= wanted; ++i) {
        const std::string key = "DLL" + std::to_string(i);
        std::string entry = Trimmed(ovplat::ReadIniString(iniPath, "EXTDLL", key).value_or(""));
        if (entry.size() > 259) {
            entry.resize(259);
        }
        const size_t comma = entry.find(',');
        if (comma == std::string::npos) {
            continue;  // no parameter part: passed over without a word
        }
        const std::string path = Trimmed(std::string_view(entry).substr(0, comma));
        std::string param = Trimmed(std::string_view(entry).substr(comma + 1));
        if (param.size() > 255) {
            param.resize(255);
        }
        auto module = std::make_unique<CExtDll>();
        if (module->Load(path, iniPath, param, push, log) == 0 && m_count < kMaxModules) {
            m_modules[static_cast<size_t>(m_count++)] = std::move(module);
        }
    }
    LogPrintf(0, "Total %d ExtDll Loaded", m_count);
    return m_count;
}

void CExtDllManager::CallAll(const char* what)
{
    for (int i = 0; i < kMaxModules; ++i) {
        auto& module = m_modules[static_cast<size_t>(i)];
        if (!module) {
            LogPrintf(0, "[%d]%s with NULL", i, what);
            continue;
        }
        const int r = module->Call(what);
        if (r != 0) {
            LogPrintf(0, "[%d]%s return %d", i, what, r);
        }
    }
}

void CExtDllManager::CleanUpAll()
{
    for (auto& module : m_modules) {
        if (module) {
            const int r = module->Call("CleanUp");
            if (r != 0) {
                LogPrintf(0, "[%s]CleanUp return %d", module->Path().c_str(), r);
            }
            module->Unload();
            module.reset();
        }
    }
    m_count = 0;
}

}  // namespace ov::transport
