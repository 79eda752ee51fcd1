// The option interface through LoadExtApi and the simulated gateway: each
// request's line, field by field, and each answer's record in the callback
// of the same slot; the exercise and its keys, the second password, the
// answers in rows and single answers, and the system mode 3 forms.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/gbk.h"
#include "tests/trading/ext_world.h"

namespace extworld {
namespace {

template <class T>
T WithInvestor()
{
    T r{};
    std::strcpy(r.BrokerID, "9999");
    std::strcpy(r.InvestorID, "10001");
    return r;
}

CQarelFtdcInputExecOrderField Exercise(char closeFlag)
{
    auto r = WithInvestor<CQarelFtdcInputExecOrderField>();
    std::strcpy(r.InstrumentID, "cu2601");
    std::strcpy(r.ExecOrderRef, "17");
    std::strcpy(r.UserID, "u16");
    r.Volume = 3;
    r.RequestID = 71;
    std::strcpy(r.BusinessCode, "not sent");
    r.OffsetFlag = 'O';
    r.HedgeFlag = '1';
    r.ActionType = '0';
    r.PositionDirection = 'P';
    r.ReservePositionFlag = 'd';  // d21: 'c'
    r.CloseFlag = closeFlag;
    return r;
}

class OptionRoad : public ExtWorld {
protected:
    // The lines' fields 4 to 7: the usual head, or the login's user with the
    // second password, which is empty.
    Fields4 Investor(Fields4 own) const { return Join({"9999", kProduct, "10001", kPassword}, own); }
    Fields4 Second(Fields4 own) const { return Join({"9999", kProduct, "10001", ""}, own); }
    static Fields4 Join(Fields4 head, const Fields4& own)
    {
        head.insert(head.end(), own.begin(), own.end());
        return head;
    }

