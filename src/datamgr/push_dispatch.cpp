// The push dispatch of the data manager: the hold-back before a login's
// rebuild, the decoders, and the keeping of a record for the flow.
#include <atomic>

#include "datamgr/data_mgr.h"

namespace ov {

void CTraderDataMgr::DispatchRtn(SOVFMsgField& msg)
{
    CSectionLockGuard guard(&m_csPush);
    if (Released()) {
        return;  // never delivered, so not in the flow file either: a resume asks for it again
    }
    const bool numbered = std::atomic_ref<int32_t>(m_pInstanceInfo->Pa5457).load() == 1;
    const bool received = msg.RequestID == Source::Gateway;
    const bool beforeRebuild = received && !m_Flow.LiveAccepted();
    if (CFlowKeeper::IsPrivateReturn(msg.FuncNo) && (msg.RequestID == Source::Replay || beforeRebuild)) {
        // Of an order placed before this login, whatever its session number.
        NoteEarlierReturn(msg);
    }
    // Before the login's rebuild, which brings it again. The quick resume
    // without numbered flows tells nothing that the rebuild brings (and asks
    // for no trades), so there every return is taken as it comes.
    if (beforeRebuild && CFlowKeeper::IsPrivateReturn(msg.FuncNo) && (numbered || m_Flow.PrivateResumeType() != 2)) {
        return;
    }
    if (numbered && received) {
        // Before any decoder, so that the filter sees the marks this record raises.
        UpdateFlowSequences(msg);
    }

    bool taken = true;
    switch (msg.FuncNo) {
    case Push::Order:
    case Push::OrderAction:
        taken = OnRtnOrderPush(msg);
        break;
    case Push::CondOrderNotice:
        taken = OnRtnCondOrderPush(msg);
        break;
    case Push::Trade:
        taken = OnRtnTradePush(msg);
        break;
    case Push::Notice:
        taken = OnRtnNoticePush(msg);
        break;
    case Push::Disconnected:
        taken = OnFrontDisconnectedPush(msg);
        break;
    case Push::CombOrder:
    case Push::CombOrderAction:
        taken = OnRtnCombOrderPush(msg);
        break;
    case Push::ExecOrder:
    case Push::ExecOrderAction:
        taken = OnRtnExecOrderPush(msg);
        break;
    case Push::Quote:
    case Push::QuoteAction:
        taken = OnRtnQuotePush(msg);
        break;
    case Push::MatchOrder:
        taken = OnRtnMatchOrderPush(msg);
        break;
    default:
        break;  // no decoder: the record is only passed on to the flow file
    }
    if (numbered && received && !taken) {
        // A return the tables hold already: a resuming gateway sends the
        // last one the client saw again, and that is where the new ones
        // begin. It takes the hold-back of the first live return after the
        // login, which would otherwise fall on the first new return and keep
        // it from the application. (A trade sent off to have its order
        // fetched carries another code by now and is not filtered here.)
        static_cast<void>(ShouldDeliver(msg));
    }

    // With numbered flows the gateway's own records make the flow file, so
    // that its sequence marks can be rebuilt, duplicates included; without
    // them every record taken that is not itself a replay is kept.
    const bool keep = numbered ? received : (msg.RequestID != Source::Replay && taken);
    if (!keep) {
        return;
    }
    m_Flow.Keep(msg);
}

}  // namespace ov
