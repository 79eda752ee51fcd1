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