    std::vector<SCase> QueryCases()
    {
        const std::string day = m_exchange->TradingDay();
        return {
            {"ReqQryOVExecOrder", 601,
             [this] {
                 auto r = WithInvestor<COVQryOVExecOrderField>();
                 std::strcpy(r.InstrumentID, "cu2601");
                 std::strcpy(r.ExchangeID, "XX");
                 r.HedgeFlag = '1';
                 r.Code1 = 'W';
                 std::strcpy(r.Text1, "T1-6257");
                 return m_optionApi->ReqQryOVExecOrder(&r, 601);
             },
             6257, false, Investor({"SQ", "0001", "cu2601", "8110001", "0", "W", "T1-6257"}),
             ovsim::SReply::Rows({Row(37, {{5, "SQ"},
                                           {6, "cu2601"},
                                           {7, "6"},
                                           {8, "0"},
                                           {32, "12#345#000000000017"},
                                           {33, "Q"},
                                           {35, "1"},
                                           {36, "6"},
                                           {37, "R"}})}),
             "OnRspQryOVExecOrder",
             [day](const SCall& c) {
                 const auto r = c.As<COVExecOrderField>();
                 EXPECT_STREQ(r.BrokerID, "9999");
                 EXPECT_EQ(r.InvestorID, V(3));
                 EXPECT_STREQ(r.InstrumentID, "cu2601");
                 EXPECT_STREQ(r.ExecOrderRef, "000000000017");
                 EXPECT_EQ(r.Volume, I(9));
                 EXPECT_EQ(r.RequestID, I(31));
                 EXPECT_EQ(r.BusinessCode, V(24));
                 EXPECT_EQ(r.HedgeFlag, '1');
                 EXPECT_EQ(r.LocalExecOrderNo, V(4));
                 EXPECT_STREQ(r.ExchangeID, "SHFE");
                 EXPECT_EQ(r.ClientCode, V(12));
                 EXPECT_STREQ(r.ExchangeInstrumentID, "cu2601");
                 EXPECT_EQ(r.SubmitStatus, '4');
                 EXPECT_EQ(r.TradingDay, day);
                 EXPECT_EQ(r.SettlementNo, I(25));
                 EXPECT_EQ(r.ExchangeExecOrderID, V(11));
                 EXPECT_EQ(r.InsertDate, day);
                 EXPECT_EQ(r.InsertTime, V(13));
                 EXPECT_EQ(r.CancelTime, V(17));
                 EXPECT_EQ(r.ExecResult, '5');
                 EXPECT_EQ(r.FrontID, 12);
                 EXPECT_EQ(r.SessionID, 345);
                 EXPECT_EQ(r.ClientProductInfo, V(30));
                 EXPECT_STREQ(r.StatusText, OV_GBK("￥")) << "a status without a text";
                 EXPECT_EQ(r.Code1, 'Q');
                 EXPECT_EQ(r.UnderlyingInstrumentID, V(4));
                 EXPECT_EQ(r.Code2, '1');
                 EXPECT_EQ(r.Code3, 'R');
                 EXPECT_EQ(r.Code4, '5');
                 EXPECT_EQ(r.UserID[0], '\0');
                 EXPECT_EQ(r.InstallNo, 0);
             }},
            {"ReqQryExecOrderVolume, system mode 0, even with Code1 '3'", 602,
             [this] {
                 auto r = WithInvestor<COVQryExecOrderVolumeField>();
                 std::strcpy(r.InstrumentID, "au2606");
                 std::strcpy(r.UnderlyingInstrumentID, "IF2601");
                 r.HedgeFlag = '1';
                 r.Code1 = '3';
                 r.Direction = '1';
                 return m_optionApi->ReqQryExecOrderVolume(&r, 602);
             },
             6253, false, Investor({"SQ", "0001", "au2606", "8110001", "0", "3", "au", "1"}),
             ovsim::SReply{Single(15, {{8, "0"}, {15, "1"}}), {}, {}}, "OnRspQryExecOrderVolume",
             [](const SCall& c) {
                 EXPECT_TRUE(c.last);
                 const auto r = c.As<COVExecOrderVolumeField>();
                 EXPECT_STREQ(r.BrokerID, "9999");
                 EXPECT_EQ(r.InvestorID, V(4));
                 EXPECT_EQ(r.InstrumentID, V(7));
                 EXPECT_EQ(r.UnderlyingInstrumentID, V(14));
                 EXPECT_EQ(r.HedgeFlag, '1');
                 EXPECT_EQ(r.Volume1, I(9));
                 EXPECT_EQ(r.Volume2, I(10));
                 EXPECT_EQ(r.Volume3, I(11));
                 EXPECT_EQ(r.Volume4, I(12));
                 EXPECT_EQ(r.Code1, '1');
             }},
            {"ReqOption6256", 603,
             [this] {
                 auto r = WithInvestor<COVReqOption6256Field>();
                 std::strcpy(r.ExchangeID, "CFFEX");
                 std::strcpy(r.InstrumentID, "IF2601");
                 r.Code1 = 'X';
                 return m_optionApi->ReqOption6256(&r, 603);
             },
             6256, false, Investor({"ZJ", "IF2601", "X"}), ovsim::SReply::Rows({Row(7, {{3, "SQ"}, {7, "1"}})}),
             "OnRspOption6256",
             [](const SCall& c) {
                 const auto r = c.As<COVRspOption6256Field>();
                 EXPECT_STREQ(r.BrokerID, "9999");
                 EXPECT_STREQ(r.InvestorID, "10001");
                 EXPECT_STREQ(r.ExchangeID, "SHFE");
                 EXPECT_EQ(r.InstrumentID, V(4));
                 EXPECT_DOUBLE_EQ(r.Price1, D(5));
                 EXPECT_EQ(r.Code1, '0');
             }},
            {"ReqOption6258 for every instrument", 604,
             [this] {
                 auto r = WithInvestor<COVReqOption6258Field>();
                 std::strcpy(r.ExchangeID, "XX");
                 std::strcpy(r.InstrumentID, " ");
                 return m_optionApi->ReqOption6258(&r, 604);
             },
             6258, false, Investor({""}), ovsim::SReply::Rows({Row(8, {{3, "ZJ"}})}), "OnRspOption6258",
             [](const SCall& c) {
                 const auto r = c.As<COVRspOption6258Field>();
                 EXPECT_STREQ(r.BrokerID, "9999");
                 EXPECT_STREQ(r.InvestorID, "10001");
                 EXPECT_STREQ(r.ExchangeID, "CFFEX");
                 EXPECT_EQ(r.Text1, V(4));
                 EXPECT_EQ(r.Text2, V(5));
                 EXPECT_EQ(r.Number1, I(6));
                 EXPECT_EQ(r.Number2, I(7));
                 EXPECT_DOUBLE_EQ(r.Price1, D(8));
             }},
            {"ReqOption6258 for one instrument is 6259", 605,
             [this] {
                 auto r = WithInvestor<COVReqOption6258Field>();
                 std::strcpy(r.InstrumentID, "IF2601");
                 return m_optionApi->ReqOption6258(&r, 605);
             },
             6259, false, Investor({"ZJ", "IF2601"}), ovsim::SReply{Single(8, {{4, "SQ"}}), {}, {}}, "OnRspOption6258",
             [](const SCall& c) {
                 EXPECT_TRUE(c.last);
                 const auto r = c.As<COVRspOption6258Field>();
                 EXPECT_STREQ(r.ExchangeID, "SHFE");
                 EXPECT_STREQ(r.Text1, "");
                 EXPECT_EQ(r.Text2, V(5));
                 EXPECT_EQ(r.Number1, I(6));
                 EXPECT_EQ(r.Number2, I(7));
                 EXPECT_DOUBLE_EQ(r.Price1, D(8));
             }},
            {"ReqOption6260", 606,
             [this] {
                 auto r = WithInvestor<COVReqOption6260Field>();
                 std::strcpy(r.InstrumentID, "cu2601");
                 return m_optionApi->ReqOption6260(&r, 606);
             },
             6260, false, Investor({day, "SQ", "0001", "cu2601", "1"}), ovsim::SReply::Rows({Row(13, {{5, "ZJ"}})}),
             "OnRspOption6260",
             [](const SCall& c) {
                 const auto r = c.As<COVRspOption6260Field>();
                 EXPECT_STREQ(r.InstrumentID, "");
                 EXPECT_STREQ(r.ExchangeID, "CFFEX");
                 EXPECT_STREQ(r.BrokerID, "9999");
                 EXPECT_EQ(r.InvestorID, V(4));
                 EXPECT_DOUBLE_EQ(r.Price1, D(9));
                 EXPECT_DOUBLE_EQ(r.Price2, D(8));
                 EXPECT_DOUBLE_EQ(r.Price3, D(11));
                 EXPECT_DOUBLE_EQ(r.Price4, D(10));
                 EXPECT_DOUBLE_EQ(r.Price5, D(13));
                 EXPECT_DOUBLE_EQ(r.Price6, D(12));
                 EXPECT_STREQ(r.ReservedText1, "");
             }},
            {"ReqOption6261", 607,
             [this] {
                 auto r = WithInvestor<COVReqOption6261Field>();
                 std::strcpy(r.InstrumentID, "au2606");
                 return m_optionApi->ReqOption6261(&r, 607);
             },
             6261, false, Investor({"au2606"}), ovsim::SReply::Rows({Row(6)}), "OnRspOption6261",
             [](const SCall& c) {
                 const auto r = c.As<COVRspOption6261Field>();
                 EXPECT_STREQ(r.BrokerID, "9999");
                 EXPECT_EQ(r.InvestorID, V(3));
                 EXPECT_EQ(r.InstrumentID, V(4));
                 EXPECT_DOUBLE_EQ(r.Price1, D(5));
                 EXPECT_DOUBLE_EQ(r.Price2, D(6));
             }},
            {"ReqOption6262", 608,
             [this] {
                 auto r = WithInvestor<COVReqOption6262Field>();
                 std::strcpy(r.InstrumentID, "IF2601");
                 r.Direction = '1';
                 return m_optionApi->ReqOption6262(&r, 608);
             },
             6262, false, Investor({"ZJ", "IF2601", "1"}),
             ovsim::SReply::Rows({Row(17, {{4, "SQ"}, {8, "0"}, {9, "0"}, {16, "G"}})}), "OnRspOption6262",
             [](const SCall& c) {
                 const auto r = c.As<COVRspOption6262Field>();
                 EXPECT_STREQ(r.BrokerID, "9999");
                 EXPECT_EQ(r.InvestorID, V(3));
                 EXPECT_EQ(r.InstrumentID, V(5));
                 EXPECT_EQ(r.Code1, '0');
                 EXPECT_STREQ(r.ExchangeID, "SHFE");
                 EXPECT_EQ(r.Text1, V(6));
                 EXPECT_EQ(r.Text2, V(10));
                 EXPECT_EQ(r.Code2, '1');
                 EXPECT_EQ(r.Number1, I(17));
                 EXPECT_EQ(r.Number2, I(12));
                 EXPECT_EQ(r.Number3, I(13));
                 EXPECT_DOUBLE_EQ(r.Price1, I(14)) << "a whole number";
                 EXPECT_EQ(r.Code3, 'G');
                 EXPECT_EQ(r.Text3, V(15));
                 EXPECT_EQ(r.Text4, V(7));
             }},
            {"ReqOption6162", 609,
             [this] {
                 COVReqOption6162Field r{};
                 std::strcpy(r.BrokerID, "9999");
                 std::strcpy(r.ExchangeID, "SHFE");
                 std::strcpy(r.InstrumentID, "cu2601");
                 return m_optionApi->ReqOption6162(&r, 609);
             },
             6162, false, Second({"SQ", "cu2601"}), ovsim::SReply::Rows({Row(7, {{3, "SQ"}, {7, "H"}})}),
             "OnRspOption6162",
             [](const SCall& c) {
                 const auto r = c.As<COVRspOption6162Field>();
                 EXPECT_STREQ(r.BrokerID, "9999");
                 EXPECT_EQ(r.InvestorID, V(4));
                 EXPECT_STREQ(r.ExchangeID, "SHFE");
                 EXPECT_EQ(r.InstrumentID, V(6));
                 EXPECT_EQ(r.Code1, 'H');
             }},
            {"ReqOption6161", 610,
             [this] {
                 COVReqOption6161Field r{};
                 std::strcpy(r.BrokerID, "9999");
                 std::strcpy(r.ExchangeID, "CFFEX");
                 return m_optionApi->ReqOption6161(&r, 610);
             },
             6161, false, Second({"ZJ"}), ovsim::SReply::Rows({Row(6, {{3, "ZJ"}})}), "OnRspOption6161",
             [](const SCall& c) {
                 const auto r = c.As<COVRspOption6161Field>();
                 EXPECT_STREQ(r.BrokerID, "9999");
                 EXPECT_EQ(r.InvestorID, V(4));
                 EXPECT_STREQ(r.ExchangeID, "CFFEX");
                 EXPECT_DOUBLE_EQ(r.Price1, D(6));
             }},
            {"ReqOption6163 with the login's password", 611,
             [this] {
                 COVReqOption6163Field r{};
                 std::strcpy(r.BrokerID, "9999");
                 std::strcpy(r.ExchangeID, "SHFE");
                 std::strcpy(r.InstrumentID, "au2606");
                 r.Code1 = 'Y';
                 r.Code2 = '2';  // d23: 'D'
                 r.Code3 = 'Z';
                 return m_optionApi->ReqOption6163(&r, 611);
             },
             6163, false, Investor({"SQ", "au2606", "Y", "D", "Z"}),
             ovsim::SReply::Rows({Row(9, {{4, "SQ"}, {7, "J"}, {8, "K"}, {9, "L"}})}), "OnRspOption6163",
             [](const SCall& c) {
                 const auto r = c.As<COVRspOption6163Field>();
                 EXPECT_STREQ(r.BrokerID, "9999");
                 EXPECT_EQ(r.InvestorID, V(3));
                 EXPECT_STREQ(r.ExchangeID, "SHFE");
                 EXPECT_EQ(r.InstrumentID, V(5));
                 EXPECT_EQ(r.Code1, 'J');
                 EXPECT_EQ(r.Code2, 'K');
                 EXPECT_EQ(r.Code3, 'L');
                 EXPECT_EQ(r.Number1, I(6));
             }},
            {"ReqOption6263", 612,
             [this] {
                 COVReqOption6263Field r{};
                 std::strcpy(r.BrokerID, "9999");
                 std::strcpy(r.InvestorID, "not sent");
                 std::strcpy(r.Text1, "T1-6263");
                 std::strcpy(r.ReservedText1, "not sent");
                 std::strcpy(r.Text2, "T2-6263");
                 std::strcpy(r.Text3, "T3");
                 std::strcpy(r.Text4, "T4");
                 return m_optionApi->ReqOption6263(&r, 612);
             },
             6263, false, Second({"T1-6263", "", "T2-6263", "T3", "T4"}),
             ovsim::SReply::Rows({Row(32, {{17, "1"}, {21, "12#345#000000000017"}, {27, "a"}, {30, "0"}, {31, "2"}})}),
             "OnRspOption6263",
             [](const SCall& c) {
                 const auto r = c.As<COVRspOption6263Field>();
                 EXPECT_STREQ(r.BrokerID, "9999");
                 EXPECT_EQ(r.InvestorID, V(3));
                 EXPECT_EQ(r.Text1, V(4));
                 EXPECT_EQ(r.InstrumentID, V(5));
                 EXPECT_EQ(r.Text2, V(6));
                 EXPECT_EQ(r.Text3, V(9));
                 EXPECT_EQ(r.Text4, V(10));
                 EXPECT_DOUBLE_EQ(r.Price1, D(11));
                 EXPECT_DOUBLE_EQ(r.Price2, D(12));
                 EXPECT_EQ(r.Number1, I(13));
                 EXPECT_DOUBLE_EQ(r.Price3, D(14));
                 EXPECT_STREQ(r.CurrencyID, "RMB");
                 EXPECT_EQ(r.Number2, I(16));
                 EXPECT_EQ(r.Code1, '1');
                 EXPECT_STREQ(r.ExchangeID, "SSE");
                 EXPECT_EQ(r.Text5, V(19));
                 EXPECT_EQ(r.Number3, I(20));
                 EXPECT_STREQ(r.Text6, "000000000017");
                 EXPECT_EQ(r.FrontID, 12);
                 EXPECT_EQ(r.Number4, 345);
                 EXPECT_DOUBLE_EQ(r.Price4, D(22));
                 EXPECT_EQ(r.Code2, '0');
                 EXPECT_EQ(r.Text7, V(24));
                 EXPECT_EQ(r.Text8, V(25));
                 EXPECT_EQ(r.Number5, I(26));
                 EXPECT_EQ(r.Code3, '3');
                 EXPECT_EQ(r.Text9, V(28));
                 EXPECT_EQ(r.Text10, V(29));
                 EXPECT_EQ(r.Code4, '1');
                 EXPECT_EQ(r.Code5, '3');
                 EXPECT_EQ(r.Text11, V(32));
             }},
            {"ReqOption6264", 613,
             [this] {
                 COVReqOption6264Field r{};
                 std::strcpy(r.BrokerID, "9999");
                 std::strcpy(r.InvestorID, "not sent");
                 std::strcpy(r.Text1, "T1-6264");
                 std::strcpy(r.Text2, "T2");
                 std::strcpy(r.Text3, "T3");
                 return m_optionApi->ReqOption6264(&r, 613);
             },
             6264, false, Second({"T2", "T3", "T1-6264"}),
             ovsim::SReply::Rows({Row(28, {{15, "2"}, {22, "Z"}, {23, "0"}})}), "OnRspOption6264",
             [](const SCall& c) {
                 const auto r = c.As<COVRspOption6264Field>();
                 EXPECT_STREQ(r.BrokerID, "9999");
                 EXPECT_EQ(r.InvestorID, V(3));
                 EXPECT_EQ(r.Text1, V(4));
                 EXPECT_EQ(r.Text2, V(5));
                 EXPECT_STREQ(r.CurrencyID, "RMB");
                 EXPECT_STREQ(r.ExchangeID, "SSE");
                 EXPECT_EQ(r.InstrumentID, V(9));
                 EXPECT_EQ(r.Text3, V(10));
                 EXPECT_EQ(r.Number1, I(11));
                 EXPECT_DOUBLE_EQ(r.Price1, I(12));
                 EXPECT_EQ(r.Text4, V(13));
                 EXPECT_EQ(r.Text5, V(14));
                 EXPECT_EQ(r.Code1, '3');
                 EXPECT_EQ(r.Text6, V(16));
                 EXPECT_DOUBLE_EQ(r.Price2, I(17));
                 EXPECT_EQ(r.Text7, V(18));
                 EXPECT_EQ(r.Text8, V(19));
                 EXPECT_DOUBLE_EQ(r.Price3, I(20));
                 EXPECT_EQ(r.Text9, V(21));
                 EXPECT_EQ(r.Code2, '1');
                 EXPECT_EQ(r.Code3, '1') << "field 23 through the hedge dictionary";
                 EXPECT_EQ(r.Number2, I(24));
                 EXPECT_EQ(r.Number3, I(25));
                 EXPECT_DOUBLE_EQ(r.Price4, I(26));
                 EXPECT_DOUBLE_EQ(r.Price5, I(27));
                 EXPECT_EQ(r.Text10, V(28));
             }},
            {"ReqOption6266", 614,
             [this] {
                 auto r = WithInvestor<COVReqOption6266Field>();
                 std::strcpy(r.ExchangeID, "CFFEX");
                 std::strcpy(r.InstrumentID, "IF2601");
                 std::strcpy(r.Text1, "T1-6266");
                 r.HedgeFlag = '3';  // d3: '1'
                 r.Code1 = '2';      // d15: 'P'
                 std::strcpy(r.Text2, "T2");
                 r.Code2 = 'Q';
                 return m_optionApi->ReqOption6266(&r, 614);
             },
             6266, false, Join({"9999", kProduct, "10001", ""}, {"ZJ", "", "Q", "P", "1", "T1-6266", "IF2601", "T2"}),
             ovsim::SReply::Rows({Row(20, {{3, "SQ"}, {13, "N"}, {14, "0"}, {15, "P"}})}), "OnRspOption6266",
             [](const SCall& c) {
                 const auto r = c.As<COVRspOption6266Field>();
                 EXPECT_STREQ(r.BrokerID, "9999");
                 EXPECT_EQ(r.InvestorID, V(5));
                 EXPECT_STREQ(r.ExchangeID, "SQ") << "as the answer has it";
                 EXPECT_EQ(r.InstrumentID, V(7));
                 EXPECT_EQ(r.Text1, V(8));
                 EXPECT_EQ(r.Text2, V(10));
                 EXPECT_EQ(r.Text3, V(12));
                 EXPECT_EQ(r.Code1, '1');
                 EXPECT_EQ(r.Code2, '2');
                 EXPECT_EQ(r.Code3, 'N');
                 EXPECT_DOUBLE_EQ(r.Price1, D(18));
                 EXPECT_EQ(r.Number1, I(16));
                 EXPECT_EQ(r.Number2, I(17));
                 EXPECT_DOUBLE_EQ(r.Price2, D(19));
                 EXPECT_EQ(r.Text4, V(20));
             }},
            {"ReqOption6267", 615,
             [this] {
                 auto r = WithInvestor<COVReqOption6267Field>();
                 std::strcpy(r.ExchangeID, "SHFE");
                 std::strcpy(r.InstrumentID, "cu2601");
                 std::strcpy(r.Text1, "T1");
                 r.Code1 = 'R';
                 return m_optionApi->ReqOption6267(&r, 615);
             },
             6267, false, Join({"9999", kProduct, "10001", ""}, {"SQ", "R", "T1", "cu2601"}),
             ovsim::SReply::Rows({Row(16, {{6, "ZJ"}})}), "OnRspOption6267",
             [](const SCall& c) {
                 const auto r = c.As<COVRspOption6267Field>();
                 EXPECT_STREQ(r.BrokerID, "9999");
                 EXPECT_EQ(r.InvestorID, V(4));
                 EXPECT_STREQ(r.ExchangeID, "CFFEX");
                 EXPECT_EQ(r.InstrumentID, V(9));
                 EXPECT_EQ(r.Number1, I(11));
                 EXPECT_EQ(r.Number2, I(12));
                 EXPECT_DOUBLE_EQ(r.Price1, D(13));
                 EXPECT_DOUBLE_EQ(r.Price2, D(14));
                 EXPECT_EQ(r.Text1, V(15));
                 EXPECT_EQ(r.Text2, V(16));
             }},
            {"ReqOption6268 on the trade connection", 616,
             [this] {
                 auto r = WithInvestor<COVCndKeyField>();
                 r.CndOrderNo = 66;
                 return m_optionApi->ReqOption6268(&r, 616);
             },
             6268, true, Join({"9999", kProduct, "10001", ""}, {"66"}), ovsim::SReply{Single(6), {}, {}},
             "OnRspOption6268",
             [](const SCall& c) {
                 EXPECT_TRUE(c.last);
                 const auto r = c.As<COVCndKeyField>();
                 EXPECT_STREQ(r.BrokerID, "9999");
                 EXPECT_STREQ(r.InvestorID, "10001");
                 EXPECT_EQ(r.CndOrderNo, I(5)) << "answer field 5";
             }},
        };
    }
};

TEST_F(OptionRoad, EachRequestGoesOutAsItsLineSaysAndIsAnsweredAtItsOwnCallback)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    for (const SCase& c : QueryCases()) {
        ASSERT_NO_FATAL_FAILURE(Run(c));
    }
    // Only the volume of an underlying instrument and the exercise's
    // refusal write call-log lines; no request does.
    EXPECT_TRUE(CLogLines::Get().Starting("CTraderLog::ReqOption").empty());
    EXPECT_TRUE(CLogLines::Get().Starting("CTraderLog::ReqQryOVExecOrder").empty());
    EXPECT_TRUE(CLogLines::Get().Starting("CTraderLog::OnRspQryExecOrderVolume").empty()) << "6253 writes none";
}

TEST_F(OptionRoad, AnExerciseIsSentByItsCloseFlagAndReportedByItsReturn)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const std::string key = OrderKey("17");
    const Fields4 common = {"9999",    kProduct, "10001", kPassword, "SQ", "cu2601", "1", "0", "3",
                            "8110001", "0001",   "demo",  "71",      key,  "",       "",  "1"};
    // Close flags '1' and '2' send the action, the reserve flag and the
    // position direction; '3' and '4' the instrument's product.
    struct SExercise {
        char closeFlag;
        Fields4 tail;
    };
    const SExercise exercises[] = {
        {'1', {"", "0", "c", "P"}},
        {'2', {"", "0", "c", "P"}},
        {'3', {"cu"}},
        {'4', {"cu"}},
    };
    int id = 700;
    for (const SExercise& e : exercises) {
        SCOPED_TRACE(std::string("close flag ") + e.closeFlag);
        ++id;
        // A refusal, so that the answer key shows in the callback.
        m_sim.ScriptOnce(6251, ovsim::SReply{"N|77|refused|", {}, {}});
        auto r = Exercise(e.closeFlag);
        ASSERT_EQ(m_optionApi->ReqOVExecOrderInsert(&r, id), 0);
        const auto line = LineOf(id, 6251);
        ASSERT_TRUE(line.has_value());
        Fields4 fields = common;
        fields[6] = std::string(1, e.closeFlag);
        fields.insert(fields.end(), e.tail.begin(), e.tail.end());
        ExpectLine(*line, id, 6251, true, fields);
        const auto calls = m_calls.Wait(id, 1);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, "OnRspOVExecOrderInsert");
        EXPECT_EQ(calls[0].errorId, 77);
        EXPECT_TRUE(calls[0].last);
        ASSERT_TRUE(calls[0].hasRecord);
        const auto copy = calls[0].As<CQarelFtdcInputExecOrderField>();
        EXPECT_EQ(std::memcmp(&copy, &r, sizeof r), 0) << "the request as it was sent";
    }
    EXPECT_EQ(CLogLines::Get().Wait("ErrorOnRspOVExecOrderInsert$", 4).size(), 4u);

    // An accepted exercise is reported by its return.
    m_sim.ScriptOnce(6251, ovsim::SReply{Single(34, {{7, "cu2601"}}), {}, {}});
    auto r = Exercise('3');
    ASSERT_EQ(m_optionApi->ReqOVExecOrderInsert(&r, 710), 0);
    const auto reports = m_calls.Wait(-1, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].name, "OnRtnExecOrder");
    EXPECT_STREQ(reports[0].As<CQarelFtdcExecOrderField>().InstrumentID, "cu2601");
    EXPECT_TRUE(m_calls.Now(710).empty()) << "no answer callback for a success";
}

