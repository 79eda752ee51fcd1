/*
 * Turns gateway codes and key parts into what the return decoders need, reading the exchange
 * table, the instance block's login numbers and the data manager's reference mark without changing
 * them.
 */
#include "datamgr/return_fields.h"

#include <atomic>
#include <cstdint>

#include "datamgr/data_mgr.h"
#include "datamgr/field_text.h"

namespace ov::returns {

std::string ExchangeIdOfCode(CTraderDataMgr& dm, std::string_view code)
{
    SOVFExchangeInfoField probe{};
    SetText(probe.ExchangeCode, code);
    const auto found = dm.ExchangeTable().Find(probe);
    return found ? FieldText(found->Exchange.ExchangeID) : std::string();
}

std::string CombinationName(std::string_view a, std::string_view b, std::string_view c)
{
    std::string name;
    name.reserve(a.size() + b.size() + c.size() + 2);
    name.append(a).append(" ").append(b).append("&").append(c);
    return name;
}

bool IsRebuiltOfThisLogin(const CTraderDataMgr& dm, const CRow& row, int front, int session, std::string_view ref)
{
    if (row[1] != "Z") {
        return false;
    }
    SApiInstanceInfo& info = dm.Info();
    // The comparison is strict: with an earlier reference of 40, a line about 40 is still applied
    // and one about 41 is set aside.
    return front == std::atomic_ref<int32_t>(info.FrontNo).load() &&
           session == std::atomic_ref<int32_t>(info.SessionNo).load() && ToInt(ref) > dm.EarlierRefOfThisLogin();
}

}  // namespace ov::returns
