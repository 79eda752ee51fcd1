// The texts of the host's settings: the front and name-server addresses
// that the application registers, and OVInterM.ini.
//
// Input: a byte that picks the reader (even: the address parsers; odd: the
// ini file, written to a scratch file and read through every reader of the
// settings), then the text.
#include <cstdlib>
#include <fstream>

#include "datamgr/address_parser.h"
#include "fuzz/targets.h"
#include "platform/ini_file.h"
#include "transport/gateway_settings.h"

namespace {

// A record's fixed-width text must end inside its field.
template <size_t N>
void CheckEnds(const char (&field)[N])
{
    if (std::memchr(field, '\0', N) == nullptr) {
        std::abort();
    }
}

void Addresses(const std::string& text)
{
    const ov::SOVFFrontAddressField front = ov::ParseFrontAddress(text.c_str());
    CheckEnds(front.Host);
    CheckEnds(front.ProxyHost);
    CheckEnds(front.ProxyUser);
    CheckEnds(front.ProxyPassword);
    (void)ov::FrontAddressFits(text.c_str());
    const ov::SOVFNsAddressField ns = ov::ParseNsAddress(text.c_str());
    CheckEnds(ns.Address);
}

void IniFile(std::string_view text)
{
    static const std::string path = (ov::fuzz::ScratchDir("settings") / "OVInterM.ini").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    (void)ov::transport::LoadGatewaySettings(path);
    (void)ov::transport::LoadBrokerKey(path, "9999");
    (void)ovplat::ReadIniString(path, "EXTDLL", "DLL1");
    (void)ovplat::ReadIniInt(path, "EXTDLL", "DLLCOUNT", 0);
}

}  // namespace

int ov::fuzz::Settings(const uint8_t* data, size_t size)
{
    ov::fuzz::CBytes in(data, size);
    const bool ini = (in.Byte() & 1) != 0;
    const std::string_view text = in.Rest();
    if (ini) {
        IniFile(text);
    } else {
        Addresses(std::string(text.substr(0, text.find('\0'))));
    }
    return 0;
}

OV_FUZZ_ENTRY(ov::fuzz::Settings)
