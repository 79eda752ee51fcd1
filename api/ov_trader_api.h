/*
 * OVTradeAPI public headers: the interfaces that an application calls.
 *
 * CQarelFtdcTraderApi is one trader instance: one user's connection to the
 * broker's gateway, made by CQarelFtdcTraderApi::CreateFtdcTraderApi.  Its
 * three extensions, COVCndApi (conditional orders), COVOptionApi (options)
 * and COVXtrApi (open positions, bulk cancel, strategies, match orders), are
 * obtained from it with LoadExtApi.
 *
 * Binary layout.  An application calls these operations by their position in
 * the virtual table, so the order of the declarations below is part of the
 * library's binary interface: no operation may ever be added, removed,
 * reordered or overloaded, and none returns a struct (so that applications
 * built with other C++ ABIs can use the library too).  The classes have no
 * data; their destructors are protected and not virtual, because an
 * application never deletes an interface object.
 *
 * Threads.  Requests may be called from any application thread, from
 * several at once, and from inside a callback.  A request only checks its
 * record, encodes it and queues it; it never waits for the network.  Its
 * answer comes later on one of the library's threads (see ov_trader_spi.h).
 *
 * Request results:
 *     0   queued; the answer follows through the callbacks.  Also returned
 *         when the library itself queued an error answer instead (such as an
 *         order reference that is not larger than the session's last one).
 *     1   the library's queue stayed full for 3 seconds; nothing was queued.
 *    -1   not supported, NULL record, or (ReqUserLogin only) not allowed in
 *         the current connection state; nothing was queued and no callback
 *         follows.
 *    < -1 refused by the library with this negated error code; an answer
 *         carrying the same error code has been queued for the callback.
 *
 * Ownership.  Records are passed by pointer to the caller's memory; the
 * library copies what it needs before the request returns.  A trader
 * instance ends with Release; an extension object belongs to the trader
 * instance that made it and ends with it.  Texts are GBK strings.
 */
#ifndef OVTRADEAPI_OV_TRADER_API_H
#define OVTRADEAPI_OV_TRADER_API_H

#include "ov_export.h"

