// The numbers that name work inside the library: the gateway's function
// numbers, the answer keys of functions that serve several operations, the
// push codes (as the library sees them, 1,000 above the wire's) and the
// internal message codes. FuncNo of a message record holds one of them.
#pragma once

#include <cstdint>

namespace ov {

namespace Func {
enum : int32_t {
    Connect = 0,  // also the function of a record fetch
    QryBrokerTradingAlgos = 1001,
    QrySettlementInfoConfirm = 1002,
    QryUserProductUrl = 3001,
    FlowResumeCheck = 5457,
    Login = 6011,
    QryTrade = 6013,
    QryInvestorPosition = 6014,
    QryDepthMarketDataOne = 6017,
    QryInstrument = 6018,
    OrderInsert = 6021,
    OrderAction = 6022,
    PasswordUpdate = 6023,
    UserPasswordUpdate = 60231,
    TradingAccountPasswordUpdate = 60232,
    QryBrokerTradingParams = 6026,
    TradingDay = 6030,
    QryCloseStrategy = 6034,
    QryInvestorOpenPosition = 6035,
    QryInvestorOpenCombinePosition = 6036,
    ExchangeTimes = 6037,
    QryExchange = 6038,
    QryTradingCode = 6040,
    Transfer = 6041,
    FromBankToFuture = 60411,
    FromFutureToBank = 60412,
    QueryBankAccountMoney = 60415,
    QryContractBank = 6042,
    QryAccountregister = 60421,
    QryTransferSerial = 6043,
    QryMaxOrderVolumeOpen = 6044,
    QryInvestor = 6045,
    WithdrawQuota = 6052,
    QryCFMMCTradingAccountKey = 6056,
    Logout = 6061,
    QryMaxOrderVolumeClose = 6068,
    SettlementInfoConfirm = 6071,
    QrySettlementInfo = 6072,
    Cnd6073 = 6073,
    Cnd6074 = 6074,
    Cnd6075 = 6075,
    Cnd6076 = 6076,
    Cnd6077 = 6077,
    Cnd6078 = 6078,
    Cnd6079 = 6079,
    Cnd6080 = 6080,
    Cnd6081 = 6081,
    Cnd6083 = 6083,
    QryTradingNotice = 6090,
    Xtr6090 = 60901,
    QryNotice = 6091,
    Xtr6093 = 6093,
    QryEWarrantOffset = 6097,
    CombOrderInsert = 6101,
    CombOrderAction = 6102,
    QryCombStrategy = 6104,
    Instruments2 = 6105,
    QryMaxOrderVolumeComb = 6108,
    QryTradingAccount = 6114,
    QryExchangeMarginRate = 6128,
    QryInstrumentCommissionRate = 6129,
    QryOptionInstrCommRate = 61291,
    QryInstrumentMarginRate = 6130,
    BulkCancel = 6131,
    BulkCancel2 = 6132,
    QryOrder = 6145,
    QryDepthMarketData = 6150,
    QryInvestorPositionDetail = 6151,
    QryInvestorPositionCombineDetail = 6152,
    Option6161 = 6161,
    Option6162 = 6162,
    Option6163 = 6163,
    QuoteInsert = 6164,
    QuoteAction = 6165,
    QryQuote = 6166,
    QryOptionCombStrategy = 6167,
    QryProduct = 6168,
    QryCrossRate = 6169,
    ExecOrderInsert = 6251,
    ExecOrderInsertExec = 62511,
    ExecOrderInsertAbandon = 62512,
    OVExecOrderInsertFirst = 62513,
    OVExecOrderInsertLast = 62516,
    ExecOrderAction = 6252,
    QryExecOrderVolume2 = 6253,
    ForQuoteInsert = 6254,
    Option6256 = 6256,
    QryExecOrder = 6257,
    QryOVExecOrder = 62572,
    Option6258 = 6258,
    Option6259 = 6259,
    Option6260 = 6260,
    Option6261 = 6261,
    Option6262 = 6262,
    Option6263 = 6263,
    Option6264 = 6264,
    QryExecOrderVolume = 6265,
    Option6266 = 6266,
    Option6267 = 6267,
    Option6268 = 6268,
    Xtr6329 = 6329,
    Xtr6330 = 6330,
    Xtr6331 = 6331,
    SystemParams = 9901,
};
}  // namespace Func

// Codes of pushes and of the lines the library builds in their form.
namespace Push {
enum : int32_t {
    Order = 16002,
    CondOrderNotice = 16003,
    OrderAction = 16004,
    Trade = 16005,
    Notice = 16006,
    Disconnected = 16007,
    CombOrder = 16008,
    CombOrderAction = 16009,
    ExecOrder = 16012,
    ExecOrderAction = 16013,
    Quote = 16014,
    QuoteAction = 16015,
    MatchOrder = 16016,
    // On the wire every code is this much lower.
    WireOffset = 1000,
};
}  // namespace Push

// Internal message codes: re-synchronisations after a login and the fetch
// of a trade's unknown order, all on the query request queue.
namespace Msg {
enum : int32_t {
    ResyncInstrumentStatus = 60261,
    ResyncOrders = 61451,
    ResyncExecOrders = 62571,
    ResyncMatchOrders = 63291,
    ResyncTrades = 60131,
    LoadCombPositions = 60361,
    FetchTradeOrder = 61452,
};
}  // namespace Msg

// Where a record on the return queue came from (its RequestID).
namespace Source {
enum : int32_t { Replay = 2000, Library = 2001, Gateway = 2002 };
}

// The interface instance's state (SApiInstanceInfo::State, low byte).
namespace State {
enum : int32_t { Created = 0, Initialised = 1, FrontConnected = 3, LoggedIn = 4, Disconnected = 6 };
}

}  // namespace ov
