// Request records: every request of the four interfaces, given a record
// whose bytes are the fuzzer's (texts without their NUL among them), as an
// application may pass it. The request checks it, logs it, encodes its
// command line and queues it; the queues are emptied after every input.
//
// Input: two bytes that pick the request, a byte of request ID, then the
// record's bytes (zero behind them).
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_host.h"
#include "fuzz/targets.h"
#include "protocol/func_no.h"
#include "trading/trader_api_impl.h"

namespace {

using namespace ov;
using namespace OrvantisAPI;

using fuzz::CQuietCnd;
using fuzz::CQuietOption;
using fuzz::CQuietTrader;
using fuzz::CQuietXtr;

// The one set of API objects that the requests run against. Members are built in the order they
// are declared and destroyed in reverse, so the queues exist before the constructor hands them to
// impl and are still there while impl is being destroyed. Keep queues above impl.
struct SApis {
    CTraderQueues queues;
    std::unique_ptr<CTraderApiImpl> impl;
    // The callback objects are members because the constructor registers them by raw pointer: they
    // have to stay at one address for as long as requests are made.
    CQuietTrader traderSpi;
    CQuietCnd cndSpi;
    CQuietOption optionSpi;
    CQuietXtr xtrSpi;
    // Plain pointers that own nothing. All four are null until the constructor body fills them.
    // The request macros name these members as their first argument, so renaming one means
    // changing its rows in kRequests too.
    CQarelFtdcTraderApi* trader = nullptr;
    COVCndApi* cnd = nullptr;
    COVOptionApi* option = nullptr;
    COVXtrApi* xtr = nullptr;

    SApis()
    {
        SApiInstanceInfo info{};
        info.InstanceNo = 5;
        info.ConnIndex = 2;
        info.FrontNo = 1;
        info.SessionNo = 9;
        // The state is set by hand, so the instance counts as logged in without any exchange with
        // a gateway.
        info.State = State::LoggedIn;
        // The path string is a temporary, so its pointer is good only until this statement ends.
        // ScratchDir's own static is complete before this constructor finishes, so at exit it is
        // destroyed after the static SApis, and the directory is removed only once impl is gone.
        impl = std::make_unique<CTraderApiImpl>(info, fuzz::ScratchDir("requests").string().c_str(), queues);
        // The sink takes each log line and drops it, so a long run writes no call log through it.
        CTraderLog::SetSink([](int, const char*) {});
        trader = impl.get();
        trader->RegisterSpi(&traderSpi);
        // The number has to agree with both casts: 0 goes with the Cnd pair, 1 with Option, 2 with
        // Xtr. static_cast checks nothing at run time, so a wrong pairing would compile and then
        // call through the wrong interface. The inner cast passes the address of the base
        // interface rather than that of the derived object.
        cnd = static_cast<COVCndApi*>(trader->LoadExtApi(static_cast<COVCndSpi*>(&cndSpi), 0));
        option = static_cast<COVOptionApi*>(trader->LoadExtApi(static_cast<COVOptionSpi*>(&optionSpi), 1));
        xtr = static_cast<COVXtrApi*>(trader->LoadExtApi(static_cast<COVXtrSpi*>(&xtrSpi), 2));
        // Needs impl, whose data manager it fills. After it a fuzzed record that names cu2501, for
        // instance, can match an instrument with exchange code F, which is SHFE.
        fuzz::LogIn(impl->DataMgr());
    }

