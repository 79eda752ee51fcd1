/*
 * OVTradeAPI public headers: the callback interfaces that an application
 * implements.
 *
 * CQarelFtdcTraderSpi receives everything that happens to one trader
 * instance (register it with RegisterSpi); COVCndSpi, COVOptionSpi and
 * COVXtrSpi receive the answers and notices of the three extensions
 * (register them with LoadExtApi).  Derive from the class and override what
 * you need: every operation has an empty default body.
 *
 * Binary layout.  The library calls these operations by their position in
 * the virtual table, so the order of the declarations below is part of the
 * library's binary interface.  For the same reason there is no virtual
 * destructor here (it would take the first slot).  The destructors are
 * protected: the library never deletes a callback object, and nobody should
 * delete one through these classes.  An application class may add its own
 * virtual destructor; it comes after the slots below.
 *
 * Threads.  Callbacks run only on the library's worker threads, never inside
 * a call of the application:
 *   connect thread       OnFrontConnected;
 *   trade-answer thread  answers to trade requests (login, orders, cancels,
 *                        exercises, quotes, transfers, and so on);
 *   query-answer thread  answers to queries, also those that the library
 *                        answers itself;
 *   return thread        pushes (OnRtn...) and OnFrontDisconnected.
 * These threads serve every trader instance of the process, so one callback
 * object may be called from several threads, and callbacks of different
 * instances may overlap.  Each thread calls in order, one call at a time:
 * the rows of a query arrive in row order.  A slow callback holds up every
 * instance's traffic of its kind.  Requests may be made from inside a
 * callback.
 *
 * Arguments of an answer (OnRsp...):
 *   p           the answer's record; NULL when a query found nothing or the
 *               request failed, except where a comment below says that a
 *               failure brings a copy of the record that was sent.
 *   pRspInfo    never NULL: ErrorID 0 on success, else the gateway's or the
 *               library's error code and its text.
 *   nRequestID  the number that the application gave the request.
 *   bIsLast     true on the last (or only) call of a request: a query calls
 *               once per row, and once with p NULL when there is no row.
 * A push (OnRtn...) carries one record.  Records passed to callbacks live
 * only during the call: copy what you keep.  Texts are GBK.
 *
 * Callbacks are made only while their interface is registered, and none
 * after Release.  Operations named OnReserved<N> are never called.
 */
#ifndef OVTRADEAPI_OV_TRADER_SPI_H
#define OVTRADEAPI_OV_TRADER_SPI_H

