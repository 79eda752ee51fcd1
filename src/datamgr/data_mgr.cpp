// The data manager's construction, instance state, table access, the
// maximum-reference scan and the trade-flow replay.
#include "datamgr/data_mgr.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "datamgr/field_text.h"
#include "foundation/text_util.h"
#include "protocol/row_reader.h"

namespace ov {

CTraderDataMgr::CTraderDataMgr(const SDataMgrContext& context)
    : m_pInstanceInfo(context.info),
      m_pCallbacks(context.callbacks),
      m_pQueues(context.queues),
      m_flowPath(context.flowPath)
{}

CTraderDataMgr::~CTraderDataMgr()
{
    // The queue's buffered records reach the files before anything else goes.
    m_Flow.Close();
}

void CTraderDataMgr::SetState(int state)
{
    CSectionLockGuard guard(&m_csState);
    std::atomic_ref<int32_t>(m_pInstanceInfo->State).store(state);
}

int CTraderDataMgr::GetState() const
{
    return std::atomic_ref<int32_t>(m_pInstanceInfo->State).load() & 0xFF;
}

void CTraderDataMgr::SetSessionInfo(int sessionNo, const char* text)
{
    CSectionLockGuard guard(&m_csState);
    std::atomic_ref<int32_t>(m_pInstanceInfo->SessionNo).store(sessionNo);
    SetText(m_pInstanceInfo->LoginText, text != nullptr ? text : "");
}

std::string CTraderDataMgr::LoginText() const
{
    CSectionLockGuard guard(&m_csState);
    return FieldText(m_pInstanceInfo->LoginText);
}

int CTraderDataMgr::GetMaxOrderRef(int front, int session)
{
    CSectionLockGuard guard(&m_csPush);
    std::optional<int> best;
    for (const std::optional<int> max : {m_OrderTable.MaxRef(front, session), m_ExecOrderTable.MaxRef(front, session),
                                         m_QuoteTable.MaxRef(front, session)}) {
        if (max && (!best || *max > *best)) {
            best = max;
        }
    }
    return best.value_or(0);
}

void CTraderDataMgr::AddTradeFlow(const STradeFlowKey& key, const SOVFMsgField& msg)
{
    auto record = std::make_unique<SOVFTradeFlowField>();
    SetText(record->Key.ExchangeCode, FieldView(key.ExchangeCode));
    SetText(record->Key.TradeID, FieldView(key.TradeID));
    record->Key.PushCode = msg.FuncNo;
    record->Msg = msg;
    const bool replayed = msg.RequestID == Source::Replay;
    m_TradeFlowTable.AddOrUpdate(*record, [&](SOVFTradeFlowField& stored) {
        if (replayed || stored.Msg.RequestID != Source::Replay) {
            stored.Msg = msg;
        }
    });
}

void CTraderDataMgr::ReplayTradeFlow()
{
    if (m_pQueues == nullptr || m_pQueues->Get(TQ_RTN) == nullptr) {
        return;
    }
    // One copy at a time, pushed outside the table's lock: a push may wait
    // for the return thread, which must not then wait for this table. (A
    // copy of the whole table would double what a large flow holds.)
    for (size_t position = 0;; ++position) {
        const std::optional<SOVFTradeFlowField> r = m_TradeFlowTable.At(position);
        if (!r) {
            return;
        }
        if (!m_pQueues->Deliver(TQ_RTN, r->Msg, ReleasedFlag())) {
            return;  // released
        }
    }
}

}  // namespace ov
