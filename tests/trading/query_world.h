// The query road as the order, rate, bank and notice query tests use it: the
// exchange on a fixed trading day, the instance asking for its flows from
// their start, every query answered by its request ID and read back behind
// a fence (see QueryRoad), and answer rows whose field k holds the text of
// k, so that a value read from the wrong field shows as the neighbour's
// number.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/trading/query_road.h"

namespace querytest {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
using ovtest::CQueryRecorder;
using ovtest::SCall;

inline constexpr const char* kBroker = "9999";
inline constexpr const char* kUser = "10001";
inline constexpr const char* kTradingDay = "20260105";

// The fields of an answer row from field 3 up to field `last`: field k
// holds the text of k unless `set` gives it another.
inline std::string Row(int last, const std::map<int, std::string>& set = {})
{
    std::string row;
    for (int k = 3; k <= last; ++k) {
        const auto it = set.find(k);
        row += it != set.end() ? it->second : std::to_string(k);
        row += '|';
    }
    return row;
}

class QueryWorld : public ovtest::QueryRoad {
protected:
    QueryWorld() : QueryRoad(kTradingDay, 0) {}

    void SetUp() override
    {
        QueryRoad::SetUp();
        if (!HasFatalFailure()) {
            AnswerByRequestId();
        }
    }

    // The fields of the line received for a request ID from field 3 on,
    // each compared with the pattern's field ("*" takes anything); fields
    // past the pattern are empty.
    void ExpectLine(int requestId, const std::string& pattern)
    {
        const auto line = LineOf(requestId);
        ASSERT_TRUE(line.has_value()) << "request " << requestId << " reached the gateway";
        std::vector<std::string> want;
        size_t from = 0;
        for (size_t bar; (bar = pattern.find('|', from)) != std::string::npos; from = bar + 1) {
            want.push_back(pattern.substr(from, bar - from));
        }
        for (size_t i = 0; i < want.size(); ++i) {
            if (want[i] != "*") {
                EXPECT_EQ(line->Field(i + 3), want[i]) << "field " << i + 3 << " of " << line->text;
            }
        }
        for (size_t i = want.size() + 3; i < line->fields.size(); ++i) {
            EXPECT_EQ(line->Field(i), "") << "field " << i << " of " << line->text;
        }
    }
};

}  // namespace querytest
