// Independent evidence of the public interfaces' binary layout.  An application calls every operation of the
// eight interface classes by its position in the virtual table, so each must sit in the slot that the tables below
// give, with exactly the argument types given and without an overload.  The tables were written from the interface
// definition, not from the headers.
#include "OVTradeAPI.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace OrvantisAPI;

// Operation shapes of the tables.
template <class R>
using Req = int(R*, int);
template <class R>
using Rsp = void(R*, CQarelFtdcRspInfoField*, int, bool);
template <class R>
using Rtn = void(R*);
using ReqReserved = int(void*, int);
using RspError = void(CQarelFtdcRspInfoField*, int, bool);
using LoadExt = void*(void*, int);

// The tables: SLOT(class, operation, slot, signature), in slot order.

#define TRADER_API_SLOTS(SLOT)                                                                                         \
    SLOT(CQarelFtdcTraderApi, Release, 0, void())                                                                      \
    SLOT(CQarelFtdcTraderApi, Init, 1, void())                                                                         \
    SLOT(CQarelFtdcTraderApi, Join, 2, int())                                                                          \
    SLOT(CQarelFtdcTraderApi, GetTradingDay, 3, const char*())                                                         \
    SLOT(CQarelFtdcTraderApi, RegisterFront, 4, void(char*))                                                           \
    SLOT(CQarelFtdcTraderApi, RegisterNameServer, 5, void(char*))                                                      \
    SLOT(CQarelFtdcTraderApi, RegisterPortalUserInfo, 6, void(COVPortalUserInfoField*))                                \
    SLOT(CQarelFtdcTraderApi, RegisterSpi, 7, void(CQarelFtdcTraderSpi*))                                              \
    SLOT(CQarelFtdcTraderApi, SubscribePrivateTopic, 8, void(int))                                                     \
    SLOT(CQarelFtdcTraderApi, SubscribePublicTopic, 9, void(int))                                                      \
    SLOT(CQarelFtdcTraderApi, ReqReserved10, 10, ReqReserved)                                                          \
    SLOT(CQarelFtdcTraderApi, ReqUserLogin, 11, Req<CQarelFtdcReqUserLoginField>)                                      \
    SLOT(CQarelFtdcTraderApi, ReqUserLogout, 12, Req<CQarelFtdcUserLogoutField>)                                       \
    SLOT(CQarelFtdcTraderApi, ReqUserPasswordUpdate, 13, Req<CQarelFtdcUserPasswordUpdateField>)                       \
    SLOT(CQarelFtdcTraderApi, ReqTradingAccountPasswordUpdate, 14, Req<CQarelFtdcTradingAccountPasswordUpdateField>)   \
    SLOT(CQarelFtdcTraderApi, ReqOrderInsert, 15, Req<CQarelFtdcInputOrderField>)                                      \
    SLOT(CQarelFtdcTraderApi, ReqReserved16, 16, ReqReserved)                                                          \
    SLOT(CQarelFtdcTraderApi, ReqReserved17, 17, ReqReserved)                                                          \
    SLOT(CQarelFtdcTraderApi, ReqOrderAction, 18, Req<CQarelFtdcInputOrderActionField>)                                \
    SLOT(CQarelFtdcTraderApi, ReqQueryMaxOrderVolume, 19, Req<CQarelFtdcQueryMaxOrderVolumeField>)                     \
    SLOT(CQarelFtdcTraderApi, ReqSettlementInfoConfirm, 20, Req<CQarelFtdcSettlementInfoConfirmField>)                 \
    SLOT(CQarelFtdcTraderApi, ReqReserved21, 21, ReqReserved)                                                          \
    SLOT(CQarelFtdcTraderApi, ReqReserved22, 22, ReqReserved)                                                          \
    SLOT(CQarelFtdcTraderApi, ReqExecOrderInsert, 23, Req<CQarelFtdcInputExecOrderField>)                              \
    SLOT(CQarelFtdcTraderApi, ReqExecOrderAction, 24, Req<CQarelFtdcInputExecOrderActionField>)                        \
    SLOT(CQarelFtdcTraderApi, ReqForQuoteInsert, 25, Req<CQarelFtdcInputForQuoteField>)                                \
    SLOT(CQarelFtdcTraderApi, ReqQuoteInsert, 26, Req<CQarelFtdcInputQuoteField>)                                      \
    SLOT(CQarelFtdcTraderApi, ReqQuoteAction, 27, Req<CQarelFtdcInputQuoteActionField>)                                \
    SLOT(CQarelFtdcTraderApi, ReqQryOrder, 28, Req<CQarelFtdcQryOrderField>)                                           \
    SLOT(CQarelFtdcTraderApi, ReqQryTrade, 29, Req<CQarelFtdcQryTradeField>)                                           \
    SLOT(CQarelFtdcTraderApi, ReqQryInvestorPosition, 30, Req<CQarelFtdcQryInvestorPositionField>)                     \
    SLOT(CQarelFtdcTraderApi, ReqQryTradingAccount, 31, Req<CQarelFtdcQryTradingAccountField>)                         \
    SLOT(CQarelFtdcTraderApi, ReqQryInvestor, 32, Req<CQarelFtdcQryInvestorField>)                                     \
    SLOT(CQarelFtdcTraderApi, ReqQryTradingCode, 33, Req<CQarelFtdcQryTradingCodeField>)                               \
    SLOT(CQarelFtdcTraderApi, ReqQryInstrumentMarginRate, 34, Req<CQarelFtdcQryInstrumentMarginRateField>)             \
    SLOT(CQarelFtdcTraderApi, ReqQryInstrumentCommissionRate, 35, Req<CQarelFtdcQryInstrumentCommissionRateField>)     \
    SLOT(CQarelFtdcTraderApi, ReqQryExchange, 36, Req<CQarelFtdcQryExchangeField>)                                     \
    SLOT(CQarelFtdcTraderApi, ReqQryProduct, 37, Req<CQarelFtdcQryProductField>)                                       \
    SLOT(CQarelFtdcTraderApi, ReqQryInstrument, 38, Req<CQarelFtdcQryInstrumentField>)                                 \
    SLOT(CQarelFtdcTraderApi, ReqQryDepthMarketData, 39, Req<CQarelFtdcQryDepthMarketDataField>)                       \
    SLOT(CQarelFtdcTraderApi, ReqQrySettlementInfo, 40, Req<CQarelFtdcQrySettlementInfoField>)                         \
    SLOT(CQarelFtdcTraderApi, ReqQryTransferBank, 41, Req<CQarelFtdcQryTransferBankField>)                             \
    SLOT(CQarelFtdcTraderApi, ReqQryInvestorPositionDetail, 42, Req<CQarelFtdcQryInvestorPositionDetailField>)         \
    SLOT(CQarelFtdcTraderApi, ReqQryNotice, 43, Req<CQarelFtdcQryNoticeField>)                                         \
    SLOT(CQarelFtdcTraderApi, ReqQrySettlementInfoConfirm, 44, Req<CQarelFtdcQrySettlementInfoConfirmField>)           \
    SLOT(CQarelFtdcTraderApi, ReqQryInvestorPositionCombineDetail, 45,                                                 \
         Req<CQarelFtdcQryInvestorPositionCombineDetailField>)                                                         \
    SLOT(CQarelFtdcTraderApi, ReqQryCFMMCTradingAccountKey, 46, Req<CQarelFtdcQryCFMMCTradingAccountKeyField>)         \
    SLOT(CQarelFtdcTraderApi, ReqQryEWarrantOffset, 47, Req<CQarelFtdcQryEWarrantOffsetField>)                         \
    SLOT(CQarelFtdcTraderApi, ReqQryInvestorProductGroupMargin, 48, Req<CQarelFtdcQryInvestorProductGroupMarginField>) \
    SLOT(CQarelFtdcTraderApi, ReqQryExchangeMarginRate, 49, Req<CQarelFtdcQryExchangeMarginRateField>)                 \
    SLOT(CQarelFtdcTraderApi, ReqQryExchangeMarginRateAdjust, 50, Req<CQarelFtdcQryExchangeMarginRateAdjustField>)     \
    SLOT(CQarelFtdcTraderApi, ReqQryOptionInstrTradeCost, 51, Req<CQarelFtdcQryOptionInstrTradeCostField>)             \
    SLOT(CQarelFtdcTraderApi, ReqQryExchangeRate, 52, Req<CQarelFtdcQryExchangeRateField>)                             \
    SLOT(CQarelFtdcTraderApi, ReqReserved53, 53, ReqReserved)                                                          \
    SLOT(CQarelFtdcTraderApi, ReqQryOptionInstrCommRate, 54, Req<CQarelFtdcQryOptionInstrCommRateField>)               \
    SLOT(CQarelFtdcTraderApi, ReqQryExecOrder, 55, Req<CQarelFtdcQryExecOrderField>)                                   \
    SLOT(CQarelFtdcTraderApi, ReqQryForQuote, 56, Req<CQarelFtdcQryForQuoteField>)                                     \
    SLOT(CQarelFtdcTraderApi, ReqQryQuote, 57, Req<CQarelFtdcQryQuoteField>)                                           \
    SLOT(CQarelFtdcTraderApi, ReqQryTransferSerial, 58, Req<CQarelFtdcQryTransferSerialField>)                         \
    SLOT(CQarelFtdcTraderApi, ReqQryAccountregister, 59, Req<CQarelFtdcQryAccountregisterField>)                       \
    SLOT(CQarelFtdcTraderApi, ReqQryContractBank, 60, Req<CQarelFtdcQryContractBankField>)                             \
    SLOT(CQarelFtdcTraderApi, ReqReserved61, 61, ReqReserved)                                                          \
    SLOT(CQarelFtdcTraderApi, ReqReserved62, 62, ReqReserved)                                                          \
    SLOT(CQarelFtdcTraderApi, ReqQryTradingNotice, 63, Req<CQarelFtdcQryTradingNoticeField>)                           \
    SLOT(CQarelFtdcTraderApi, ReqQryBrokerTradingParams, 64, Req<CQarelFtdcQryBrokerTradingParamsField>)               \
    SLOT(CQarelFtdcTraderApi, ReqQryBrokerTradingAlgos, 65, Req<CQarelFtdcQryBrokerTradingAlgosField>)                 \
    SLOT(CQarelFtdcTraderApi, ReqReserved66, 66, ReqReserved)                                                          \
    SLOT(CQarelFtdcTraderApi, ReqFromBankToFutureByFuture, 67, Req<CQarelFtdcReqTransferField>)                        \
    SLOT(CQarelFtdcTraderApi, ReqFromFutureToBankByFuture, 68, Req<CQarelFtdcReqTransferField>)                        \
    SLOT(CQarelFtdcTraderApi, ReqQueryBankAccountMoneyByFuture, 69, Req<CQarelFtdcReqQueryAccountField>)               \
    SLOT(CQarelFtdcTraderApi, LoadExtApi, 70, LoadExt)

