// The combination positions and their names.
#include "datamgr/comb_positions.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "datamgr/field_text.h"
#include "foundation/text_util.h"

namespace ov {

using OrvantisAPI::COVInvestorOpenCombinePositionField;

void CCombPositions::Add(const SCombPositionKey& key, const COVInvestorOpenCombinePositionField& leg)
{
    CSectionLockGuard guard(&m_cs);
    m_map[key].push_back(leg);
}

void CCombPositions::BuildNames()
{
    CSectionLockGuard guard(&m_cs);
    for (auto& [key, legs] : m_map) {
        if (legs.empty()) {
            continue;
        }
        // Legs of equal number keep the order in which they arrived.
        std::stable_sort(legs.begin(), legs.end(), [](const auto& a, const auto& b) { return a.LegID < b.LegID; });
        std::string name(std::string_view(key.StrategyCode, strnlen(key.StrategyCode, sizeof key.StrategyCode - 1)));
        name += ' ';
        name += FieldView(legs[0].InstrumentID);
        for (size_t i = 1; i < legs.size(); ++i) {
            name += '&';
            name += FieldView(legs[i].InstrumentID);
        }
        SetText(legs[0].CombInstrumentID, name);  // cut at 80 characters
    }
}

std::string CCombPositions::Name(const SCombPositionKey& key) const
{
    CSectionLockGuard guard(&m_cs);
    auto it = m_map.find(key);
    if (it == m_map.end() || it->second.empty()) {
        return std::string();
    }
    return FieldText(it->second.front().CombInstrumentID);
}

bool CCombPositions::CopyTo(CCombPositionMap& out) const
{
    CSectionLockGuard guard(&m_cs);
    out = m_map;
    return true;
}

void CCombPositions::Clear()
{
    CSectionLockGuard guard(&m_cs);
    m_map.clear();
}

}  // namespace ov
