// The connection settings of the host installation, read from OVInterM.ini
// beside the host program's executable when the transport is initialised:
//
//   [GATEWAY]
//   FieldPrefix=other#demo     text put into field 5 of every command line
//   ClientId1=1                the two client identifiers of the handshake
//   ClientId2=2
//   [KEYS]
//   9999=<48 hexadecimal digits>   the 24-byte initial key of broker 9999
//
// A missing prefix is empty and a missing identifier 0. No key is built into
// the library, and a key is never logged. Read once, then read-only: any
// thread may ask.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace ov::transport {

using InitKey = std::array<uint8_t, 24>;

struct SGatewaySettings {
    std::string iniPath;      // where the settings were looked for
    std::string fieldPrefix;  // at most 19 characters are used
    uint32_t clientId1 = 0;
    uint32_t clientId2 = 0;
};

// Reads the [GATEWAY] section of the file at iniPath.
SGatewaySettings LoadGatewaySettings(const std::string& iniPath);

// The initial key of a broker from the [KEYS] section; nullopt unless the
// value is exactly 48 hexadecimal digits.
std::optional<InitKey> LoadBrokerKey(const std::string& iniPath, const std::string& brokerId);

// The path of OVInterM.ini beside the host program.
std::string DefaultIniPath();

}  // namespace ov::transport