#define CND_API_SLOTS(SLOT)                                    \
    SLOT(COVCndApi, ReqCnd6077, 0, Req<COVCndInputOrderField>) \
    SLOT(COVCndApi, ReqCnd6078, 1, Req<COVCndKeyField>)        \
    SLOT(COVCndApi, ReqCnd6079, 2, Req<COVCndInputOrderField>) \
    SLOT(COVCndApi, ReqCnd6080, 3, Req<COVCndKeyField>)        \
    SLOT(COVCndApi, ReqCnd6081, 4, Req<COVCndKeyFlagField>)    \
    SLOT(COVCndApi, ReqCnd6083, 5, Req<COVCndKeyFlagField>)    \
    SLOT(COVCndApi, ReqCnd6073, 6, Req<COVReqCnd6073Field>)    \
    SLOT(COVCndApi, ReqCnd6075, 7, Req<COVReqCnd6075Field>)    \
    SLOT(COVCndApi, ReqCnd6076, 8, Req<COVReqCnd6074Field>)    \
    SLOT(COVCndApi, ReqCnd6074, 9, Req<COVReqCnd6074Field>)

#define OPTION_API_SLOTS(SLOT)                                                      \
    SLOT(COVOptionApi, ReqQryOVExecOrder, 0, Req<COVQryOVExecOrderField>)           \
    SLOT(COVOptionApi, ReqOVExecOrderInsert, 1, Req<CQarelFtdcInputExecOrderField>) \
    SLOT(COVOptionApi, ReqQryExecOrderVolume, 2, Req<COVQryExecOrderVolumeField>)   \
    SLOT(COVOptionApi, ReqOption6256, 3, Req<COVReqOption6256Field>)                \
    SLOT(COVOptionApi, ReqOption6258, 4, Req<COVReqOption6258Field>)                \
    SLOT(COVOptionApi, ReqOption6260, 5, Req<COVReqOption6260Field>)                \
    SLOT(COVOptionApi, ReqOption6261, 6, Req<COVReqOption6261Field>)                \
    SLOT(COVOptionApi, ReqOption6262, 7, Req<COVReqOption6262Field>)                \
    SLOT(COVOptionApi, ReqOption6162, 8, Req<COVReqOption6162Field>)                \
    SLOT(COVOptionApi, ReqOption6161, 9, Req<COVReqOption6161Field>)                \
    SLOT(COVOptionApi, ReqOption6163, 10, Req<COVReqOption6163Field>)               \
    SLOT(COVOptionApi, ReqOption6263, 11, Req<COVReqOption6263Field>)               \
    SLOT(COVOptionApi, ReqOption6264, 12, Req<COVReqOption6264Field>)               \
    SLOT(COVOptionApi, ReqOption6266, 13, Req<COVReqOption6266Field>)               \
    SLOT(COVOptionApi, ReqOption6267, 14, Req<COVReqOption6267Field>)               \
    SLOT(COVOptionApi, ReqOption6268, 15, Req<COVCndKeyField>)