namespace OrvantisAPI {

class CQarelFtdcTraderSpi;

struct COVPortalUserInfoField;
struct CQarelFtdcReqUserLoginField;
struct CQarelFtdcUserLogoutField;
struct CQarelFtdcUserPasswordUpdateField;
struct CQarelFtdcTradingAccountPasswordUpdateField;
struct CQarelFtdcInputOrderField;
struct CQarelFtdcInputOrderActionField;
struct CQarelFtdcQueryMaxOrderVolumeField;
struct CQarelFtdcSettlementInfoConfirmField;
struct CQarelFtdcInputExecOrderField;
struct CQarelFtdcInputExecOrderActionField;
struct CQarelFtdcInputForQuoteField;
struct CQarelFtdcInputQuoteField;
struct CQarelFtdcInputQuoteActionField;
struct CQarelFtdcQryOrderField;
struct CQarelFtdcQryTradeField;
struct CQarelFtdcQryInvestorPositionField;
struct CQarelFtdcQryTradingAccountField;
struct CQarelFtdcQryInvestorField;
struct CQarelFtdcQryTradingCodeField;
struct CQarelFtdcQryInstrumentMarginRateField;
struct CQarelFtdcQryInstrumentCommissionRateField;
struct CQarelFtdcQryExchangeField;
struct CQarelFtdcQryProductField;
struct CQarelFtdcQryInstrumentField;
struct CQarelFtdcQryDepthMarketDataField;
struct CQarelFtdcQrySettlementInfoField;
struct CQarelFtdcQryTransferBankField;
struct CQarelFtdcQryInvestorPositionDetailField;
struct CQarelFtdcQryNoticeField;
struct CQarelFtdcQrySettlementInfoConfirmField;
struct CQarelFtdcQryInvestorPositionCombineDetailField;
struct CQarelFtdcQryCFMMCTradingAccountKeyField;
struct CQarelFtdcQryEWarrantOffsetField;
struct CQarelFtdcQryInvestorProductGroupMarginField;
struct CQarelFtdcQryExchangeMarginRateField;
struct CQarelFtdcQryExchangeMarginRateAdjustField;
struct CQarelFtdcQryOptionInstrTradeCostField;
struct CQarelFtdcQryExchangeRateField;
struct CQarelFtdcQryOptionInstrCommRateField;
struct CQarelFtdcQryExecOrderField;
struct CQarelFtdcQryForQuoteField;
struct CQarelFtdcQryQuoteField;
struct CQarelFtdcQryTransferSerialField;
struct CQarelFtdcQryAccountregisterField;
struct CQarelFtdcQryContractBankField;
struct CQarelFtdcQryTradingNoticeField;
struct CQarelFtdcQryBrokerTradingParamsField;
struct CQarelFtdcQryBrokerTradingAlgosField;
struct CQarelFtdcReqTransferField;
struct CQarelFtdcReqQueryAccountField;

struct COVCndInputOrderField;
struct COVCndKeyField;
struct COVCndKeyFlagField;
struct COVReqCnd6073Field;
struct COVReqCnd6074Field;
struct COVReqCnd6075Field;

struct COVQryOVExecOrderField;
struct COVQryExecOrderVolumeField;
struct COVReqOption6161Field;
struct COVReqOption6162Field;
struct COVReqOption6163Field;
struct COVReqOption6256Field;
struct COVReqOption6258Field;
struct COVReqOption6260Field;
struct COVReqOption6261Field;
struct COVReqOption6262Field;
struct COVReqOption6263Field;
struct COVReqOption6264Field;
struct COVReqOption6266Field;
struct COVReqOption6267Field;

struct COVQryInvestorOpenPositionField;
struct COVQryInvestorOpenCombinePositionField;
struct COVBulkCancelOrderField;
struct COVQryCloseStrategyField;
struct COVQryCombStrategyField;
struct COVQryOptionCombStrategyField;
struct COVReqXtr6093Field;
struct COVReqXtr6090Field;
struct COVQryUserProductUrlField;
struct COVQryCrossRateField;
struct COVReqXtr6330Field;
struct COVReqXtr6329Field;
struct COVReqXtr6331Field;

/*
 * The trader interface.  Set it up (RegisterSpi, RegisterFront or
 * RegisterNameServer, the two Subscribe calls), call Init, wait for
 * OnFrontConnected, log in with ReqUserLogin and wait for OnRspUserLogin;
 * then send requests.  Queries made before the login has completed wait in
 * the library until it has.
 *
 * Each request names the gateway function it sends and the callback of
 * CQarelFtdcTraderSpi that answers it.  Queries (the query sections, and the
 * requests marked "Query") are answered on the library's query-answer
 * thread, row by row with bIsLast on the last row; all other requests are
 * trade requests, answered on its trade-answer thread.
 */
class OVTRADEAPI_CLASS CQarelFtdcTraderApi {
public:
    // Makes a new trader instance.  pszFlowPath is the directory under which
    // the instance keeps its log files and its OVFlow directory ("" is the
    // current directory).  The first call also starts the library's worker
    // threads.  NULL when that start failed or 256 instances already exist.
    static CQarelFtdcTraderApi* CreateFtdcTraderApi(const char* pszFlowPath);

    CQarelFtdcTraderApi();
    CQarelFtdcTraderApi(const CQarelFtdcTraderApi&);
    CQarelFtdcTraderApi& operator=(const CQarelFtdcTraderApi&);

    // ---- Set-up ------------------------------------------------------------

    // Ends the instance: closes its connections and deletes it together with
    // its extension objects.  No callback of the instance follows, and one
    // already running on another thread has returned when Release returns;
    // neither this pointer nor an extension pointer from LoadExtApi may be
    // used again.
    virtual void Release() = 0;

    // Starts connecting, after the registrations below, and returns at once.
    // The library tries the gateways until one answers (every 500 ms) and
    // then calls OnFrontConnected.
    virtual void Init() = 0;

    // Returns 0 at once; there is nothing to wait for.
    virtual int Join() = 0;

    // The trading day of the current login ("YYYYMMDD") once the login has
    // completed, else a GBK text saying that the client is not logged in;
    // never NULL.  The text belongs to the library: copy it.
    virtual const char* GetTradingDay() = 0;

    // Adds a gateway address, "tcp://host:port", or with a proxy
    // "socks4://", "socks5://" or "http://host:port/[user:password@]
    // proxyhost:proxyport".  Fronts are tried in the order registered.
    virtual void RegisterFront(char* pszFrontAddress) = 0;

    // Adds a name server, same syntax as RegisterFront.  With a name server
    // registered the gateway addresses come from the portal service.
    virtual void RegisterNameServer(char* pszNsAddress) = 0;

    // User information for the portal service (broker, user, login mode);
    // copied.  Needed only with RegisterNameServer.
    virtual void RegisterPortalUserInfo(COVPortalUserInfoField* pPortalUserInfo) = 0;

    // Registers the callback object (NULL: no trader callbacks).  It stays
    // the application's and must live until Release.
    virtual void RegisterSpi(CQarelFtdcTraderSpi* pSpi) = 0;