TEST_F(OptionRoad, AnExerciseOfAnUnknownCloseFlagIsAnsweredAsCloseFlag3)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    m_sim.ScriptOnce(6251, ovsim::SReply{"N|78|unknown close flag|", {}, {}});
    auto r = Exercise('x');
    ASSERT_EQ(m_optionApi->ReqOVExecOrderInsert(&r, 720), 0);
    const auto line = LineOf(720, 6251);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->Field(10), "x");
    EXPECT_EQ(line->Field(21), "cu") << "the form of close flag 3";
    const auto calls = m_calls.Wait(720, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "OnRspOVExecOrderInsert");
    EXPECT_EQ(calls[0].errorId, 78);
    EXPECT_EQ(calls[0].errorMsg, "unknown close flag");
    EXPECT_EQ(calls[0].As<CQarelFtdcInputExecOrderField>().CloseFlag, 'x');
}

TEST_F(OptionRoad, RowsCarryTheLastFlagAndFailuresComeWithoutARecord)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    auto r = WithInvestor<COVReqOption6261Field>();
    std::strcpy(r.InstrumentID, "au2606");
    m_sim.ScriptOnce(6261, ovsim::SReply::Rows({Row(6), Row(6, {{3, "second"}}), Row(6, {{3, "third"}})}));
    ASSERT_EQ(m_optionApi->ReqOption6261(&r, 801), 0);
    const auto rows = m_calls.Wait(801, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[0].last);
    EXPECT_FALSE(rows[1].last);
    EXPECT_TRUE(rows[2].last);
    EXPECT_STREQ(rows[2].As<COVRspOption6261Field>().InvestorID, "third");

    m_sim.ScriptOnce(6261, ovsim::SReply{"Y|0|", {}, {}});
    m_sim.ScriptOnce(6253, ovsim::SReply{"N|41|no volume|", {}, {}});
    m_sim.ScriptOnce(6268, ovsim::SReply{"N|42|no order|", {}, {}});
    ASSERT_EQ(m_optionApi->ReqOption6261(&r, 802), 0);
    auto volume = WithInvestor<COVQryExecOrderVolumeField>();
    ASSERT_EQ(m_optionApi->ReqQryExecOrderVolume(&volume, 803), 0);
    auto key = WithInvestor<COVCndKeyField>();
    ASSERT_EQ(m_optionApi->ReqOption6268(&key, 804), 0);
    const struct {
        int id;
        const char* callback;
        int error;
    } expected[] = {{802, "OnRspOption6261", 0}, {803, "OnRspQryExecOrderVolume", 41}, {804, "OnRspOption6268", 42}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.callback);
        const auto calls = m_calls.Wait(e.id, 1);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, e.callback);
        EXPECT_FALSE(calls[0].hasRecord);
        EXPECT_EQ(calls[0].errorId, e.error);
        EXPECT_TRUE(calls[0].last);
    }
    EXPECT_EQ(m_optionApi->ReqOption6261(nullptr, 805), -1);
}

