// Windows back end of the host information: IP Helper, loaded at run time
// from the system directory, for the adapters, and NetBIOS when it lists
// no adapter that is up.
#include <winsock2.h>
// winsock2.h before windows.h, which would bring the older sockets header.
#include <iphlpapi.h>
#include <nb30.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/host_info.h"
#include "platform/module.h"

namespace ovplat {
namespace {

using GetAdaptersInfoFn = DWORD(WINAPI*)(PIP_ADAPTER_INFO, PULONG);
using GetIfEntryFn = DWORD(WINAPI*)(PMIB_IFROW);

// A library of the system, from the system directory and nowhere else.
bool LoadSystemLibrary(CModule& module, const char* name)
{
    char directory[MAX_PATH + 1] = {};
    const UINT n = ::GetSystemDirectoryA(directory, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        return false;
    }
    return module.Load(std::string(directory, n) + "\\" + name);
}

std::vector<SNetAdapter> AdaptersFromIpHelper()
{
    std::vector<SNetAdapter> adapters;
    CModule iphlpapi;
    if (!LoadSystemLibrary(iphlpapi, "iphlpapi.dll")) {
        return adapters;
    }
    auto getAdaptersInfo = reinterpret_cast<GetAdaptersInfoFn>(iphlpapi.Symbol("GetAdaptersInfo"));
    auto getIfEntry = reinterpret_cast<GetIfEntryFn>(iphlpapi.Symbol("GetIfEntry"));
    if (getAdaptersInfo == nullptr || getIfEntry == nullptr) {
        return adapters;
    }
    ULONG size = 648;
    std::vector<unsigned char> buffer(size);
    DWORD rc = getAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
    if (rc == ERROR_BUFFER_OVERFLOW) {
        buffer.assign(size, 0);
        rc = getAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
    }
    if (rc != NO_ERROR) {
        return adapters;
    }
    for (auto* info = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()); info != nullptr; info = info->Next) {
        if (info->AddressLength != 6) {
            continue;
        }
        SNetAdapter adapter;
        adapter.name = info->AdapterName;
        std::memcpy(adapter.address, info->Address, 6);
        MIB_IFROW row{};
        row.dwIndex = info->Index;
        adapter.operational = getIfEntry(&row) == NO_ERROR && row.dwOperStatus == IF_OPER_STATUS_OPERATIONAL;
        adapter.ethernet = info->Type == MIB_IF_TYPE_ETHERNET;
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

// The first LAN adapter that answers an adapter status as Ethernet with a
// non-zero address.
std::vector<SNetAdapter> AdapterFromNetBios()
{
    std::vector<SNetAdapter> adapters;
    LANA_ENUM lanas{};
    NCB ncb{};
    ncb.ncb_command = NCBENUM;
    ncb.ncb_buffer = reinterpret_cast<PUCHAR>(&lanas);
    ncb.ncb_length = sizeof(lanas);
    if (::Netbios(&ncb) != NRC_GOODRET) {
        return adapters;
    }
    for (UCHAR i = 0; i < lanas.length; ++i) {
        ncb = NCB{};
        ncb.ncb_command = NCBRESET;
        ncb.ncb_lana_num = lanas.lana[i];
        ::Netbios(&ncb);
        ADAPTER_STATUS status{};
        ncb = NCB{};
        ncb.ncb_command = NCBASTAT;
        ncb.ncb_lana_num = lanas.lana[i];
        std::memset(ncb.ncb_callname, ' ', NCBNAMSZ);
        ncb.ncb_callname[0] = '*';
        ncb.ncb_buffer = reinterpret_cast<PUCHAR>(&status);
        ncb.ncb_length = sizeof(status);
        if (::Netbios(&ncb) != NRC_GOODRET || status.adapter_type != 0xFE || status.max_sess_pkt_size != 0xFFFF) {
            continue;
        }
        const bool zero =
            std::all_of(status.adapter_address, status.adapter_address + 6, [](UCHAR b) { return b == 0; });
        if (zero) {
            continue;
        }
        SNetAdapter adapter;
        adapter.name = "LANA " + std::to_string(lanas.lana[i]);
        std::memcpy(adapter.address, status.adapter_address, 6);
        adapter.operational = true;
        adapter.ethernet = true;
        adapters.push_back(std::move(adapter));
        break;
    }
    return adapters;
}

}  // namespace

std::vector<SNetAdapter> ListAdapters()
{
    std::vector<SNetAdapter> adapters = AdaptersFromIpHelper();
    const bool anyUp =
        std::any_of(adapters.begin(), adapters.end(), [](const SNetAdapter& a) { return a.operational; });
    return anyUp ? adapters : AdapterFromNetBios();
}

}  // namespace ovplat