    // How returns of the user's own orders, trades, exercises, quotes and
    // match orders are reported after a login on a day already traded:
    // 0 (default) all of them again, including those replayed from the flow
    // file; 1 only those not reported before (replayed ones update the
    // library's tables silently); 2 only those arising after this login.
    virtual void SubscribePrivateTopic(int nResumeType) = 0;

    // The same for the public notices (instrument status, bank transfer
    // results, trading notices), where the gateway numbers its notices:
    // 0 (default) all; 1 only those received from the gateway, none replayed;
    // 2 only those arising after this login.  Otherwise all are reported.
    virtual void SubscribePublicTopic(int nResumeType) = 0;

    // Not supported: returns -1.
    virtual int ReqReserved10(void* pReserved, int nRequestID) = 0;

    // ---- Session -----------------------------------------------------------

    // Logs in (gateway function 6011); only after OnFrontConnected and not
    // when already logged in, else -1 and nothing is sent.  The library loads
    // exchanges, instruments, trading codes and bank accounts and replays the
    // day's flow before OnRspUserLogin reports success.
    virtual int ReqUserLogin(CQarelFtdcReqUserLoginField* pReqUserLogin, int nRequestID) = 0;

    // Logs out (gateway function 6061).  Answer: OnRspUserLogout.
    virtual int ReqUserLogout(CQarelFtdcUserLogoutField* pUserLogout, int nRequestID) = 0;

    // Changes the login password (gateway function 6023).  Answer:
    // OnRspUserPasswordUpdate; on success later requests use the new one.
    virtual int ReqUserPasswordUpdate(CQarelFtdcUserPasswordUpdateField* pUserPasswordUpdate, int nRequestID) = 0;

    // Changes the fund account's password (gateway function 6023).
    // Answer: OnRspTradingAccountPasswordUpdate.
    virtual int ReqTradingAccountPasswordUpdate(
        CQarelFtdcTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate, int nRequestID) = 0;

    // ---- Orders ------------------------------------------------------------

    // Places an order (gateway function 6021; 6101 for a combination
    // instrument, one whose InstrumentID holds '&').  OrderRef must exceed
    // every reference used in this session, else error 15 comes to
    // OnRspOrderInsert.  Success is a push: OnRtnOrder, no OnRspOrderInsert.
    virtual int ReqOrderInsert(CQarelFtdcInputOrderField* pInputOrder, int nRequestID) = 0;

    // Not supported: returns -1.
    virtual int ReqReserved16(void* pReserved, int nRequestID) = 0;

    // Not supported: returns -1.
    virtual int ReqReserved17(void* pReserved, int nRequestID) = 0;

    // Cancels an order named by ExchangeID and ExchangeOrderID, or by
    // FrontID, SessionID and OrderRef (gateway function 6022).  Failure:
    // OnRspOrderAction.  Success is a push: OnRtnOrder.
    virtual int ReqOrderAction(CQarelFtdcInputOrderActionField* pInputOrderAction, int nRequestID) = 0;

    // Query: how many lots may be ordered (gateway function 6044 to open,
    // 6068 to close, 6108 for a combination instrument).
    // Answer: OnRspQueryMaxOrderVolume.
    virtual int ReqQueryMaxOrderVolume(CQarelFtdcQueryMaxOrderVolumeField* pQueryMaxOrderVolume, int nRequestID) = 0;

    // Confirms the settlement statement (gateway function 6071).
    // Answer: OnRspSettlementInfoConfirm.
    virtual int ReqSettlementInfoConfirm(CQarelFtdcSettlementInfoConfirmField* pSettlementInfoConfirm,
                                         int nRequestID) = 0;

    // Not supported: returns -1.
    virtual int ReqReserved21(void* pReserved, int nRequestID) = 0;

    // Not supported: returns -1.
    virtual int ReqReserved22(void* pReserved, int nRequestID) = 0;

    // ---- Exercise and quotes -----------------------------------------------

    // Exercises an option, ActionType '1' or '2' (gateway function 6251);
    // with any other ActionType no callback follows.  Failure:
    // OnRspExecOrderInsert.  Success is a push: OnRtnExecOrder.
    virtual int ReqExecOrderInsert(CQarelFtdcInputExecOrderField* pInputExecOrder, int nRequestID) = 0;

    // Cancels an exercise (gateway function 6252).  Failure:
    // OnRspExecOrderAction.  Success is a push: OnRtnExecOrder.
    virtual int ReqExecOrderAction(CQarelFtdcInputExecOrderActionField* pInputExecOrderAction, int nRequestID) = 0;