#define XTR_API_SLOTS(SLOT)                                                                              \
    SLOT(COVXtrApi, ReqQueryInvestorOpenPosition, 0, Req<COVQryInvestorOpenPositionField>)               \
    SLOT(COVXtrApi, ReqQueryInvestorOpenCombinePosition, 1, Req<COVQryInvestorOpenCombinePositionField>) \
    SLOT(COVXtrApi, ReqBulkCancelOrder, 2, Req<COVBulkCancelOrderField>)                                 \
    SLOT(COVXtrApi, ReqQryCloseStrategy, 3, Req<COVQryCloseStrategyField>)                               \
    SLOT(COVXtrApi, ReqQryCombStrategy, 4, Req<COVQryCombStrategyField>)                                 \
    SLOT(COVXtrApi, ReqQryOptionCombStrategy, 5, Req<COVQryOptionCombStrategyField>)                     \
    SLOT(COVXtrApi, ReqXtr6093, 6, Req<COVReqXtr6093Field>)                                              \
    SLOT(COVXtrApi, ReqXtr6090, 7, Req<COVReqXtr6090Field>)                                              \
    SLOT(COVXtrApi, ReqQryUserProductUrl, 8, Req<COVQryUserProductUrlField>)                             \
    SLOT(COVXtrApi, ReqQryCrossRate, 9, Req<COVQryCrossRateField>)                                       \
    SLOT(COVXtrApi, ReqXtr6330, 10, Req<COVReqXtr6330Field>)                                             \
    SLOT(COVXtrApi, ReqXtr6329, 11, Req<COVReqXtr6329Field>)                                             \
    SLOT(COVXtrApi, ReqXtr6331, 12, Req<COVReqXtr6331Field>)

