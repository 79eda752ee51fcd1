// CCombPositions: the legs of each open combination position, by position
// number, and the name built for each combination. The combined-position
// load of a login fills it, each login empties it first, and the position
// answers read it. One critical section guards the map; readers get copies.
//
// Threads: the query request thread adds legs and builds the names; the
// trade request thread empties it at a login; the decoder thread reads it.
//
// Lock order: its section is a leaf. Nothing else is locked while it is
// held.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "OVTradeAPI.h"
#include "datamgr/internal_records.h"
#include "foundation/locks.h"

namespace ov {

// The legs of each open combination position, by position number.
using CCombPositionMap = std::map<SCombPositionKey, std::vector<OrvantisAPI::COVInvestorOpenCombinePositionField>>;

class CCombPositions {
public:
    CCombPositions() = default;
    CCombPositions(const CCombPositions&) = delete;
    CCombPositions& operator=(const CCombPositions&) = delete;

    void Add(const SCombPositionKey& key, const OrvantisAPI::COVInvestorOpenCombinePositionField& leg);
    // Names every combination "<strategy> <leg1>&<leg2>..." (legs by LegID),
    // stored in its first leg's CombInstrumentID.
    void BuildNames();
    [[nodiscard]] std::string Name(const SCombPositionKey& key) const;
    bool CopyTo(CCombPositionMap& out) const;
    void Clear();

private:
    mutable CSectionLock m_cs;
    CCombPositionMap m_map;  // m_cs
};

}  // namespace ov
