#include "transport/gateway_settings.h"

#include <charconv>

#include "platform/ini_file.h"
#include "platform/module.h"

namespace ov::transport {
namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

uint32_t ReadU32(const std::string& path, const char* key)
{
    const auto text = ovplat::ReadIniString(path, "GATEWAY", key);
    uint32_t value = 0;
    if (text) {
        std::from_chars(text->data(), text->data() + text->size(), value);
    }
    return value;
}

}  // namespace

std::string DefaultIniPath()
{
    return ovplat::ExecutableDirectory() + "OVInterM.ini";
}

SGatewaySettings LoadGatewaySettings(const std::string& iniPath)
{
    SGatewaySettings s;
    s.iniPath = iniPath;
    s.fieldPrefix = ovplat::ReadIniString(iniPath, "GATEWAY", "FieldPrefix").value_or("");
    if (s.fieldPrefix.size() > 19) {
        s.fieldPrefix.resize(19);
    }
    s.clientId1 = ReadU32(iniPath, "ClientId1");
    s.clientId2 = ReadU32(iniPath, "ClientId2");
    return s;
}

std::optional<InitKey> LoadBrokerKey(const std::string& iniPath, const std::string& brokerId)
{
    if (brokerId.empty()) {
        return std::nullopt;
    }
    const auto text = ovplat::ReadIniString(iniPath, "KEYS", brokerId);
    if (!text || text->size() != 48) {
        return std::nullopt;
    }
    InitKey key{};
    for (size_t i = 0; i < key.size(); ++i) {
        const int hi = HexDigit((*text)[2 * i]);
        const int lo = HexDigit((*text)[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        key[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return key;
}

}  // namespace ov::transport