TEST_F(OptionRoad, TheLatestCallbackObjectOfAKindReceivesTheAnswers)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    CCallLog later;
    COptionRecorder second(later);
    EXPECT_EQ(m_api->LoadExtApi(&second, 1), m_optionApi) << "the same interface";
    EXPECT_EQ(m_api->LoadExtApi(nullptr, 1), nullptr);
    EXPECT_EQ(m_api->LoadExtApi(&second, 3), nullptr);
    auto r = WithInvestor<COVReqOption6261Field>();
    m_sim.ScriptOnce(6261, ovsim::SReply::Rows({Row(6)}));
    ASSERT_EQ(m_optionApi->ReqOption6261(&r, 811), 0);
    const auto calls = later.Wait(811, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "OnRspOption6261");
    EXPECT_TRUE(m_calls.Now(811).empty()) << "the first callback object hears nothing more";
    // Released before `second` goes.
    for (CQarelFtdcTraderApi* api : m_apis) {
        api->Release();
    }
    m_apis.clear();
}

// In system mode 3 the gateway takes the interface's hedge codes as they
// are, the volume of an underlying instrument has a function of its own,
// and conditional orders still translate their hedge code.
TEST_F(OptionRoad, SystemMode3)
{
    SetFrontParameters("SYS_MODE=3,PA5457=NO");
    ASSERT_NO_FATAL_FAILURE(LogIn());
    m_sim.ScriptOnce(6265, ovsim::SReply::Rows({Row(10)}));
    auto volume = WithInvestor<COVQryExecOrderVolumeField>();
    std::strcpy(volume.InstrumentID, "au2606");
    std::strcpy(volume.UnderlyingInstrumentID, "IF2601");
    volume.HedgeFlag = '3';
    volume.Code1 = '3';
    volume.Direction = '1';
    ASSERT_EQ(m_optionApi->ReqQryExecOrderVolume(&volume, 901), 0);
    const auto line = LineOf(901, 6265);
    ASSERT_TRUE(line.has_value());
    ExpectLine(*line, 901, 6265, false, Investor({"ZJ", "8210001", "0005", "IF2601"}));
    const auto calls = m_calls.Wait(901, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "OnRspQryExecOrderVolume");
    const auto v = calls[0].As<COVExecOrderVolumeField>();
    EXPECT_STREQ(v.BrokerID, "9999");
    EXPECT_EQ(v.InvestorID, V(7));
    EXPECT_EQ(v.InstrumentID, V(9));
    EXPECT_EQ(v.Volume1, I(10));
    EXPECT_STREQ(v.UnderlyingInstrumentID, "");
    EXPECT_EQ(v.Volume2, 0);
    EXPECT_EQ(CLogLines::Get().Wait("CTraderLog::OnRspQryExecOrderVolume_Log:$901|true|", 1).size(), 1u);

    // The exercise order query sends the hedge flag as it is and reads it so.
    m_sim.ScriptOnce(6257, ovsim::SReply::Rows({Row(37, {{8, "3"}})}));
    auto query = WithInvestor<COVQryOVExecOrderField>();
    std::strcpy(query.InstrumentID, "cu2601");
    query.HedgeFlag = '3';
    ASSERT_EQ(m_optionApi->ReqQryOVExecOrder(&query, 902), 0);
    const auto queryLine = LineOf(902, 6257);
    ASSERT_TRUE(queryLine.has_value());
    EXPECT_EQ(queryLine->Field(11), "8110001") << "the trading code of kind 1";
    EXPECT_EQ(queryLine->Field(12), "3");
    const auto execs = m_calls.Wait(902, 1);
    ASSERT_EQ(execs.size(), 1u);
    EXPECT_EQ(execs[0].As<COVExecOrderField>().HedgeFlag, '3');

    // A conditional order translates it all the same.
    COVCndInputOrderField order{};
    std::strcpy(order.BrokerID, "9999");
    std::strcpy(order.InvestorID, "10001");
    std::strcpy(order.InstrumentID, "cu2601");
    order.HedgeFlag = '3';
    order.PriceMode = '1';
    ASSERT_EQ(m_cndApi->ReqCnd6077(&order, 903), 0);
    const auto orderLine = LineOf(903, 6077);
    ASSERT_TRUE(orderLine.has_value());
    EXPECT_EQ(orderLine->Field(14), "1");
}

}  // namespace
}  // namespace extworld