    void Drain() { fuzz::DrainQueues(queues); }
};

// The record's bytes from the input, zero behind them.
template <class Record>
Record Fill(fuzz::CBytes& in)
{
    // Zeroed first, so that a short input still gives a defined record: with 100 bytes left, a
    // 1168-byte buffer gets those 100 and keeps 1068 zeros.
    Record record{};
    const std::string_view bytes = in.Take(sizeof record);
    // A raw byte copy, so Record has to be trivially copyable. No field is checked here: a number
    // may have any value, and a text may fill its field to the last byte.
    std::memcpy(&record, bytes.data(), bytes.size());
    return record;
}

using Request = int (*)(SApis& apis, fuzz::CBytes& in, int requestId);

// Makes a lambda without captures, which converts to the plain function pointer Request, so that
// methods with different record types fit one table. The record is a local of the lambda and is
// gone once the method has returned.
#define OV_REQUEST(api, method, Record)                \
    [](SApis& apis, fuzz::CBytes& in, int requestId) { \
        Record record = Fill<Record>(in);              \
        return apis.api->method(&record, requestId);   \
    }
// For methods without a record type of their own: they get the address of a 1168-byte buffer.
// Input beyond that size is left unread.
#define OV_VOID_REQUEST(api, method)                       \
    [](SApis& apis, fuzz::CBytes& in, int requestId) {     \
        auto buffer = Fill<std::array<uint8_t, 1168>>(in); \
        return apis.api->method(buffer.data(), requestId); \
    }

// The position in this table is what an input selects. Inserting, removing or moving a row changes
// which request saved inputs reach, and even a row added at the end changes the remainder for
// larger picks.
const Request kRequests[] = {
    OV_VOID_REQUEST(trader, ReqReserved10),
    OV_REQUEST(trader, ReqUserLogin, CQarelFtdcReqUserLoginField),
    OV_REQUEST(trader, ReqUserLogout, CQarelFtdcUserLogoutField),
    OV_REQUEST(trader, ReqUserPasswordUpdate, CQarelFtdcUserPasswordUpdateField),
    OV_REQUEST(trader, ReqTradingAccountPasswordUpdate, CQarelFtdcTradingAccountPasswordUpdateField),
    OV_REQUEST(trader, ReqOrderInsert, CQarelFtdcInputOrderField),
    OV_VOID_REQUEST(trader, ReqReserved16),
    OV_VOID_REQUEST(trader, ReqReserved17),
    OV_REQUEST(trader, ReqOrderAction, CQarelFtdcInputOrderActionField),
    OV_REQUEST(trader, ReqQueryMaxOrderVolume, CQarelFtdcQueryMaxOrderVolumeField),
    OV_REQUEST(trader, ReqSettlementInfoConfirm, CQarelFtdcSettlementInfoConfirmField),
    OV_VOID_REQUEST(trader, ReqReserved21),
    OV_VOID_REQUEST(trader, ReqReserved22),
    OV_REQUEST(trader, ReqExecOrderInsert, CQarelFtdcInputExecOrderField),
    OV_REQUEST(trader, ReqExecOrderAction, CQarelFtdcInputExecOrderActionField),
    OV_REQUEST(trader, ReqForQuoteInsert, CQarelFtdcInputForQuoteField),
    OV_REQUEST(trader, ReqQuoteInsert, CQarelFtdcInputQuoteField),
    OV_REQUEST(trader, ReqQuoteAction, CQarelFtdcInputQuoteActionField),
    OV_REQUEST(trader, ReqQryOrder, CQarelFtdcQryOrderField),
    OV_REQUEST(trader, ReqQryTrade, CQarelFtdcQryTradeField),
    OV_REQUEST(trader, ReqQryInvestorPosition, CQarelFtdcQryInvestorPositionField),
    OV_REQUEST(trader, ReqQryTradingAccount, CQarelFtdcQryTradingAccountField),
    OV_REQUEST(trader, ReqQryInvestor, CQarelFtdcQryInvestorField),
    OV_REQUEST(trader, ReqQryTradingCode, CQarelFtdcQryTradingCodeField),
    OV_REQUEST(trader, ReqQryInstrumentMarginRate, CQarelFtdcQryInstrumentMarginRateField),
    OV_REQUEST(trader, ReqQryInstrumentCommissionRate, CQarelFtdcQryInstrumentCommissionRateField),
    OV_REQUEST(trader, ReqQryExchange, CQarelFtdcQryExchangeField),
    OV_REQUEST(trader, ReqQryProduct, CQarelFtdcQryProductField),
    OV_REQUEST(trader, ReqQryInstrument, CQarelFtdcQryInstrumentField),
    OV_REQUEST(trader, ReqQryDepthMarketData, CQarelFtdcQryDepthMarketDataField),
    OV_REQUEST(trader, ReqQrySettlementInfo, CQarelFtdcQrySettlementInfoField),
    OV_REQUEST(trader, ReqQryTransferBank, CQarelFtdcQryTransferBankField),
    OV_REQUEST(trader, ReqQryInvestorPositionDetail, CQarelFtdcQryInvestorPositionDetailField),
    OV_REQUEST(trader, ReqQryNotice, CQarelFtdcQryNoticeField),
    OV_REQUEST(trader, ReqQrySettlementInfoConfirm, CQarelFtdcQrySettlementInfoConfirmField),
    OV_REQUEST(trader, ReqQryInvestorPositionCombineDetail, CQarelFtdcQryInvestorPositionCombineDetailField),
    OV_REQUEST(trader, ReqQryCFMMCTradingAccountKey, CQarelFtdcQryCFMMCTradingAccountKeyField),
    OV_REQUEST(trader, ReqQryEWarrantOffset, CQarelFtdcQryEWarrantOffsetField),
    OV_REQUEST(trader, ReqQryInvestorProductGroupMargin, CQarelFtdcQryInvestorProductGroupMarginField),
    OV_REQUEST(trader, ReqQryExchangeMarginRate, CQarelFtdcQryExchangeMarginRateField),
    OV_REQUEST(trader, ReqQryExchangeMarginRateAdjust, CQarelFtdcQryExchangeMarginRateAdjustField),
    OV_REQUEST(trader, ReqQryOptionInstrTradeCost, CQarelFtdcQryOptionInstrTradeCostField),
    OV_REQUEST(trader, ReqQryExchangeRate, CQarelFtdcQryExchangeRateField),
    OV_VOID_REQUEST(trader, ReqReserved53),
    OV_REQUEST(trader, ReqQryOptionInstrCommRate, CQarelFtdcQryOptionInstrCommRateField),
    OV_REQUEST(trader, ReqQryExecOrder, CQarelFtdcQryExecOrderField),
    OV_REQUEST(trader, ReqQryForQuote, CQarelFtdcQryForQuoteField),
    OV_REQUEST(trader, ReqQryQuote, CQarelFtdcQryQuoteField),
    OV_REQUEST(trader, ReqQryTransferSerial, CQarelFtdcQryTransferSerialField),
    OV_REQUEST(trader, ReqQryAccountregister, CQarelFtdcQryAccountregisterField),
    OV_REQUEST(trader, ReqQryContractBank, CQarelFtdcQryContractBankField),
    OV_VOID_REQUEST(trader, ReqReserved61),
    OV_VOID_REQUEST(trader, ReqReserved62),
    OV_REQUEST(trader, ReqQryTradingNotice, CQarelFtdcQryTradingNoticeField),
    OV_REQUEST(trader, ReqQryBrokerTradingParams, CQarelFtdcQryBrokerTradingParamsField),
    OV_REQUEST(trader, ReqQryBrokerTradingAlgos, CQarelFtdcQryBrokerTradingAlgosField),
    OV_VOID_REQUEST(trader, ReqReserved66),
    OV_REQUEST(trader, ReqFromBankToFutureByFuture, CQarelFtdcReqTransferField),
    OV_REQUEST(trader, ReqFromFutureToBankByFuture, CQarelFtdcReqTransferField),
    OV_REQUEST(trader, ReqQueryBankAccountMoneyByFuture, CQarelFtdcReqQueryAccountField),
    OV_REQUEST(cnd, ReqCnd6077, COVCndInputOrderField),
    OV_REQUEST(cnd, ReqCnd6078, COVCndKeyField),
    OV_REQUEST(cnd, ReqCnd6079, COVCndInputOrderField),
    OV_REQUEST(cnd, ReqCnd6080, COVCndKeyField),
    OV_REQUEST(cnd, ReqCnd6081, COVCndKeyFlagField),
    OV_REQUEST(cnd, ReqCnd6083, COVCndKeyFlagField),
    OV_REQUEST(cnd, ReqCnd6073, COVReqCnd6073Field),
    OV_REQUEST(cnd, ReqCnd6075, COVReqCnd6075Field),
    OV_REQUEST(cnd, ReqCnd6076, COVReqCnd6074Field),
    OV_REQUEST(cnd, ReqCnd6074, COVReqCnd6074Field),
    OV_REQUEST(option, ReqQryOVExecOrder, COVQryOVExecOrderField),
    OV_REQUEST(option, ReqOVExecOrderInsert, CQarelFtdcInputExecOrderField),
    OV_REQUEST(option, ReqQryExecOrderVolume, COVQryExecOrderVolumeField),
    OV_REQUEST(option, ReqOption6256, COVReqOption6256Field),
    OV_REQUEST(option, ReqOption6258, COVReqOption6258Field),
    OV_REQUEST(option, ReqOption6260, COVReqOption6260Field),
    OV_REQUEST(option, ReqOption6261, COVReqOption6261Field),
    OV_REQUEST(option, ReqOption6262, COVReqOption6262Field),
    OV_REQUEST(option, ReqOption6162, COVReqOption6162Field),
    OV_REQUEST(option, ReqOption6161, COVReqOption6161Field),
    OV_REQUEST(option, ReqOption6163, COVReqOption6163Field),
    OV_REQUEST(option, ReqOption6263, COVReqOption6263Field),
    OV_REQUEST(option, ReqOption6264, COVReqOption6264Field),
    OV_REQUEST(option, ReqOption6266, COVReqOption6266Field),
    OV_REQUEST(option, ReqOption6267, COVReqOption6267Field),
    OV_REQUEST(option, ReqOption6268, COVCndKeyField),
    OV_REQUEST(xtr, ReqQueryInvestorOpenPosition, COVQryInvestorOpenPositionField),
    OV_REQUEST(xtr, ReqQueryInvestorOpenCombinePosition, COVQryInvestorOpenCombinePositionField),
    OV_REQUEST(xtr, ReqBulkCancelOrder, COVBulkCancelOrderField),
    OV_REQUEST(xtr, ReqQryCloseStrategy, COVQryCloseStrategyField),
    OV_REQUEST(xtr, ReqQryCombStrategy, COVQryCombStrategyField),
    OV_REQUEST(xtr, ReqQryOptionCombStrategy, COVQryOptionCombStrategyField),
    OV_REQUEST(xtr, ReqXtr6093, COVReqXtr6093Field),
    OV_REQUEST(xtr, ReqXtr6090, COVReqXtr6090Field),
    OV_REQUEST(xtr, ReqQryUserProductUrl, COVQryUserProductUrlField),
    OV_REQUEST(xtr, ReqQryCrossRate, COVQryCrossRateField),
    OV_REQUEST(xtr, ReqXtr6330, COVReqXtr6330Field),
    OV_REQUEST(xtr, ReqXtr6329, COVReqXtr6329Field),
    OV_REQUEST(xtr, ReqXtr6331, COVReqXtr6331Field),
};

#undef OV_REQUEST
#undef OV_VOID_REQUEST

}  // namespace