namespace OrvantisAPI {

struct CQarelFtdcRspInfoField;
struct CQarelFtdcRspUserLoginField;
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
struct CQarelFtdcOrderField;
struct CQarelFtdcTradeField;
struct CQarelFtdcInvestorPositionField;
struct CQarelFtdcTradingAccountField;
struct CQarelFtdcInvestorField;
struct CQarelFtdcTradingCodeField;
struct CQarelFtdcInstrumentMarginRateField;
struct CQarelFtdcInstrumentCommissionRateField;
struct CQarelFtdcExchangeField;
struct CQarelFtdcProductField;
struct CQarelFtdcInstrumentField;
struct CQarelFtdcDepthMarketDataField;
struct CQarelFtdcSettlementInfoField;
struct CQarelFtdcTransferBankField;
struct CQarelFtdcInvestorPositionDetailField;
struct CQarelFtdcNoticeField;
struct CQarelFtdcInvestorPositionCombineDetailField;
struct CQarelFtdcCFMMCTradingAccountKeyField;
struct CQarelFtdcEWarrantOffsetField;
struct CQarelFtdcExchangeMarginRateField;
struct CQarelFtdcOptionInstrCommRateField;
struct CQarelFtdcExecOrderField;
struct CQarelFtdcForQuoteField;
struct CQarelFtdcQuoteField;
struct CQarelFtdcTransferSerialField;
struct CQarelFtdcAccountregisterField;
struct CQarelFtdcInstrumentStatusField;
struct CQarelFtdcRtnTradingNoticeField;
struct CQarelFtdcContractBankField;
struct CQarelFtdcTradingNoticeField;
struct CQarelFtdcBrokerTradingParamsField;
struct CQarelFtdcBrokerTradingAlgosField;
struct CQarelFtdcRtnTransferField;
struct CQarelFtdcRtnQueryAccountField;
struct CQarelFtdcReqTransferField;
struct CQarelFtdcReqQueryAccountField;

struct COVCnd6077OrderField;
struct COVCnd6073OrderField;
struct COVCndKeyField;
struct COVCndNoticeField;
struct COVCndOrderNoticeField;
struct COVCndZSZYNoticeField;

struct COVExecOrderField;
struct COVExecOrderVolumeField;
struct COVRspOption6256Field;
struct COVRspOption6258Field;
struct COVRspOption6260Field;
struct COVRspOption6261Field;
struct COVRspOption6262Field;
struct COVRspOption6162Field;
struct COVRspOption6161Field;
struct COVRspOption6163Field;
struct COVRspOption6263Field;
struct COVRspOption6264Field;
struct COVRspOption6266Field;
struct COVRspOption6267Field;

struct COVInvestorOpenCombinePositionField;
struct COVBulkCancelOrderField;
struct COVCloseStrategyField;
struct COVCombStrategyField;
struct COVOptionCombStrategyField;
struct COVRspXtr6093Field;
struct COVTradingNoticeField;
struct COVUserProductUrlField;
struct COVCrossRateField;
struct COVReqXtr6330Field;
struct COVMatchOrderField;
struct COVRspXtr6331Field;

/*
 * Callbacks of a trader instance.  The answer to a request of
 * CQarelFtdcTraderApi is named in the request's comment; a successful order,
 * cancel or exercise is told by a push (OnRtnOrder, OnRtnExecOrder), not by
 * its answer.
 */
class CQarelFtdcTraderSpi {
public:
    // ---- Connection --------------------------------------------------------

    // A gateway answered, after Init or after a disconnection: log in now.
    // Connect thread.
    virtual void OnFrontConnected() {}

    // The trade connection was lost or the gateway logged the user out;
    // nReason is always 0x2002.  The library reconnects by itself and calls
    // OnFrontConnected again; log in again then.  Return thread.
    virtual void OnFrontDisconnected(int /*nReason*/) {}

    virtual void OnReserved2() {}
    virtual void OnReserved3() {}

    // ---- Session answers (trade-answer thread) -----------------------------

