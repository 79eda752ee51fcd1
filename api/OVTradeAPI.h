/*
 * OVTradeAPI: futures and options trading through the broker's gateway.
 *
 * This is the one header an application includes.  It is plain C++98 and
 * includes no system header, so any compiler can read it.
 *
 * Getting started (every name is in namespace OrvantisAPI)
 *   1. CQarelFtdcTraderApi* pApi =
 *          CQarelFtdcTraderApi::CreateFtdcTraderApi("./trade/");
 *      makes a trader instance (NULL on failure); the directory receives the
 *      instance's log files and its OVFlow directory.
 *   2. pApi->RegisterSpi(&mySpi), with mySpi derived from
 *      CQarelFtdcTraderSpi.
 *   3. char szFront[] = "tcp://192.168.0.10:17001";
 *      pApi->RegisterFront(szFront) for each gateway (the argument is a
 *      char*, so pass an array, not a literal), or RegisterNameServer and
 *      RegisterPortalUserInfo when the broker gives name servers.
 *   4. pApi->SubscribePrivateTopic(n) and SubscribePublicTopic(n): which of
 *      the day's returns and notices are reported again after a login
 *      (0 all, 1 only those not reported yet, 2 only new ones).
 *   5. pApi->Init(), then wait for mySpi.OnFrontConnected.
 *   6. pApi->ReqUserLogin(...), then wait for OnRspUserLogin with ErrorID 0.
 *   7. Send requests; answers and pushes arrive on mySpi.
 *   8. pApi->Release() at the end.
 * The extensions (conditional orders, options, Xtr) come from
 * pApi->LoadExtApi(pExtSpi, nKind) at any time after step 1.
 *
 * Results of a request (ReqXxx)
 *     0   queued: the answer follows through a callback.
 *     1   the library's queue stayed full for 3 seconds; nothing was queued.
 *    -1   not supported, NULL record, or a login that the connection state
 *         does not allow now; nothing happens.
 *    < -1 refused by the library: an error answer with this code (negated)
 *         has been queued for the request's callback.
 *   A request never waits for the gateway; errors found later, by the
 *   library or by the gateway, come through the callbacks in pRspInfo.
 *
 * Threads
 *   Requests may be made from any thread, also from several at once and
 *   from inside a callback.  Callbacks run only on the library's own worker
 *   threads: OnFrontConnected on the connect thread, answers to trade
 *   requests on the trade-answer thread, answers to queries on the
 *   query-answer thread, pushes (OnRtn...) and OnFrontDisconnected on the
 *   return thread.  These threads serve all instances of the process, so
 *   keep callbacks short and guard state that several of them touch.
 *
 * Ownership
 *   Never delete an interface object: a trader instance ends with Release,
 *   its extension objects end with it.  Callback objects stay the
 *   application's and must outlive the instance.  Records that you pass are
 *   copied before the request returns; records passed to a callback live
 *   only during the call.
 *
 * Texts in all records are GBK strings; a char[n] field holds at most n - 1
 * characters and a terminating NUL.
 *
 * One-character codes
 *   A single char field holds a code.  The library translates the codes
 *   below to the gateway's own as it sends a request and back as it reads
 *   an answer; a code that it cannot translate reads as the byte 0xA3.
 *   buy/sell           '0' buy, '1' sell.
 *   open/close         '0' open, '1' close, '3' close today's position.
 *                      '2', '4', '5' and '6' (other kinds of close) are
 *                      sent as '1'.  Orders and trades report '0', '1' or
 *                      '3'.
 *   speculation/hedge  '1' speculation, '2' arbitrage, '3' hedge.  It also
 *                      picks the trading code that goes with an order.
 *   price type         '1' any price, '2' limit price, '3' best price.
 *                      '1' is sent as a market order only together with
 *                      time condition '1' and a limit price of 0; otherwise
 *                      it goes as a limit order at LimitPrice.
 *   time condition     '1' immediate: what does not trade at once is
 *   (ValidityType)     cancelled; '3' good for the day.  '2', '4', '5' and
 *                      '6' are sent as '3'.  Orders report '1' or '3'.
 *   volume condition   '1' any volume; '2' at least MinimumVolume; '3' the
 *   (VolumeRule)       whole volume or nothing (sent as such only with
 *                      price type '2').  Orders report '1' or '3'.
 *   order status       '0' all traded; '1' partly traded, the rest working;
 *                      '3' not traded and working (also while it is being
 *                      sent or its cancel is on its way); '5' cancelled,
 *                      which also covers partly traded and then cancelled,
 *                      refused by the exchange, and in error; 'a' unknown.
 *                      StatusText holds the gateway's own word for the
 *                      state; a cancel by the trading system has no code
 *                      and reads 0xA3.
 *   submit status      '0' being sent, '1' cancel being sent, '3' accepted,
 *                      '4' rejected.
 *   long/short         '2' long, '3' short (positions, exercises).
 *   (PositionDirection)
 *   option type        '1' call, '2' put.
 *   Codes that a field comment calls "passed through as is" go to and come
 *   from the gateway unchanged; their values are the gateway's.
 */
#ifndef OVTRADEAPI_OVTRADEAPI_H
#define OVTRADEAPI_OVTRADEAPI_H

#include "ov_export.h"
#include "ov_fields_bank.h"
#include "ov_fields_cnd.h"
#include "ov_fields_option.h"
#include "ov_fields_order.h"
#include "ov_fields_position.h"
#include "ov_fields_query.h"
#include "ov_fields_session.h"
#include "ov_fields_xtr.h"
#include "ov_trader_api.h"
#include "ov_trader_spi.h"

#endif /* OVTRADEAPI_OVTRADEAPI_H */
