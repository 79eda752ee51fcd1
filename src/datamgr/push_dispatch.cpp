// The push dispatch of the data manager and the one rule that decides
// whether the application hears of a return.
#include <atomic>
#include <string_view>

#include "datamgr/data_mgr.h"
#include "datamgr/return_fields.h"
#include "protocol/row_reader.h"

namespace ov {

namespace {

// How a push code is filtered before the application is told of it.
enum class EFilterClass { Never, Always, Private, Public };

EFilterClass FilterClassOf(int funcNo)
{
    switch (funcNo) {
    case Push::CondOrderNotice:
    case Push::Disconnected:
        return EFilterClass::Always;
    case Push::Order:
    case Push::OrderAction:
    case Push::Trade:
    case Push::CombOrder:
    case Push::CombOrderAction:
    case Push::ExecOrder:
    case Push::ExecOrderAction:
    case Push::Quote:
    case Push::QuoteAction:
    case Push::MatchOrder:
        return EFilterClass::Private;
    case Push::Notice:
        return EFilterClass::Public;
    default:
        return EFilterClass::Never;
    }
}

// b of the flow sequence text "x,b/c,y" in field 2; 0 when it is missing.
int FlowSequenceOf(const CRow& row)
{
    returns::CItems halves(row[2], '/');
    returns::CItems items((*halves)[0], ',');
    return items->Int(1);
}

}  // namespace

bool CTraderDataMgr::IsLiveSequence(const SOVFMsgField& msg, int mark, std::atomic<uint8_t>& firstDelivery)
{
    const CRow row(msg.Text);
    if (FlowSequenceOf(row) < mark || msg.RequestID != Source::Gateway) {
        return false;
    }
    // The first live return after a login repeats what the resumed flow
    // already told; it is applied to the tables but not delivered.
    return firstDelivery.exchange(0) == 0;
}

bool CTraderDataMgr::ShouldDeliver(const SOVFMsgField& msg)
{
    const bool numbered = std::atomic_ref<int32_t>(m_pInstanceInfo->Pa5457).load() == 1;
    switch (FilterClassOf(msg.FuncNo)) {
    case EFilterClass::Always:
        return true;
    case EFilterClass::Never:
        return false;
    case EFilterClass::Private: {
        const int resume = m_nPrivateResumeType.load();
        if (resume == 0) {
            return true;
        }
        if (resume == 1) {
            return msg.RequestID != Source::Replay;
        }
        if (numbered) {
            return IsLiveSequence(msg, m_nPrivateSeqMark.load(), m_bPrivateFirstDelivery);
        }
        // Without flow numbers only the last line of a live answer or push
        // counts; lines rebuilt from query results ("Z") never do.
        const CRow row(msg.Text);
        return msg.IsLast == 1 && row[1] != "Z";
    }
    case EFilterClass::Public: {
        const int resume = m_nPublicResumeType.load();
        if (!numbered || resume == 0) {
            return true;
        }
        if (resume == 1) {
            return msg.RequestID == Source::Gateway;
        }
        return IsLiveSequence(msg, m_nPublicSeqMark.load(), m_bPublicFirstDelivery);
    }
    }
    return false;
}

namespace {

// The returns of the private flow, which a login rebuilds from its flow
// file and the gateway.
bool PrivateReturn(int code)
{
    return FilterClassOf(code) == EFilterClass::Private;
}

}  // namespace

void CTraderDataMgr::DispatchRtn(SOVFMsgField& msg)
{
    CSectionLockGuard guard(&m_csPush);
    if (Released()) {
        return;  // never delivered, so not in the flow file either: a resume asks for it again
    }
    const bool numbered = std::atomic_ref<int32_t>(m_pInstanceInfo->Pa5457).load() == 1;
    const bool received = msg.RequestID == Source::Gateway;
    const bool beforeRebuild = received && m_bLiveAccepted.load() == 0;
    if (PrivateReturn(msg.FuncNo) && (msg.RequestID == Source::Replay || beforeRebuild)) {
        // Of an order placed before this login, whatever its session number.
        NoteEarlierReturn(msg);
    }
    // Before the login's rebuild, which brings it again. The quick resume
    // without numbered flows tells nothing that the rebuild brings (and asks
    // for no trades), so there every return is taken as it comes.
    if (beforeRebuild && PrivateReturn(msg.FuncNo) && (numbered || m_nPrivateResumeType.load() != 2)) {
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
    if (m_bFlowFinished.load()) {
        // Released from inside this record's callback: the records queued
        // before are written, and the flow thread no longer finds the
        // instance in the registry.
        WriteFlowRecord(msg);
        FlushFlowFile();
    } else if (m_pQueues != nullptr) {
        // Also when Release has begun on another thread meanwhile: it waits
        // for this record behind those queued before it, so the flow keeps
        // the order in which the application was told.
        // The flow thread only writes, so the wait for room ends; should
        // Release stop waiting for the flow meanwhile, this record is
        // written here.
        // The flow thread is woken once a batch of records waits or when
        // the return queue runs dry, not for every record of a burst.
        m_nFlowQueued.fetch_add(1);
        if (!m_pQueues->DeliverBatched(TQ_FLOW, msg, m_bFlowFinished)) {
            m_nFlowQueued.fetch_sub(1);
            if (m_bFlowFinished.load()) {
                WriteFlowRecord(msg);
                FlushFlowFile();
            }
        }
    }
}

}  // namespace ov