    // Asks for a quote (gateway function 6254); ForQuoteRef must exceed every
    // reference used in this session.  Answer, success or not:
    // OnRspForQuoteInsert.
    virtual int ReqForQuoteInsert(CQarelFtdcInputForQuoteField* pInputForQuote, int nRequestID) = 0;

    // Places a two-sided quote (gateway function 6164); the largest of its
    // three references must exceed every one used in this session.  Failure:
    // OnRspQuoteInsert.  Success: no answer; OnRtnQuote when pushed.
    virtual int ReqQuoteInsert(CQarelFtdcInputQuoteField* pInputQuote, int nRequestID) = 0;

    // Cancels a quote by ExchangeQuoteID (gateway function 6165).  Failure:
    // OnRspQuoteAction.  Success: no answer; OnRtnQuote when pushed.
    virtual int ReqQuoteAction(CQarelFtdcInputQuoteActionField* pInputQuoteAction, int nRequestID) = 0;

    // ---- Queries -----------------------------------------------------------

    // Orders (gateway function 6145).  Answer: OnRspQryOrder.
    virtual int ReqQryOrder(CQarelFtdcQryOrderField* pQryOrder, int nRequestID) = 0;

    // Trades (gateway function 6013).  Answer: OnRspQryTrade.
    virtual int ReqQryTrade(CQarelFtdcQryTradeField* pQryTrade, int nRequestID) = 0;

    // Positions (gateway function 6014).  Answer: OnRspQryInvestorPosition.
    virtual int ReqQryInvestorPosition(CQarelFtdcQryInvestorPositionField* pQryInvestorPosition, int nRequestID) = 0;

    // Fund account in one currency (gateway function 6114).
    // Answer: OnRspQryTradingAccount.
    virtual int ReqQryTradingAccount(CQarelFtdcQryTradingAccountField* pQryTradingAccount, int nRequestID) = 0;

    // The investor (gateway function 6045).  Answer: OnRspQryInvestor.
    virtual int ReqQryInvestor(CQarelFtdcQryInvestorField* pQryInvestor, int nRequestID) = 0;

    // Trading codes at the exchanges (gateway function 6040).
    // Answer: OnRspQryTradingCode.
    virtual int ReqQryTradingCode(CQarelFtdcQryTradingCodeField* pQryTradingCode, int nRequestID) = 0;

    // Margin rates of an instrument (gateway function 6130); only once logged
    // in, else it returns -7 and OnRspQryInstrumentMarginRate gets error 7.
    virtual int ReqQryInstrumentMarginRate(CQarelFtdcQryInstrumentMarginRateField* pQryInstrumentMarginRate,
                                           int nRequestID) = 0;

    // Commission rates of an instrument (gateway function 6129).
    // Answer: OnRspQryInstrumentCommissionRate.
    virtual int ReqQryInstrumentCommissionRate(CQarelFtdcQryInstrumentCommissionRateField* pQryInstrumentCommissionRate,
                                               int nRequestID) = 0;

    // Exchanges (gateway function 6038).  Answer: OnRspQryExchange.
    virtual int ReqQryExchange(CQarelFtdcQryExchangeField* pQryExchange, int nRequestID) = 0;

    // Products (gateway function 6168).  Answer: OnRspQryProduct.
    virtual int ReqQryProduct(CQarelFtdcQryProductField* pQryProduct, int nRequestID) = 0;

    // Instruments, answered by the library from those loaded at login
    // (function 6018, nothing sent).  Answer: OnRspQryInstrument.
    virtual int ReqQryInstrument(CQarelFtdcQryInstrumentField* pQryInstrument, int nRequestID) = 0;

    // Market data of one instrument (gateway function 6017), or of all when
    // InstrumentID is empty (6150).  Answer: OnRspQryDepthMarketData.
    virtual int ReqQryDepthMarketData(CQarelFtdcQryDepthMarketDataField* pQryDepthMarketData, int nRequestID) = 0;

    // Settlement statement of TradingDay (gateway function 6072), in text
    // pieces.  Answer: OnRspQrySettlementInfo, one call per piece.
    virtual int ReqQrySettlementInfo(CQarelFtdcQrySettlementInfoField* pQrySettlementInfo, int nRequestID) = 0;

    // Not supported: returns -1.
    virtual int ReqQryTransferBank(CQarelFtdcQryTransferBankField* pQryTransferBank, int nRequestID) = 0;

    // Position details (gateway function 6151).
    // Answer: OnRspQryInvestorPositionDetail.
    virtual int ReqQryInvestorPositionDetail(CQarelFtdcQryInvestorPositionDetailField* pQryInvestorPositionDetail,
                                             int nRequestID) = 0;

