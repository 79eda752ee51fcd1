// Loading real extension modules named in an ini file.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file.h"
#include "transport/ext_modules.h"
#include "transport/transport_log.h"

namespace ov::transport {
namespace {

namespace fs = std::filesystem;

// The callbacks below are plain functions with no context argument, so what they capture has to
// live at namespace scope. The lock covers appends and log searches.
std::mutex g_mutex;
std::vector<std::string> g_logs;
std::vector<std::string> g_pushes;

void Log(const char* text)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_logs.emplace_back(text);
}

int Push(int connection, const char* data, int length)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The text is built from the explicit length, so no terminator is relied on. Connection 7 with
    // data "B|0|" is stored as "7:B|0|".
    g_pushes.push_back(std::to_string(connection) + ":" + std::string(data, static_cast<size_t>(length)));
    return 0;
}

// Matches a substring of any line since the last clear, so text around the expected part does not
// matter, nor does the order of lines.
bool Logged(const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& line : g_logs) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(ExtModules, LoadsListedModulesAndRefusesBadOnes)
{
    g_logs.clear();
    g_pushes.clear();
    SetLogSink(&Log, 0);
    const std::string module = OV_TEST_EXT_MODULE;
    const std::string ini = (fs::path(::testing::TempDir()) / "ov_ext.ini").string();
    // The count of 12 exceeds the five entries written, so numbers 6 to 12 have no key.
    const std::string text =
        "[EXTDLL]\nDLLCOUNT=12\n"
        "DLL1=" +
        module +
        ", hello \n"
        "DLL2=" +
        module +
        "\n"  // no comma: passed over silently
        "DLL3=/no/such/module.so,x\n"
        "DLL4=" +
        module +
        ",fail\n"
        "DLL5=" +
        module + ",throw\n";
    {
        // The inner scope destroys the file object before the manager reads the same path.
        ovplat::CFile f;
        ASSERT_TRUE(f.Open(ini, ovplat::EOpen::CreateTruncate));
        f.Write(text.data(), text.size());
    }
    CExtDllManager manager;
    // Only DLL1 counts as loaded; the other four entries are refused without ending the load.
    EXPECT_EQ(manager.LoadFromIni(ini, &Push, &Log), 1);
    EXPECT_TRUE(Logged("module init: ini=" + ini + " param=hello"));
    EXPECT_TRUE(Logged("Extended DLL [" + module + "][test module] Loaded Successed."));
    EXPECT_TRUE(Logged("/no/such/module.so"));
    EXPECT_TRUE(Logged("return 5."));
    EXPECT_TRUE(Logged("Call Init() in " + module + " exception."));
    EXPECT_TRUE(Logged("Total 1 ExtDll Loaded"));

    manager.CallAll("Start");
    // Must be an ASSERT: with nothing pushed, indexing element 0 below would be undefined.
    ASSERT_EQ(g_pushes.size(), 1u);
    EXPECT_EQ(g_pushes[0], "7:B|0||16006|topic|from the module");
    manager.CallAll("Stop");
    EXPECT_TRUE(Logged("[0]Stop return 3"));
    EXPECT_TRUE(Logged("[1]Stop with NULL"));
    manager.CleanUpAll();
    EXPECT_EQ(manager.Count(), 0);
    // The sink is process-wide, so it is detached before other tests run.
    SetLogSink(nullptr, 0);
    fs::remove(ini);
}

TEST(ExtModules, MissingIniMeansNoModules)
{
    CExtDllManager manager;
    EXPECT_EQ(manager.LoadFromIni("/nonexistent/OVInterM.ini", &Push, &Log), 0);
}

}  // namespace
}  // namespace ov::transport