#define TRADER_SPI_SLOTS(SLOT)                                                                                        \
    SLOT(CQarelFtdcTraderSpi, OnFrontConnected, 0, void())                                                            \
    SLOT(CQarelFtdcTraderSpi, OnFrontDisconnected, 1, void(int))                                                      \
    SLOT(CQarelFtdcTraderSpi, OnReserved2, 2, void())                                                                 \
    SLOT(CQarelFtdcTraderSpi, OnReserved3, 3, void())                                                                 \
    SLOT(CQarelFtdcTraderSpi, OnRspUserLogin, 4, Rsp<CQarelFtdcRspUserLoginField>)                                    \
    SLOT(CQarelFtdcTraderSpi, OnRspUserLogout, 5, Rsp<CQarelFtdcUserLogoutField>)                                     \
    SLOT(CQarelFtdcTraderSpi, OnRspUserPasswordUpdate, 6, Rsp<CQarelFtdcUserPasswordUpdateField>)                     \
    SLOT(CQarelFtdcTraderSpi, OnRspTradingAccountPasswordUpdate, 7, Rsp<CQarelFtdcTradingAccountPasswordUpdateField>) \
    SLOT(CQarelFtdcTraderSpi, OnRspOrderInsert, 8, Rsp<CQarelFtdcInputOrderField>)                                    \
    SLOT(CQarelFtdcTraderSpi, OnReserved9, 9, void())                                                                 \
    SLOT(CQarelFtdcTraderSpi, OnReserved10, 10, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnRspOrderAction, 11, Rsp<CQarelFtdcInputOrderActionField>)                             \
    SLOT(CQarelFtdcTraderSpi, OnRspQueryMaxOrderVolume, 12, Rsp<CQarelFtdcQueryMaxOrderVolumeField>)                  \
    SLOT(CQarelFtdcTraderSpi, OnRspSettlementInfoConfirm, 13, Rsp<CQarelFtdcSettlementInfoConfirmField>)              \
    SLOT(CQarelFtdcTraderSpi, OnReserved14, 14, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved15, 15, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnRspExecOrderInsert, 16, Rsp<CQarelFtdcInputExecOrderField>)                           \
    SLOT(CQarelFtdcTraderSpi, OnRspExecOrderAction, 17, Rsp<CQarelFtdcInputExecOrderActionField>)                     \
    SLOT(CQarelFtdcTraderSpi, OnRspForQuoteInsert, 18, Rsp<CQarelFtdcInputForQuoteField>)                             \
    SLOT(CQarelFtdcTraderSpi, OnRspQuoteInsert, 19, Rsp<CQarelFtdcInputQuoteField>)                                   \
    SLOT(CQarelFtdcTraderSpi, OnRspQuoteAction, 20, Rsp<CQarelFtdcInputQuoteActionField>)                             \
    SLOT(CQarelFtdcTraderSpi, OnRspQryOrder, 21, Rsp<CQarelFtdcOrderField>)                                           \
    SLOT(CQarelFtdcTraderSpi, OnRspQryTrade, 22, Rsp<CQarelFtdcTradeField>)                                           \
    SLOT(CQarelFtdcTraderSpi, OnRspQryInvestorPosition, 23, Rsp<CQarelFtdcInvestorPositionField>)                     \
    SLOT(CQarelFtdcTraderSpi, OnRspQryTradingAccount, 24, Rsp<CQarelFtdcTradingAccountField>)                         \
    SLOT(CQarelFtdcTraderSpi, OnRspQryInvestor, 25, Rsp<CQarelFtdcInvestorField>)                                     \
    SLOT(CQarelFtdcTraderSpi, OnRspQryTradingCode, 26, Rsp<CQarelFtdcTradingCodeField>)                               \
    SLOT(CQarelFtdcTraderSpi, OnRspQryInstrumentMarginRate, 27, Rsp<CQarelFtdcInstrumentMarginRateField>)             \
    SLOT(CQarelFtdcTraderSpi, OnRspQryInstrumentCommissionRate, 28, Rsp<CQarelFtdcInstrumentCommissionRateField>)     \
    SLOT(CQarelFtdcTraderSpi, OnRspQryExchange, 29, Rsp<CQarelFtdcExchangeField>)                                     \
    SLOT(CQarelFtdcTraderSpi, OnRspQryProduct, 30, Rsp<CQarelFtdcProductField>)                                       \
    SLOT(CQarelFtdcTraderSpi, OnRspQryInstrument, 31, Rsp<CQarelFtdcInstrumentField>)                                 \
    SLOT(CQarelFtdcTraderSpi, OnRspQryDepthMarketData, 32, Rsp<CQarelFtdcDepthMarketDataField>)                       \
    SLOT(CQarelFtdcTraderSpi, OnRspQrySettlementInfo, 33, Rsp<CQarelFtdcSettlementInfoField>)                         \
    SLOT(CQarelFtdcTraderSpi, OnRspQryTransferBank, 34, Rsp<CQarelFtdcTransferBankField>)                             \
    SLOT(CQarelFtdcTraderSpi, OnRspQryInvestorPositionDetail, 35, Rsp<CQarelFtdcInvestorPositionDetailField>)         \
    SLOT(CQarelFtdcTraderSpi, OnRspQryNotice, 36, Rsp<CQarelFtdcNoticeField>)                                         \
    SLOT(CQarelFtdcTraderSpi, OnRspQrySettlementInfoConfirm, 37, Rsp<CQarelFtdcSettlementInfoConfirmField>)           \
    SLOT(CQarelFtdcTraderSpi, OnRspQryInvestorPositionCombineDetail, 38,                                              \
         Rsp<CQarelFtdcInvestorPositionCombineDetailField>)                                                           \
    SLOT(CQarelFtdcTraderSpi, OnRspQryCFMMCTradingAccountKey, 39, Rsp<CQarelFtdcCFMMCTradingAccountKeyField>)         \
    SLOT(CQarelFtdcTraderSpi, OnRspQryEWarrantOffset, 40, Rsp<CQarelFtdcEWarrantOffsetField>)                         \
    SLOT(CQarelFtdcTraderSpi, OnReserved41, 41, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnRspQryExchangeMarginRate, 42, Rsp<CQarelFtdcExchangeMarginRateField>)                 \
    SLOT(CQarelFtdcTraderSpi, OnReserved43, 43, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved44, 44, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved45, 45, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved46, 46, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnRspQryOptionInstrCommRate, 47, Rsp<CQarelFtdcOptionInstrCommRateField>)               \
    SLOT(CQarelFtdcTraderSpi, OnRspQryExecOrder, 48, Rsp<CQarelFtdcExecOrderField>)                                   \
    SLOT(CQarelFtdcTraderSpi, OnRspQryForQuote, 49, Rsp<CQarelFtdcForQuoteField>)                                     \
    SLOT(CQarelFtdcTraderSpi, OnRspQryQuote, 50, Rsp<CQarelFtdcQuoteField>)                                           \
    SLOT(CQarelFtdcTraderSpi, OnRspQryTransferSerial, 51, Rsp<CQarelFtdcTransferSerialField>)                         \
    SLOT(CQarelFtdcTraderSpi, OnRspQryAccountregister, 52, Rsp<CQarelFtdcAccountregisterField>)                       \
    SLOT(CQarelFtdcTraderSpi, OnRspError, 53, RspError)                                                               \
    SLOT(CQarelFtdcTraderSpi, OnRtnOrder, 54, Rtn<CQarelFtdcOrderField>)                                              \
    SLOT(CQarelFtdcTraderSpi, OnRtnTrade, 55, Rtn<CQarelFtdcTradeField>)                                              \
    SLOT(CQarelFtdcTraderSpi, OnReserved56, 56, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved57, 57, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnRtnInstrumentStatus, 58, Rtn<CQarelFtdcInstrumentStatusField>)                        \
    SLOT(CQarelFtdcTraderSpi, OnRtnTradingNotice, 59, Rtn<CQarelFtdcRtnTradingNoticeField>)                           \
    SLOT(CQarelFtdcTraderSpi, OnReserved60, 60, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnRtnExecOrder, 61, Rtn<CQarelFtdcExecOrderField>)                                      \
    SLOT(CQarelFtdcTraderSpi, OnReserved62, 62, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved63, 63, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved64, 64, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnRtnQuote, 65, Rtn<CQarelFtdcQuoteField>)                                              \
    SLOT(CQarelFtdcTraderSpi, OnReserved66, 66, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved67, 67, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved68, 68, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved69, 69, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnRspQryContractBank, 70, Rsp<CQarelFtdcContractBankField>)                             \
    SLOT(CQarelFtdcTraderSpi, OnReserved71, 71, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved72, 72, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnRspQryTradingNotice, 73, Rsp<CQarelFtdcTradingNoticeField>)                           \
    SLOT(CQarelFtdcTraderSpi, OnRspQryBrokerTradingParams, 74, Rsp<CQarelFtdcBrokerTradingParamsField>)               \
    SLOT(CQarelFtdcTraderSpi, OnRspQryBrokerTradingAlgos, 75, Rsp<CQarelFtdcBrokerTradingAlgosField>)                 \
    SLOT(CQarelFtdcTraderSpi, OnReserved76, 76, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved77, 77, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved78, 78, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved79, 79, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved80, 80, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnRtnFromBankToFutureByFuture, 81, Rtn<CQarelFtdcRtnTransferField>)                     \
    SLOT(CQarelFtdcTraderSpi, OnRtnFromFutureToBankByFuture, 82, Rtn<CQarelFtdcRtnTransferField>)                     \
    SLOT(CQarelFtdcTraderSpi, OnReserved83, 83, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved84, 84, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnRtnQueryBankAccountMoneyByFuture, 85, Rtn<CQarelFtdcRtnQueryAccountField>)            \
    SLOT(CQarelFtdcTraderSpi, OnReserved86, 86, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved87, 87, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved88, 88, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved89, 89, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved90, 90, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved91, 91, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnReserved92, 92, void())                                                               \
    SLOT(CQarelFtdcTraderSpi, OnRspFromBankToFutureByFuture, 93, Rsp<CQarelFtdcReqTransferField>)                     \
    SLOT(CQarelFtdcTraderSpi, OnRspFromFutureToBankByFuture, 94, Rsp<CQarelFtdcReqTransferField>)                     \
    SLOT(CQarelFtdcTraderSpi, OnRspQueryBankAccountMoneyByFuture, 95, Rsp<CQarelFtdcReqQueryAccountField>)

