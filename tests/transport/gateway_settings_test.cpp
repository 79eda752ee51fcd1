// Reading the installation's connection settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file.h"
#include "platform/ini_file.h"
#include "transport/gateway_settings.h"

namespace ov::transport {
namespace {

namespace fs = std::filesystem;

std::string WriteIni(const char* name, const std::string& text)
{
    const std::string path = (fs::path(::testing::TempDir()) / name).string();
    ovplat::CFile f;
    EXPECT_TRUE(f.Open(path, ovplat::EOpen::CreateTruncate));
    f.Write(text.data(), text.size());
    return path;
}

TEST(GatewaySettings, ReadsPrefixIdentifiersAndWellFormedKeysOnly)
{
    const std::string path = WriteIni("ov_settings.ini",
                                      "; installation settings\r\n"
                                      "[gateway]\r\n"
                                      "  FieldPrefix = other#demo  \r\n"
                                      "ClientId1=4000000000\r\n"
                                      "[KEYS]\r\n"
                                      "9999=000102030405060708090a0b0c0d0e0f1011121314151617\r\n"
                                      "1234=00010203\r\n"
                                      "5555=zz0102030405060708090a0b0c0d0e0f1011121314151617\r\n");
    const SGatewaySettings s = LoadGatewaySettings(path);
    EXPECT_EQ(s.fieldPrefix, "other#demo") << "names compare without case; blanks are dropped";
    EXPECT_EQ(s.clientId1, 4000000000u);
    EXPECT_EQ(s.clientId2, 0u) << "a missing identifier is 0";
    const auto key = LoadBrokerKey(path, "9999");
    ASSERT_TRUE(key.has_value());
    for (size_t i = 0; i < key->size(); ++i) {
        EXPECT_EQ((*key)[i], i);
    }
    EXPECT_FALSE(LoadBrokerKey(path, "1234")) << "too short";
    EXPECT_FALSE(LoadBrokerKey(path, "5555")) << "not hexadecimal";
    EXPECT_FALSE(LoadBrokerKey(path, "7777")) << "absent";
    EXPECT_FALSE(LoadBrokerKey(path, "")) << "no broker";
    fs::remove(path);
}

TEST(GatewaySettings, MissingFileGivesEmptySettings)
{
    const SGatewaySettings s = LoadGatewaySettings((fs::path(::testing::TempDir()) / "no_such.ini").string());
    EXPECT_EQ(s.fieldPrefix, "");
    EXPECT_EQ(s.clientId1, 0u);
    EXPECT_EQ(ovplat::ReadIniInt("/nonexistent/x.ini", "A", "B", 7), 7);
}

TEST(IniFile, QuotesSectionsAndIntegers)
{
    const std::string path = WriteIni("ov_ini.ini", "[EXTDLL]\nDLLCOUNT= 12\nDLL1=\"a b\"\n[OTHER]\nDLLCOUNT=3\n");
    EXPECT_EQ(ovplat::ReadIniInt(path, "extdll", "dllcount", 0), 12);
    EXPECT_EQ(ovplat::ReadIniString(path, "EXTDLL", "DLL1").value_or("?"), "a b");
    EXPECT_FALSE(ovplat::ReadIniString(path, "EXTDLL", "DLL2").has_value());
    EXPECT_EQ(ovplat::ReadIniInt(path, "OTHER", "DLLCOUNT", 0), 3);
    fs::remove(path);
}

}  // namespace
}  // namespace ov::transport