// Runs one request per input. An empty input is valid too: the missing bytes read as zero, so it
// calls ReqReserved10 with request ID 0 and a zeroed buffer.
int ov::fuzz::Requests(const uint8_t* data, size_t size)
{
    // Built on the first input and kept for the rest of the run, which saves the set-up each time.
    // Whatever a request changes inside impl is still there for later inputs, so a result may
    // depend on the inputs before it.
    static SApis apis;
    CBytes in(data, size);
    // The low byte comes first and the remainder keeps the index inside the table of 99 rows.
    // Bytes 5, 0 give row 5, ReqOrderInsert; bytes 0, 1 give 256, and 256 % 99 = 58,
    // ReqFromFutureToBankByFuture.
    const size_t pick = in.Word() % std::size(kRequests);
    // One byte, so IDs run from 0 to 255. It has to be read before the call, because Fill takes
    // the record from whatever follows.
    const int requestId = in.Byte();
    (void)kRequests[pick](apis, in, requestId);
    // Runs whatever the request returned. Its result is ignored, since refusing a fuzzed record is
    // a normal outcome.
    apis.Drain();
    return 0;
}

// Expands to nothing unless OV_FUZZ_TARGET is defined. With it, only one target file can go into a
// program, as each defines the same extern "C" function.
OV_FUZZ_ENTRY(ov::fuzz::Requests)