#define CND_SPI_SLOTS(SLOT)                                               \
    SLOT(COVCndSpi, OnRspCnd6077, 0, Rsp<COVCnd6077OrderField>)           \
    SLOT(COVCndSpi, OnRspCnd6078, 1, Rsp<COVCnd6077OrderField>)           \
    SLOT(COVCndSpi, OnRspCnd6079, 2, Rsp<COVCnd6077OrderField>)           \
    SLOT(COVCndSpi, OnRspCnd6081, 3, Rsp<COVCnd6077OrderField>)           \
    SLOT(COVCndSpi, OnRspCnd6080, 4, Rsp<COVCndKeyField>)                 \
    SLOT(COVCndSpi, OnRspCnd6083, 5, Rsp<COVCndKeyField>)                 \
    SLOT(COVCndSpi, OnRspCnd6073, 6, Rsp<COVCnd6073OrderField>)           \
    SLOT(COVCndSpi, OnRspCnd6075, 7, Rsp<COVCnd6073OrderField>)           \
    SLOT(COVCndSpi, OnRspCnd6076, 8, Rsp<COVCndKeyField>)                 \
    SLOT(COVCndSpi, OnRspCnd6074, 9, Rsp<COVCnd6073OrderField>)           \
    SLOT(COVCndSpi, OnRtnCndNotice, 10, Rtn<COVCndNoticeField>)           \
    SLOT(COVCndSpi, OnRtnCndOrderNotice, 11, Rtn<COVCndOrderNoticeField>) \
    SLOT(COVCndSpi, OnRtnCndZSZYNotice, 12, Rtn<COVCndZSZYNoticeField>)