    // Broker notices (gateway function 6091).  Answer: OnRspQryNotice.
    virtual int ReqQryNotice(CQarelFtdcQryNoticeField* pQryNotice, int nRequestID) = 0;

    // Settlement confirmation, answered by the library itself (function
    // 1002, nothing sent).  Answer: OnRspQrySettlementInfoConfirm.
    virtual int ReqQrySettlementInfoConfirm(CQarelFtdcQrySettlementInfoConfirmField* pQrySettlementInfoConfirm,
                                            int nRequestID) = 0;

    // Combination position details (gateway function 6152).
    // Answer: OnRspQryInvestorPositionCombineDetail.
    virtual int ReqQryInvestorPositionCombineDetail(
        CQarelFtdcQryInvestorPositionCombineDetailField* pQryInvestorPositionCombineDetail, int nRequestID) = 0;

    // Monitoring-centre account key (gateway function 6056).
    // Answer: OnRspQryCFMMCTradingAccountKey.
    virtual int ReqQryCFMMCTradingAccountKey(CQarelFtdcQryCFMMCTradingAccountKeyField* pQryCFMMCTradingAccountKey,
                                             int nRequestID) = 0;

    // Warehouse-receipt offsets (gateway function 6097).
    // Answer: OnRspQryEWarrantOffset.
    virtual int ReqQryEWarrantOffset(CQarelFtdcQryEWarrantOffsetField* pQryEWarrantOffset, int nRequestID) = 0;

    // Not supported: returns -1.
    virtual int ReqQryInvestorProductGroupMargin(
        CQarelFtdcQryInvestorProductGroupMarginField* pQryInvestorProductGroupMargin, int nRequestID) = 0;

    // Exchange margin rates of an instrument (gateway function 6128).
    // Answer: OnRspQryExchangeMarginRate, one call per hedge flag asked for.
    virtual int ReqQryExchangeMarginRate(CQarelFtdcQryExchangeMarginRateField* pQryExchangeMarginRate,
                                         int nRequestID) = 0;

    // Not supported: returns -1.
    virtual int ReqQryExchangeMarginRateAdjust(CQarelFtdcQryExchangeMarginRateAdjustField* pQryExchangeMarginRateAdjust,
                                               int nRequestID) = 0;

    // Not supported: returns -1.
    virtual int ReqQryOptionInstrTradeCost(CQarelFtdcQryOptionInstrTradeCostField* pQryOptionInstrTradeCost,
                                           int nRequestID) = 0;

    // Not supported: returns -1.
    virtual int ReqQryExchangeRate(CQarelFtdcQryExchangeRateField* pQryExchangeRate, int nRequestID) = 0;

    // Not supported: returns -1.
    virtual int ReqReserved53(void* pReserved, int nRequestID) = 0;

    // Option commission rates (gateway function 6129).
    // Answer: OnRspQryOptionInstrCommRate.
    virtual int ReqQryOptionInstrCommRate(CQarelFtdcQryOptionInstrCommRateField* pQryOptionInstrCommRate,
                                          int nRequestID) = 0;

    // Exercises (gateway function 6257).  Answer: OnRspQryExecOrder.
    virtual int ReqQryExecOrder(CQarelFtdcQryExecOrderField* pQryExecOrder, int nRequestID) = 0;

    // Not supported: returns -1.
    virtual int ReqQryForQuote(CQarelFtdcQryForQuoteField* pQryForQuote, int nRequestID) = 0;

    // Quotes (gateway function 6166).  Answer: OnRspQryQuote.
    virtual int ReqQryQuote(CQarelFtdcQryQuoteField* pQryQuote, int nRequestID) = 0;

    // ---- Queries: bank accounts --------------------------------------------

    // Bank transfer journal (gateway function 6043).
    // Answer: OnRspQryTransferSerial.
    virtual int ReqQryTransferSerial(CQarelFtdcQryTransferSerialField* pQryTransferSerial, int nRequestID) = 0;

    // Registered bank accounts (gateway function 6042).
    // Answer: OnRspQryAccountregister.
    virtual int ReqQryAccountregister(CQarelFtdcQryAccountregisterField* pQryAccountregister, int nRequestID) = 0;

    // Contract banks (gateway function 6042).  Answer: OnRspQryContractBank.
    virtual int ReqQryContractBank(CQarelFtdcQryContractBankField* pQryContractBank, int nRequestID) = 0;

    // Not supported: returns -1.
    virtual int ReqReserved61(void* pReserved, int nRequestID) = 0;

    // Not supported: returns -1.
    virtual int ReqReserved62(void* pReserved, int nRequestID) = 0;

    // ---- Queries: notices and broker settings ------------------------------