    // Login result: the trading day, FrontID, SessionID and the exchanges'
    // times of the new session; NULL on failure.
    virtual void OnRspUserLogin(CQarelFtdcRspUserLoginField* /*pRspUserLogin*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Logout result, with a copy of the request.
    virtual void OnRspUserLogout(CQarelFtdcUserLogoutField* /*pUserLogout*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                 int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Login password change result; NULL on failure.
    virtual void OnRspUserPasswordUpdate(CQarelFtdcUserPasswordUpdateField* /*pUserPasswordUpdate*/,
                                         CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Fund account password change result; NULL on failure.
    virtual void OnRspTradingAccountPasswordUpdate(
        CQarelFtdcTradingAccountPasswordUpdateField* /*pTradingAccountPasswordUpdate*/,
        CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // ---- Order answers (trade-answer thread) -------------------------------

    // Only for a rejected order: a copy of the order sent, and the error.
    virtual void OnRspOrderInsert(CQarelFtdcInputOrderField* /*pInputOrder*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                  int /*nRequestID*/, bool /*bIsLast*/)
    {}

    virtual void OnReserved9() {}
    virtual void OnReserved10() {}

    // Only for a failed cancel: a copy of the cancel sent, and the error.
    virtual void OnRspOrderAction(CQarelFtdcInputOrderActionField* /*pInputOrderAction*/,
                                  CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Query answer (query-answer thread): the request with the maximum
    // volume filled in.
    virtual void OnRspQueryMaxOrderVolume(CQarelFtdcQueryMaxOrderVolumeField* /*pQueryMaxOrderVolume*/,
                                          CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Settlement confirmation result, with a copy of the request.
    virtual void OnRspSettlementInfoConfirm(CQarelFtdcSettlementInfoConfirmField* /*pSettlementInfoConfirm*/,
                                            CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    virtual void OnReserved14() {}
    virtual void OnReserved15() {}

    // ---- Exercise and quote answers (trade-answer thread) ------------------

    // Only for a rejected exercise: a copy of the request, and the error.
    virtual void OnRspExecOrderInsert(CQarelFtdcInputExecOrderField* /*pInputExecOrder*/,
                                      CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Only for a failed exercise cancel: a copy of the request, and the error.
    virtual void OnRspExecOrderAction(CQarelFtdcInputExecOrderActionField* /*pInputExecOrderAction*/,
                                      CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Request-for-quote result, success or not, with a copy of the request.
    virtual void OnRspForQuoteInsert(CQarelFtdcInputForQuoteField* /*pInputForQuote*/,
                                     CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Only for a rejected quote: a copy of the quote sent, and the error.
    virtual void OnRspQuoteInsert(CQarelFtdcInputQuoteField* /*pInputQuote*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                  int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Only for a failed quote cancel: a copy of the request, and the error.
    virtual void OnRspQuoteAction(CQarelFtdcInputQuoteActionField* /*pInputQuoteAction*/,
                                  CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // ---- Query answers (query-answer thread; one call per row) -------------

    // One order.
    virtual void OnRspQryOrder(CQarelFtdcOrderField* /*pOrder*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                               int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One trade.
    virtual void OnRspQryTrade(CQarelFtdcTradeField* /*pTrade*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                               int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One position.
    virtual void OnRspQryInvestorPosition(CQarelFtdcInvestorPositionField* /*pInvestorPosition*/,
                                          CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // The fund account.
    virtual void OnRspQryTradingAccount(CQarelFtdcTradingAccountField* /*pTradingAccount*/,
                                        CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // The investor.
    virtual void OnRspQryInvestor(CQarelFtdcInvestorField* /*pInvestor*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                  int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One trading code at one exchange.
    virtual void OnRspQryTradingCode(CQarelFtdcTradingCodeField* /*pTradingCode*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                     int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Margin rates of one instrument; also error 7 when asked before the
    // login had completed.
    virtual void OnRspQryInstrumentMarginRate(CQarelFtdcInstrumentMarginRateField* /*pInstrumentMarginRate*/,
                                              CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                              bool /*bIsLast*/)
    {}

    // Commission rates of one instrument.
    virtual void OnRspQryInstrumentCommissionRate(
        CQarelFtdcInstrumentCommissionRateField* /*pInstrumentCommissionRate*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
        int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One exchange.
    virtual void OnRspQryExchange(CQarelFtdcExchangeField* /*pExchange*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                  int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One product.
    virtual void OnRspQryProduct(CQarelFtdcProductField* /*pProduct*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                 int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One instrument, from those loaded at login.
    virtual void OnRspQryInstrument(CQarelFtdcInstrumentField* /*pInstrument*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                    int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Market data of one instrument.
    virtual void OnRspQryDepthMarketData(CQarelFtdcDepthMarketDataField* /*pDepthMarketData*/,
                                         CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One piece of the settlement statement's text.
    virtual void OnRspQrySettlementInfo(CQarelFtdcSettlementInfoField* /*pSettlementInfo*/,
                                        CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Never called: ReqQryTransferBank is not supported.
    virtual void OnRspQryTransferBank(CQarelFtdcTransferBankField* /*pTransferBank*/,
                                      CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One position detail.
    virtual void OnRspQryInvestorPositionDetail(CQarelFtdcInvestorPositionDetailField* /*pInvestorPositionDetail*/,
                                                CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                                bool /*bIsLast*/)
    {}

    // One broker notice.
    virtual void OnRspQryNotice(CQarelFtdcNoticeField* /*pNotice*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // The settlement confirmation, answered by the library itself.
    virtual void OnRspQrySettlementInfoConfirm(CQarelFtdcSettlementInfoConfirmField* /*pSettlementInfoConfirm*/,
                                               CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                               bool /*bIsLast*/)
    {}

    // One combination position detail.
    virtual void OnRspQryInvestorPositionCombineDetail(
        CQarelFtdcInvestorPositionCombineDetailField* /*pInvestorPositionCombineDetail*/,
        CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // The monitoring-centre account key.
    virtual void OnRspQryCFMMCTradingAccountKey(CQarelFtdcCFMMCTradingAccountKeyField* /*pCFMMCTradingAccountKey*/,
                                                CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                                bool /*bIsLast*/)
    {}

    // One warehouse-receipt offset.
    virtual void OnRspQryEWarrantOffset(CQarelFtdcEWarrantOffsetField* /*pEWarrantOffset*/,
                                        CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    virtual void OnReserved41() {}

    // Exchange margin rates of the instrument for one hedge flag.
    virtual void OnRspQryExchangeMarginRate(CQarelFtdcExchangeMarginRateField* /*pExchangeMarginRate*/,
                                            CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    virtual void OnReserved43() {}
    virtual void OnReserved44() {}
    virtual void OnReserved45() {}
    virtual void OnReserved46() {}

    // Commission rates of one option.
    virtual void OnRspQryOptionInstrCommRate(CQarelFtdcOptionInstrCommRateField* /*pOptionInstrCommRate*/,
                                             CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One exercise.
    virtual void OnRspQryExecOrder(CQarelFtdcExecOrderField* /*pExecOrder*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                   int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Never called: ReqQryForQuote is not supported.
    virtual void OnRspQryForQuote(CQarelFtdcForQuoteField* /*pForQuote*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                  int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One quote.
    virtual void OnRspQryQuote(CQarelFtdcQuoteField* /*pQuote*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                               int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One bank transfer of the journal.
    virtual void OnRspQryTransferSerial(CQarelFtdcTransferSerialField* /*pTransferSerial*/,
                                        CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One registered bank account.
    virtual void OnRspQryAccountregister(CQarelFtdcAccountregisterField* /*pAccountregister*/,
                                         CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Never called: errors come with the answer of their own request.
    virtual void OnRspError(CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}

    // ---- Pushes (return thread) --------------------------------------------

    // An order is new or has changed: accepted, cancelled, filled in part or
    // in full, or rejected by the exchange.
    virtual void OnRtnOrder(CQarelFtdcOrderField* /*pOrder*/) {}

    // A fill.  When it changes its order, the OnRtnOrder of the order comes
    // first.
    virtual void OnRtnTrade(CQarelFtdcTradeField* /*pTrade*/) {}

    virtual void OnReserved56() {}
    virtual void OnReserved57() {}

    // An instrument's trading status changed; one call per instrument.
    virtual void OnRtnInstrumentStatus(CQarelFtdcInstrumentStatusField* /*pInstrumentStatus*/) {}

    // A trading notice for the user, in pieces of up to 500 characters; a
    // last call with empty content ends it.
    virtual void OnRtnTradingNotice(CQarelFtdcRtnTradingNoticeField* /*pRtnTradingNotice*/) {}

    virtual void OnReserved60() {}

    // An exercise is new or has changed.
    virtual void OnRtnExecOrder(CQarelFtdcExecOrderField* /*pExecOrder*/) {}

    virtual void OnReserved62() {}
    virtual void OnReserved63() {}
    virtual void OnReserved64() {}

    // A quote is new or has changed.
    virtual void OnRtnQuote(CQarelFtdcQuoteField* /*pQuote*/) {}

    virtual void OnReserved66() {}
    virtual void OnReserved67() {}
    virtual void OnReserved68() {}
    virtual void OnReserved69() {}

    // ---- Further query answers (query-answer thread; one call per row) -----

    // One contract bank.
    virtual void OnRspQryContractBank(CQarelFtdcContractBankField* /*pContractBank*/,
                                      CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    virtual void OnReserved71() {}
    virtual void OnReserved72() {}

    // One trading notice.
    virtual void OnRspQryTradingNotice(CQarelFtdcTradingNoticeField* /*pTradingNotice*/,
                                       CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One broker trading parameter set.
    virtual void OnRspQryBrokerTradingParams(CQarelFtdcBrokerTradingParamsField* /*pBrokerTradingParams*/,
                                             CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // The broker's algorithms for the exchange asked, answered by the
    // library itself.
    virtual void OnRspQryBrokerTradingAlgos(CQarelFtdcBrokerTradingAlgosField* /*pBrokerTradingAlgos*/,
                                            CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    virtual void OnReserved76() {}
    virtual void OnReserved77() {}
    virtual void OnReserved78() {}
    virtual void OnReserved79() {}
    virtual void OnReserved80() {}

    // ---- Bank transfers ----------------------------------------------------

    // Push (return thread): the bank's result of a transfer to the futures
    // account.
    virtual void OnRtnFromBankToFutureByFuture(CQarelFtdcRtnTransferField* /*pRtnTransfer*/) {}

    // Push (return thread): the bank's result of a transfer to the bank.
    virtual void OnRtnFromFutureToBankByFuture(CQarelFtdcRtnTransferField* /*pRtnTransfer*/) {}

    virtual void OnReserved83() {}
    virtual void OnReserved84() {}

    // Push (return thread): the bank's answer to a balance query.
    virtual void OnRtnQueryBankAccountMoneyByFuture(CQarelFtdcRtnQueryAccountField* /*pRtnQueryAccount*/) {}

    virtual void OnReserved86() {}
    virtual void OnReserved87() {}
    virtual void OnReserved88() {}
    virtual void OnReserved89() {}
    virtual void OnReserved90() {}
    virtual void OnReserved91() {}
    virtual void OnReserved92() {}

    // Transfer to the futures account (trade-answer thread): the transfer as
    // booked; on failure a copy of the request.
    virtual void OnRspFromBankToFutureByFuture(CQarelFtdcReqTransferField* /*pReqTransfer*/,
                                               CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                               bool /*bIsLast*/)
    {}

    // Transfer to the bank (trade-answer thread): the transfer as booked;
    // NULL on failure.
    virtual void OnRspFromFutureToBankByFuture(CQarelFtdcReqTransferField* /*pReqTransfer*/,
                                               CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                               bool /*bIsLast*/)
    {}

    // Bank balance query answer (query-answer thread).
    virtual void OnRspQueryBankAccountMoneyByFuture(CQarelFtdcReqQueryAccountField* /*pReqQueryAccount*/,
                                                    CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                                    bool /*bIsLast*/)
    {}

protected:
    ~CQarelFtdcTraderSpi() {}
};

/*
 * Callbacks of the conditional-order extension (LoadExtApi, nKind 0).  The
 * answer to request slot n of COVCndApi comes to slot n here, except that
 * slots 3 and 4 are crossed.  Answers to the two queries (ReqCnd6078,
 * ReqCnd6074) run on the query-answer thread, the others on the
 * trade-answer thread; on failure the record is NULL.
 */
class COVCndSpi {
public:
    // Answer to ReqCnd6077: the conditional order placed.
    virtual void OnRspCnd6077(COVCnd6077OrderField* /*pCnd6077Order*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                              int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Answer to ReqCnd6078 (query-answer thread): one conditional order per row.
    virtual void OnRspCnd6078(COVCnd6077OrderField* /*pCnd6077Order*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                              int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Answer to ReqCnd6079: the conditional order changed.
    virtual void OnRspCnd6079(COVCnd6077OrderField* /*pCnd6077Order*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                              int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Answer to ReqCnd6081 (request slot 4): the conditional order.
    virtual void OnRspCnd6081(COVCnd6077OrderField* /*pCnd6077Order*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                              int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Answer to ReqCnd6080 (request slot 3): the order's key.
    virtual void OnRspCnd6080(COVCndKeyField* /*pCndKey*/, CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                              bool /*bIsLast*/)
    {}

    // Answer to ReqCnd6083: the order's key.
    virtual void OnRspCnd6083(COVCndKeyField* /*pCndKey*/, CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                              bool /*bIsLast*/)
    {}

    // Answer to ReqCnd6073: the order placed.
    virtual void OnRspCnd6073(COVCnd6073OrderField* /*pCnd6073Order*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                              int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Answer to ReqCnd6075: the order changed.
    virtual void OnRspCnd6075(COVCnd6073OrderField* /*pCnd6073Order*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                              int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Answer to ReqCnd6076: the order's key.
    virtual void OnRspCnd6076(COVCndKeyField* /*pCndKey*/, CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                              bool /*bIsLast*/)
    {}

    // Answer to ReqCnd6074 (query-answer thread): one order per row.
    virtual void OnRspCnd6074(COVCnd6073OrderField* /*pCnd6073Order*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                              int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Pushes (return thread), whatever the resume types: the gateway's
    // conditional-order notices: a text notice, an order notice, and a
    // stop-loss/take-profit (ZSZY) notice.
    virtual void OnRtnCndNotice(COVCndNoticeField* /*pCndNotice*/) {}
    virtual void OnRtnCndOrderNotice(COVCndOrderNoticeField* /*pCndOrderNotice*/) {}
    virtual void OnRtnCndZSZYNotice(COVCndZSZYNoticeField* /*pCndZSZYNotice*/) {}

protected:
    ~COVCndSpi() {}
};

/*
 * Callbacks of the option extension (LoadExtApi, nKind 1).  The answer to
 * request slot n of COVOptionApi comes to slot n here.  Answers to queries
 * run on the query-answer thread, one call per row; OnRspOVExecOrderInsert
 * and OnRspOption6268 on the trade-answer thread.
 */
class COVOptionSpi {
public:
    // One exercise of the option extension.
    virtual void OnRspQryOVExecOrder(COVExecOrderField* /*pExecOrder*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                     int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Only for a rejected exercise (trade-answer thread): a copy of the
    // request, and the error.  Success is told by OnRtnExecOrder.
    virtual void OnRspOVExecOrderInsert(CQarelFtdcInputExecOrderField* /*pInputExecOrder*/,
                                        CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // The exercisable volume.
    virtual void OnRspQryExecOrderVolume(COVExecOrderVolumeField* /*pExecOrderVolume*/,
                                         CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One row of the answer to the ReqOption<N> of the same number.
    virtual void OnRspOption6256(COVRspOption6256Field* /*pRspOption6256*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                 int /*nRequestID*/, bool /*bIsLast*/)
    {}
    virtual void OnRspOption6258(COVRspOption6258Field* /*pRspOption6258*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                 int /*nRequestID*/, bool /*bIsLast*/)
    {}
    virtual void OnRspOption6260(COVRspOption6260Field* /*pRspOption6260*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                 int /*nRequestID*/, bool /*bIsLast*/)
    {}
    virtual void OnRspOption6261(COVRspOption6261Field* /*pRspOption6261*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                 int /*nRequestID*/, bool /*bIsLast*/)
    {}
    virtual void OnRspOption6262(COVRspOption6262Field* /*pRspOption6262*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                 int /*nRequestID*/, bool /*bIsLast*/)
    {}
    virtual void OnRspOption6162(COVRspOption6162Field* /*pRspOption6162*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                 int /*nRequestID*/, bool /*bIsLast*/)
    {}
    virtual void OnRspOption6161(COVRspOption6161Field* /*pRspOption6161*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                 int /*nRequestID*/, bool /*bIsLast*/)
    {}
    virtual void OnRspOption6163(COVRspOption6163Field* /*pRspOption6163*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                 int /*nRequestID*/, bool /*bIsLast*/)
    {}
    virtual void OnRspOption6263(COVRspOption6263Field* /*pRspOption6263*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                 int /*nRequestID*/, bool /*bIsLast*/)
    {}
    virtual void OnRspOption6264(COVRspOption6264Field* /*pRspOption6264*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                 int /*nRequestID*/, bool /*bIsLast*/)
    {}
    virtual void OnRspOption6266(COVRspOption6266Field* /*pRspOption6266*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                 int /*nRequestID*/, bool /*bIsLast*/)
    {}
    virtual void OnRspOption6267(COVRspOption6267Field* /*pRspOption6267*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                 int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Answer to ReqOption6268 (trade-answer thread): the order's key; NULL
    // on failure.
    virtual void OnRspOption6268(COVCndKeyField* /*pCndKey*/, CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                 bool /*bIsLast*/)
    {}

protected:
    ~COVOptionSpi() {}
};

/*
 * Callbacks of the Xtr extension (LoadExtApi, nKind 2).  The answer to
 * request slot n of COVXtrApi comes to slot n here (0 to 12); slots 13 and
 * 14 are pushes.  Answers to queries run on the query-answer thread, one
 * call per row; OnRspBulkCancelOrder and OnRspXtr6330 on the trade-answer
 * thread.
 */
class COVXtrSpi {
public:
    // One open position.
    virtual void OnRspQryInvestorOpenPosition(CQarelFtdcInvestorPositionDetailField* /*pInvestorPositionDetail*/,
                                              CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                              bool /*bIsLast*/)
    {}

    // One open combination position, from those loaded at login.
    virtual void OnRspQryInvestorOpenCombinePosition(
        COVInvestorOpenCombinePositionField* /*pInvestorOpenCombinePosition*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
        int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Only for a failed bulk cancel (trade-answer thread): a copy of the
    // request, and the error.  Each order cancelled is told by OnRtnOrder.
    virtual void OnRspBulkCancelOrder(COVBulkCancelOrderField* /*pBulkCancelOrder*/,
                                      CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One close strategy.
    virtual void OnRspQryCloseStrategy(COVCloseStrategyField* /*pCloseStrategy*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                       int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One combination strategy.
    virtual void OnRspQryCombStrategy(COVCombStrategyField* /*pCombStrategy*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                      int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One option combination strategy.
    virtual void OnRspQryOptionCombStrategy(COVOptionCombStrategyField* /*pOptionCombStrategy*/,
                                            CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Answer to ReqXtr6093.
    virtual void OnRspXtr6093(COVRspXtr6093Field* /*pRspXtr6093*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                              int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One trading notice, answer to ReqXtr6090.
    virtual void OnRspXtr6090(COVTradingNoticeField* /*pTradingNotice*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                              int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // The user's product URLs.
    virtual void OnRspQryUserProductUrl(COVUserProductUrlField* /*pUserProductUrl*/,
                                        CQarelFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One cross rate.
    virtual void OnRspQryCrossRate(COVCrossRateField* /*pCrossRate*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                                   int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Only for a rejected ReqXtr6330 (trade-answer thread): a copy of the
    // request, and the error.  Success is told by OnRtnMatchOrder.
    virtual void OnRspXtr6330(COVReqXtr6330Field* /*pReqXtr6330*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                              int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // One match order, answer to ReqXtr6329.
    virtual void OnRspXtr6329(COVMatchOrderField* /*pMatchOrder*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                              int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Answer to ReqXtr6331.
    virtual void OnRspXtr6331(COVRspXtr6331Field* /*pRspXtr6331*/, CQarelFtdcRspInfoField* /*pRspInfo*/,
                              int /*nRequestID*/, bool /*bIsLast*/)
    {}

    // Push (return thread): the trading notice of OnRtnTradingNotice, in the
    // same pieces, ended by a call with empty content.
    virtual void OnRtnOVTradingNotice(COVTradingNoticeField* /*pTradingNotice*/) {}

    // Push (return thread): a match order is new or has changed.
    virtual void OnRtnMatchOrder(COVMatchOrderField* /*pMatchOrder*/) {}

protected:
    ~COVXtrSpi() {}
};

}  // namespace OrvantisAPI

#endif /* OVTRADEAPI_OV_TRADER_SPI_H */