#define OPTION_SPI_SLOTS(SLOT)                                                        \
    SLOT(COVOptionSpi, OnRspQryOVExecOrder, 0, Rsp<COVExecOrderField>)                \
    SLOT(COVOptionSpi, OnRspOVExecOrderInsert, 1, Rsp<CQarelFtdcInputExecOrderField>) \
    SLOT(COVOptionSpi, OnRspQryExecOrderVolume, 2, Rsp<COVExecOrderVolumeField>)      \
    SLOT(COVOptionSpi, OnRspOption6256, 3, Rsp<COVRspOption6256Field>)                \
    SLOT(COVOptionSpi, OnRspOption6258, 4, Rsp<COVRspOption6258Field>)                \
    SLOT(COVOptionSpi, OnRspOption6260, 5, Rsp<COVRspOption6260Field>)                \
    SLOT(COVOptionSpi, OnRspOption6261, 6, Rsp<COVRspOption6261Field>)                \
    SLOT(COVOptionSpi, OnRspOption6262, 7, Rsp<COVRspOption6262Field>)                \
    SLOT(COVOptionSpi, OnRspOption6162, 8, Rsp<COVRspOption6162Field>)                \
    SLOT(COVOptionSpi, OnRspOption6161, 9, Rsp<COVRspOption6161Field>)                \
    SLOT(COVOptionSpi, OnRspOption6163, 10, Rsp<COVRspOption6163Field>)               \
    SLOT(COVOptionSpi, OnRspOption6263, 11, Rsp<COVRspOption6263Field>)               \
    SLOT(COVOptionSpi, OnRspOption6264, 12, Rsp<COVRspOption6264Field>)               \
    SLOT(COVOptionSpi, OnRspOption6266, 13, Rsp<COVRspOption6266Field>)               \
    SLOT(COVOptionSpi, OnRspOption6267, 14, Rsp<COVRspOption6267Field>)               \
    SLOT(COVOptionSpi, OnRspOption6268, 15, Rsp<COVCndKeyField>)