    // Trading notices of the current trading day (gateway function 6090).
    // Answer: OnRspQryTradingNotice.
    virtual int ReqQryTradingNotice(CQarelFtdcQryTradingNoticeField* pQryTradingNotice, int nRequestID) = 0;

    // Broker trading parameters (gateway function 6026).
    // Answer: OnRspQryBrokerTradingParams.
    virtual int ReqQryBrokerTradingParams(CQarelFtdcQryBrokerTradingParamsField* pQryBrokerTradingParams,
                                          int nRequestID) = 0;

    // Broker algorithms of an exchange, answered by the library itself
    // (function 1001, nothing sent).  Answer: OnRspQryBrokerTradingAlgos.
    virtual int ReqQryBrokerTradingAlgos(CQarelFtdcQryBrokerTradingAlgosField* pQryBrokerTradingAlgos,
                                         int nRequestID) = 0;

    // Not supported: returns -1.
    virtual int ReqReserved66(void* pReserved, int nRequestID) = 0;

    // ---- Bank transfers ----------------------------------------------------

    // Moves money from the bank to the futures account (gateway function
    // 6041).  Answer, success or not: OnRspFromBankToFutureByFuture; the
    // bank's result may follow as OnRtnFromBankToFutureByFuture.
    virtual int ReqFromBankToFutureByFuture(CQarelFtdcReqTransferField* pReqTransfer, int nRequestID) = 0;

    // Moves money from the futures account to the bank (gateway function
    // 6041).  Answer, success or not: OnRspFromFutureToBankByFuture; the
    // bank's result may follow as OnRtnFromFutureToBankByFuture.
    virtual int ReqFromFutureToBankByFuture(CQarelFtdcReqTransferField* pReqTransfer, int nRequestID) = 0;

    // Query: the bank account's balance (gateway function 6041).  Answer:
    // OnRspQueryBankAccountMoneyByFuture; the bank's figures may follow as
    // OnRtnQueryBankAccountMoneyByFuture.
    virtual int ReqQueryBankAccountMoneyByFuture(CQarelFtdcReqQueryAccountField* pReqQueryAccount, int nRequestID) = 0;

    // ---- Extensions --------------------------------------------------------

    // Gives an extension interface and registers pSpi as its callback object:
    //   nKind 0: pSpi a COVCndSpi*,    result a COVCndApi*    (conditional orders)
    //   nKind 1: pSpi a COVOptionSpi*, result a COVOptionApi* (options)
    //   nKind 2: pSpi a COVXtrSpi*,    result a COVXtrApi*    (Xtr)
    // Convert pSpi to the callback class itself before it becomes void*, and
    // the result with static_cast.  Every call of a kind returns the same
    // object and replaces its callback; NULL pSpi or another nKind gives NULL.
    virtual void* LoadExtApi(void* pSpi, int nKind) = 0;

protected:
    ~CQarelFtdcTraderApi();
};

/*
 * Conditional orders, held and triggered by the gateway.  Obtained from
 * LoadExtApi with nKind 0; answers go to the COVCndSpi given there, at the
 * callback of the same slot, except that the answers of ReqCnd6080 and
 * ReqCnd6081 are crossed (OnRspCnd6080 is callback slot 4, OnRspCnd6081
 * slot 3).  The gateway gives the records' neutral fields their meaning.
 */
class OVTRADEAPI_CLASS COVCndApi {
public:
    COVCndApi();
    COVCndApi(const COVCndApi&);
    COVCndApi& operator=(const COVCndApi&);

    // Places a conditional order (gateway function 6077); PriceMode must be
    // '0' or '1', else the gateway refuses it.  Answer: OnRspCnd6077.
    virtual int ReqCnd6077(COVCndInputOrderField* pCndInputOrder, int nRequestID) = 0;

    // Query: conditional orders (gateway function 6078).
    // Answer: OnRspCnd6078.
    virtual int ReqCnd6078(COVCndKeyField* pCndKey, int nRequestID) = 0;

    // Changes conditional order CndOrderNo (gateway function 6079).
    // Answer: OnRspCnd6079.
    virtual int ReqCnd6079(COVCndInputOrderField* pCndInputOrder, int nRequestID) = 0;

    // Gateway function 6080 on conditional order CndOrderNo; answered with
    // its key.  Answer: OnRspCnd6080, which is callback slot 4.
    virtual int ReqCnd6080(COVCndKeyField* pCndKey, int nRequestID) = 0;

    // Gateway function 6081 on conditional order CndOrderNo with Flag;
    // answered with the order.  Answer: OnRspCnd6081, callback slot 3.
    virtual int ReqCnd6081(COVCndKeyFlagField* pCndKeyFlag, int nRequestID) = 0;