#define XTR_SPI_SLOTS(SLOT)                                                                           \
    SLOT(COVXtrSpi, OnRspQryInvestorOpenPosition, 0, Rsp<CQarelFtdcInvestorPositionDetailField>)      \
    SLOT(COVXtrSpi, OnRspQryInvestorOpenCombinePosition, 1, Rsp<COVInvestorOpenCombinePositionField>) \
    SLOT(COVXtrSpi, OnRspBulkCancelOrder, 2, Rsp<COVBulkCancelOrderField>)                            \
    SLOT(COVXtrSpi, OnRspQryCloseStrategy, 3, Rsp<COVCloseStrategyField>)                             \
    SLOT(COVXtrSpi, OnRspQryCombStrategy, 4, Rsp<COVCombStrategyField>)                               \
    SLOT(COVXtrSpi, OnRspQryOptionCombStrategy, 5, Rsp<COVOptionCombStrategyField>)                   \
    SLOT(COVXtrSpi, OnRspXtr6093, 6, Rsp<COVRspXtr6093Field>)                                         \
    SLOT(COVXtrSpi, OnRspXtr6090, 7, Rsp<COVTradingNoticeField>)                                      \
    SLOT(COVXtrSpi, OnRspQryUserProductUrl, 8, Rsp<COVUserProductUrlField>)                           \
    SLOT(COVXtrSpi, OnRspQryCrossRate, 9, Rsp<COVCrossRateField>)                                     \
    SLOT(COVXtrSpi, OnRspXtr6330, 10, Rsp<COVReqXtr6330Field>)                                        \
    SLOT(COVXtrSpi, OnRspXtr6329, 11, Rsp<COVMatchOrderField>)                                        \
    SLOT(COVXtrSpi, OnRspXtr6331, 12, Rsp<COVRspXtr6331Field>)                                        \
    SLOT(COVXtrSpi, OnRtnOVTradingNotice, 13, Rtn<COVTradingNoticeField>)                             \
    SLOT(COVXtrSpi, OnRtnMatchOrder, 14, Rtn<COVMatchOrderField>)

// On the Itanium C++ ABI (g++ and clang on Linux and MinGW) a pointer to a virtual member function is a pair
// {ptr, adj}.  Usually ptr is 1 + the byte offset of the slot in the virtual table; on ARM, ptr is the offset and the
// low bit of adj marks a virtual function.  Other ABIs code it differently, and the slot tests skip there.
#if defined(__GNUC__) && !defined(_MSC_VER)
#define OV_ITANIUM_ABI 1
#else
#define OV_ITANIUM_ABI 0
#endif

struct SMemberPointer {
    std::uintptr_t m_nPtr;
    std::ptrdiff_t m_nAdj;
};

// The slot index of a pointer to a virtual member function, or -1 when it does not point to a virtual one.
template <class P>
int SlotOf(P pmf)
{
    static_assert(sizeof(P) == sizeof(SMemberPointer), "not an Itanium pointer to member function");
    SMemberPointer rep;
    std::memcpy(&rep, &pmf, sizeof rep);
#if defined(__arm__) || defined(__aarch64__)
    if ((rep.m_nAdj & 1) == 0) {
        return -1;
    }
    return static_cast<int>(rep.m_nPtr / sizeof(void*));
#else
    if ((rep.m_nPtr & 1) == 0) {
        return -1;
    }
    return static_cast<int>((rep.m_nPtr - 1) / sizeof(void*));
#endif
}

struct SSlotResult {
    std::string m_strName;
    int m_nExpected;
    int m_nActual;
};

// P is deduced from &Class::Name with no target type, so an overloaded name does not compile; the static_assert
// then holds the operation to the table's exact signature.
template <class Sig, class C, class P>
SSlotResult Measure(const char* pszName, int nExpected, P pmf)
{
    static_assert(std::is_same_v<P, Sig C::*>, "the operation's signature differs from the table");
    return SSlotResult{pszName, nExpected, SlotOf(pmf)};
}

#define OV_MEASURE(Class, Name, nSlot, Sig) Measure<Sig, Class>(#Name, nSlot, &Class::Name),

// A class derived from Base whose first own virtual operation lands in the slot after Base's last one.
template <class Base>
class CTail : public Base {
public:
    virtual void Tail() = 0;

protected:
    ~CTail() {}
};