    // Gateway function 6083 on conditional order CndOrderNo with Flag;
    // answered with its key.  Answer: OnRspCnd6083.
    virtual int ReqCnd6083(COVCndKeyFlagField* pCndKeyFlag, int nRequestID) = 0;

    // Places a conditional order of the second kind (gateway function
    // 6073).  Answer: OnRspCnd6073.
    virtual int ReqCnd6073(COVReqCnd6073Field* pReqCnd6073, int nRequestID) = 0;

    // Changes such an order, named by CndOrderNo (gateway function 6075).
    // Answer: OnRspCnd6075.
    virtual int ReqCnd6075(COVReqCnd6075Field* pReqCnd6075, int nRequestID) = 0;

    // Gateway function 6076 on such an order, named by CndOrderNo; answered
    // with its key.  Answer: OnRspCnd6076.
    virtual int ReqCnd6076(COVReqCnd6074Field* pReqCnd6074, int nRequestID) = 0;

    // Query: orders of the second kind (gateway function 6074).
    // Answer: OnRspCnd6074.
    virtual int ReqCnd6074(COVReqCnd6074Field* pReqCnd6074, int nRequestID) = 0;

protected:
    ~COVCndApi();
};

/*
 * Option exercises and option reference data.  Obtained from LoadExtApi with
 * nKind 1; each request is answered at the COVOptionSpi callback of the same
 * slot.  All but ReqOVExecOrderInsert and ReqOption6268 are queries.
 */
class OVTRADEAPI_CLASS COVOptionApi {
public:
    COVOptionApi();
    COVOptionApi(const COVOptionApi&);
    COVOptionApi& operator=(const COVOptionApi&);

    // Exercises of the option extension (gateway function 6257).
    // Answer: OnRspQryOVExecOrder.
    virtual int ReqQryOVExecOrder(COVQryOVExecOrderField* pQryOVExecOrder, int nRequestID) = 0;

    // Exercise order whose kind CloseFlag '1' to '4' selects (gateway
    // function 6251); one with another CloseFlag is answered as kind '3'.  Failure:
    // OnRspOVExecOrderInsert.  Success is a push: OnRtnExecOrder.
    virtual int ReqOVExecOrderInsert(CQarelFtdcInputExecOrderField* pInputExecOrder, int nRequestID) = 0;

    // Exercisable volume (gateway function 6253; 6265 for an underlying
    // instrument).  Answer: OnRspQryExecOrderVolume.
    virtual int ReqQryExecOrderVolume(COVQryExecOrderVolumeField* pQryExecOrderVolume, int nRequestID) = 0;

    // Option query by exchange and instrument (gateway function 6256).
    // Answer: OnRspOption6256.
    virtual int ReqOption6256(COVReqOption6256Field* pReqOption6256, int nRequestID) = 0;

    // Option query for one instrument (gateway function 6259), or for all
    // when InstrumentID is empty (6258).  Answer: OnRspOption6258.
    virtual int ReqOption6258(COVReqOption6258Field* pReqOption6258, int nRequestID) = 0;

    // Option query of the trading day for an instrument (gateway function
    // 6260).  Answer: OnRspOption6260.
    virtual int ReqOption6260(COVReqOption6260Field* pReqOption6260, int nRequestID) = 0;

    // Option query for an instrument (gateway function 6261).
    // Answer: OnRspOption6261.
    virtual int ReqOption6261(COVReqOption6261Field* pReqOption6261, int nRequestID) = 0;

    // Option query for an instrument and direction (gateway function 6262).
    // Answer: OnRspOption6262.
    virtual int ReqOption6262(COVReqOption6262Field* pReqOption6262, int nRequestID) = 0;

    // Option query by exchange and instrument (gateway function 6162).
    // Answer: OnRspOption6162.
    virtual int ReqOption6162(COVReqOption6162Field* pReqOption6162, int nRequestID) = 0;

    // Option query by exchange (gateway function 6161).
    // Answer: OnRspOption6161.
    virtual int ReqOption6161(COVReqOption6161Field* pReqOption6161, int nRequestID) = 0;

    // Option query by exchange, instrument and codes (gateway function
    // 6163).  Answer: OnRspOption6163.
    virtual int ReqOption6163(COVReqOption6163Field* pReqOption6163, int nRequestID) = 0;

    // Option query answered with order-like rows (gateway function 6263).
    // Answer: OnRspOption6263.
    virtual int ReqOption6263(COVReqOption6263Field* pReqOption6263, int nRequestID) = 0;

    // Option query answered with order-like rows (gateway function 6264).
    // Answer: OnRspOption6264.
    virtual int ReqOption6264(COVReqOption6264Field* pReqOption6264, int nRequestID) = 0;