template <class C>
void ExpectSlots(const std::vector<SSlotResult>& results, int nCount)
{
    ASSERT_EQ(static_cast<int>(results.size()), nCount) << "the table itself is incomplete";
    std::vector<int> seen(static_cast<std::size_t>(nCount), 0);
    for (const SSlotResult& r : results) {
        ASSERT_GE(r.m_nExpected, 0);
        ASSERT_LT(r.m_nExpected, nCount);
        ++seen[static_cast<std::size_t>(r.m_nExpected)];
        EXPECT_EQ(r.m_nActual, r.m_nExpected) << r.m_strName;
    }
    for (int i = 0; i < nCount; ++i) {
        EXPECT_EQ(seen[static_cast<std::size_t>(i)], 1) << "slot " << i << " in the table";
    }
    // Nothing hides after the last operation (such as a virtual destructor).
    EXPECT_EQ(SlotOf(&CTail<C>::Tail), nCount);
}

#define OV_SLOT_TEST(TestName, Class, LIST, nCount)      \
    TEST(SlotOrder, TestName)                            \
    {                                                    \
        if (!OV_ITANIUM_ABI) {                           \
            GTEST_SKIP() << "needs the Itanium C++ ABI"; \
        }                                                \
        ExpectSlots<Class>({LIST(OV_MEASURE)}, nCount);  \
    }

OV_SLOT_TEST(TraderApi, CQarelFtdcTraderApi, TRADER_API_SLOTS, 71)
OV_SLOT_TEST(CndApi, COVCndApi, CND_API_SLOTS, 10)
OV_SLOT_TEST(OptionApi, COVOptionApi, OPTION_API_SLOTS, 16)
OV_SLOT_TEST(XtrApi, COVXtrApi, XTR_API_SLOTS, 13)
OV_SLOT_TEST(TraderSpi, CQarelFtdcTraderSpi, TRADER_SPI_SLOTS, 96)
OV_SLOT_TEST(CndSpi, COVCndSpi, CND_SPI_SLOTS, 13)
OV_SLOT_TEST(OptionSpi, COVOptionSpi, OPTION_SPI_SLOTS, 16)
OV_SLOT_TEST(XtrSpi, COVXtrSpi, XTR_SPI_SLOTS, 15)

template <class C>
void ExpectPureInterface()
{
    EXPECT_TRUE(std::is_abstract_v<C>);
    EXPECT_EQ(sizeof(C), sizeof(void*)) << "an interface carries no data";
    EXPECT_FALSE(std::has_virtual_destructor_v<C>);
    EXPECT_FALSE(std::is_destructible_v<C>) << "the destructor must not be public";
    EXPECT_TRUE(std::is_copy_assignable_v<C>);
}

TEST(SlotClasses, InterfacesAreAbstractWithoutData)
{
    ExpectPureInterface<CQarelFtdcTraderApi>();
    ExpectPureInterface<COVCndApi>();
    ExpectPureInterface<COVOptionApi>();
    ExpectPureInterface<COVXtrApi>();
}

// An application's callback class that overrides nothing.  Its bytes show whether a default body touched it.
template <class Spi>
class CIdleSpi final : public Spi {
public:
    unsigned char m_abCanary[16] = {0x5a, 0xa5, 0x5a, 0xa5, 0x5a, 0xa5, 0x5a, 0xa5,
                                    0x5a, 0xa5, 0x5a, 0xa5, 0x5a, 0xa5, 0x5a, 0xa5};
};

// Calls an operation with NULL records, request ID 0 and bIsLast false.
template <class Spi, class... A>
void CallWithZeros(Spi& spi, void (Spi::*pmf)(A...))
{
    (spi.*pmf)(A()...);
}

#define OV_CALL_DEFAULT(Class, Name, nSlot, Sig) CallWithZeros<Class>(spi, &Class::Name);

template <class Spi, class CallAll>
void ExpectDefaultsDoNothing(CallAll callAll)
{
    static_assert(!std::is_abstract_v<Spi>, "every callback needs a default body");
    static_assert(sizeof(Spi) == sizeof(void*), "a callback interface carries no data");
    static_assert(!std::has_virtual_destructor_v<Spi> && !std::is_destructible_v<Spi>);
    CIdleSpi<Spi> idle;
    unsigned char abBefore[sizeof idle];
    std::memcpy(abBefore, static_cast<const void*>(&idle), sizeof idle);
    callAll(static_cast<Spi&>(idle));
    EXPECT_EQ(std::memcmp(abBefore, static_cast<const void*>(&idle), sizeof idle), 0);
}

TEST(SlotClasses, CallbackDefaultsDoNothing)
{
    ExpectDefaultsDoNothing<CQarelFtdcTraderSpi>([](CQarelFtdcTraderSpi& spi) { TRADER_SPI_SLOTS(OV_CALL_DEFAULT) });
    ExpectDefaultsDoNothing<COVCndSpi>([](COVCndSpi& spi) { CND_SPI_SLOTS(OV_CALL_DEFAULT) });
    ExpectDefaultsDoNothing<COVOptionSpi>([](COVOptionSpi& spi) { OPTION_SPI_SLOTS(OV_CALL_DEFAULT) });
    ExpectDefaultsDoNothing<COVXtrSpi>([](COVXtrSpi& spi) { XTR_SPI_SLOTS(OV_CALL_DEFAULT) });
}

}  // namespace