    // Option query by exchange and instrument (gateway function 6266).
    // Answer: OnRspOption6266.
    virtual int ReqOption6266(COVReqOption6266Field* pReqOption6266, int nRequestID) = 0;

    // Option query by exchange and instrument (gateway function 6267).
    // Answer: OnRspOption6267.
    virtual int ReqOption6267(COVReqOption6267Field* pReqOption6267, int nRequestID) = 0;

    // Gateway function 6268 on the order numbered CndOrderNo; answered with
    // its key.  Answer: OnRspOption6268.
    virtual int ReqOption6268(COVCndKeyField* pCndKey, int nRequestID) = 0;

protected:
    ~COVOptionApi();
};

/*
 * Open positions, bulk cancel, strategies, notices and combination match
 * orders.  Obtained from LoadExtApi with nKind 2; each request is answered
 * at the COVXtrSpi callback of the same slot.  All but ReqBulkCancelOrder and
 * ReqXtr6330 are queries.
 */
class OVTRADEAPI_CLASS COVXtrApi {
public:
    COVXtrApi();
    COVXtrApi(const COVXtrApi&);
    COVXtrApi& operator=(const COVXtrApi&);

    // Open positions (gateway function 6035).
    // Answer: OnRspQryInvestorOpenPosition.
    virtual int ReqQueryInvestorOpenPosition(COVQryInvestorOpenPositionField* pQryInvestorOpenPosition,
                                             int nRequestID) = 0;

    // Open combination positions, answered by the library from those loaded
    // at login (function 6036, nothing sent).
    // Answer: OnRspQryInvestorOpenCombinePosition.
    virtual int ReqQueryInvestorOpenCombinePosition(
        COVQryInvestorOpenCombinePositionField* pQryInvestorOpenCombinePosition, int nRequestID) = 0;

    // Cancels up to 20 orders at once (gateway function 6131, or 6132 unless
    // ActionFlag is '0'); with more than 20 none is named.  Failure:
    // OnRspBulkCancelOrder.  Success is a push: OnRtnOrder per order.
    virtual int ReqBulkCancelOrder(COVBulkCancelOrderField* pBulkCancelOrder, int nRequestID) = 0;

    // Close strategies (gateway function 6034).
    // Answer: OnRspQryCloseStrategy.
    virtual int ReqQryCloseStrategy(COVQryCloseStrategyField* pQryCloseStrategy, int nRequestID) = 0;

    // Combination strategies (gateway function 6104).
    // Answer: OnRspQryCombStrategy.
    virtual int ReqQryCombStrategy(COVQryCombStrategyField* pQryCombStrategy, int nRequestID) = 0;

    // Option combination strategies (gateway function 6167).
    // Answer: OnRspQryOptionCombStrategy.
    virtual int ReqQryOptionCombStrategy(COVQryOptionCombStrategyField* pQryOptionCombStrategy, int nRequestID) = 0;

    // Query of gateway function 6093 for one currency.
    // Answer: OnRspXtr6093.
    virtual int ReqXtr6093(COVReqXtr6093Field* pReqXtr6093, int nRequestID) = 0;

    // Trading notices (gateway function 6090).  Answer: OnRspXtr6090.
    virtual int ReqXtr6090(COVReqXtr6090Field* pReqXtr6090, int nRequestID) = 0;

    // The user's product URLs (gateway function 3001).
    // Answer: OnRspQryUserProductUrl.
    virtual int ReqQryUserProductUrl(COVQryUserProductUrlField* pQryUserProductUrl, int nRequestID) = 0;

    // Cross exchange rates (gateway function 6169).
    // Answer: OnRspQryCrossRate.
    virtual int ReqQryCrossRate(COVQryCrossRateField* pQryCrossRate, int nRequestID) = 0;

    // Order request on a combination instrument (gateway function 6330).
    // Failure: OnRspXtr6330.  Success is a push: OnRtnMatchOrder.
    virtual int ReqXtr6330(COVReqXtr6330Field* pReqXtr6330, int nRequestID) = 0;

    // Match orders of an exchange (gateway function 6329).
    // Answer: OnRspXtr6329.
    virtual int ReqXtr6329(COVReqXtr6329Field* pReqXtr6329, int nRequestID) = 0;

    // Query of gateway function 6331 for a combination instrument.
    // Answer: OnRspXtr6331.
    virtual int ReqXtr6331(COVReqXtr6331Field* pReqXtr6331, int nRequestID) = 0;

protected:
    ~COVXtrApi();
};

}  // namespace OrvantisAPI

#endif /* OVTRADEAPI_OV_TRADER_API_H */
