// The flow file and the resume after a login: the flow file's name, the
// wait for the flow at Release, the reset at a login, the replay of the
// earlier flow of the same session, and the queries queued after a login.
// The flow's writer, numbers and filter are CFlowKeeper's.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

#include "datamgr/data_mgr.h"
#include "datamgr/field_text.h"
#include "foundation/text_util.h"
#include "foundation/thread_base.h"
#include "protocol/call_log.h"
#include "protocol/row_reader.h"
#include "transport/bridge.h"

namespace ov {
namespace {

constexpr size_t kMaxPrefix = 19;
constexpr size_t kAnswerSize = 1024;

// A user name as it may stand in a file name: letters, digits, '-' and '_'
// as they are, every other byte as %XX, so that no name leaves the flow
// directory or names a device.
std::string FileNameText(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    return out;
}

// A message as the query request thread takes a post-login query.
SOVFMsgField PostLoginMessage(int instanceNo, int code, const std::string& line)
{
    SOVFMsgField msg{};
    msg.InstanceNo = instanceNo;
    msg.FuncNo = code;
    msg.RequestID = Source::Library;
    msg.IsLast = 0;
    SetText(msg.Text, line);
    return msg;
}

}  // namespace

std::string CTraderDataMgr::FlowFilePrefix() const
{
    const SLoginInfo login = LoginInfo();
    const std::string prefix = FileNameText(FieldView(login.UserID)) + "_ov" +
                               std::to_string(std::atomic_ref<int32_t>(m_pInstanceInfo->SysMode).load()) +
                               std::to_string(std::atomic_ref<int32_t>(m_pInstanceInfo->Pa5457).load()) + "_";
    return prefix.substr(0, kMaxPrefix);
}

bool CTraderDataMgr::OpenFlowFile(int mode, bool truncate)
{
    return m_Flow.Open(mode, FlowFilePrefix(), truncate);
}

void CTraderDataMgr::FinishFlowForRelease(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A return being delivered holds the push lock until its record is
    // queued; a later one sees the released flag and is not delivered.
    bool entered = false;
    while (!(entered = m_csPush.TryEnter()) && std::chrono::steady_clock::now() < deadline) {
        CThreadBase::Sleep(1);
    }
    if (entered) {
        m_csPush.Leave();
    } else {
        CTraderLog::Message_Log("Release: a callback still runs; its record may be missing from the flow file");
    }
    m_Flow.FinishForRelease(deadline);
}

void CTraderDataMgr::ResetForLogin()
{
    {
        // Before anything of this login is placed: every reference of its
        // session known now is an earlier login's.
        m_KnownRefs.BeginLogin(TradingDay());
    }
    m_Flow.StopForLogin();
    m_OrderTable.Clear();
    m_ExecOrderTable.Clear();
    m_QuoteTable.Clear();
    m_TradeTable.Clear();
    m_MatchOrderTable.Clear();
    m_TradeFlowTable.Clear();
    ClearCombPositions();
}

bool CTraderDataMgr::ResumeFlowAfterLogin(const SOVFMsgField& loginAnswer)
{
    ResetForLogin();
    // The flow numbers of another trading day are forgotten.
    m_Flow.BeginDay(TradingDay());
    if (!OpenFlowFile(CIndexFileQueue::kModeRead, false)) {
        // No flow in this session: nothing replayed and nothing written.
        return QueuePostLoginChain();
    }

    const bool numbered = std::atomic_ref<int32_t>(m_pInstanceInfo->Pa5457).load() == 1;
    auto read = [this](uint64_t position, SOVFMsgField& m) {
        m = SOVFMsgField{};
        uint64_t seq = 0;
        uint64_t key = 0;
        uint32_t length = 0;
        const int r = m_Flow.File().Get(position, &seq, &key, &m, sizeof m, &length);
        m.Text[sizeof m.Text - 1] = '\0';  // whatever the file held
        return r;
    };

    // The earlier flow is resumed only when it was opened by a login of the
    // same trading day and the gateway reports the same session text.
    SOVFMsgField m{};
    bool resume = read(0, m) >= 1 && m.FuncNo == Func::Login;
    if (resume) {
        CRow first(m.Text);
        resume = first[8] == TradingDay() && first[43] == LoginText();
    }

    if (!resume) {
        m_Flow.File().Close();
        OpenFlowFile(CIndexFileQueue::kModeWrite, true);
    } else {
        for (uint64_t position = 1;; ++position) {
            if (read(position, m) < 1) {
                break;
            }
            if (m.FuncNo == Func::Login || m.FuncNo == Push::Disconnected || m.FuncNo == Push::CondOrderNotice) {
                continue;
            }
            m.InstanceNo = m_pInstanceInfo->InstanceNo;
            m.RequestID = Source::Replay;
            m.IsLast = 0;
            if (!numbered && (m.FuncNo == Push::Trade || m.FuncNo == Push::MatchOrder)) {
                // Trades are collected and delivered once each by the trade
                // re-synchronisation after the login.
                CRow line(m.Text);
                const bool trade = m.FuncNo == Push::Trade;
                STradeFlowKey key{};
                SetText(key.ExchangeCode, line[trade ? 8 : 11]);
                SetText(key.TradeID, line[trade ? 28 : 10]);
                AddTradeFlow(key, m);
                continue;
            }
            if (numbered) {
                UpdateFlowSequences(m);
            }
            if (m_pQueues != nullptr) {
                m_pQueues->Deliver(TQ_RTN, m, ReleasedFlag());
            }
        }
        m_Flow.File().Close();
        OpenFlowFile(CIndexFileQueue::kModeWrite, false);
    }

    // The login answer opens the session's part of the flow, written before
    // writing is switched on.
    m_Flow.StartWriting(loginAnswer);
    return QueuePostLoginChain();
}

bool CTraderDataMgr::QueuePostLoginChain()
{
    if (m_pQueues == nullptr) {
        return false;
    }
    const std::string key = LoginKey();
    const int instanceNo = m_pInstanceInfo->InstanceNo;
    auto queue = [&](int code, const std::string& line) {
        return m_pQueues->Deliver(TQ_QRY_REQ, PostLoginMessage(instanceNo, code, line), ReleasedFlag());
    };
    const std::string combPositions = "R||0|6036|" + key + "|";

    if (std::atomic_ref<int32_t>(m_pInstanceInfo->Pa5457).load() == 1) {
        // The gateway resumes the flows itself from the numbers seen so far;
        // live returns are taken from the moment those are read, the ones
        // received before come again with the resumed flow.
        // What the gateway sends again from these numbers on was kept before
        // this login (a forced logout among it must not cut this one).
        const CFlowKeeper::SResumePoint seen = m_Flow.TakeResumePoint();
        const std::string check = "R||0|5457|" + key + "|0|2," + std::to_string(seen.publicSeen) + "|2," +
                                  std::to_string(seen.privateSeen) + "|";
        char answer[kAnswerSize] = {};
        if (transport::TransportSendToServer(m_pInstanceInfo->ConnIndex, check.c_str(), answer, sizeof answer) != 0) {
            return false;
        }
        CRow a(answer);
        if (a[3] != "Y" || a.Int(6) == 0 || a.Int(7) == 0 || a[5] != LoginText()) {
            return false;
        }
        return queue(Msg::LoadCombPositions, combPositions);
    }

    // The queries below are asked after this, so they list every return
    // dropped before it.
    m_Flow.AcceptLiveReturns();
    const bool withTrades = m_Flow.PrivateResumeType() != 2;
    struct SQuery {
        int code;
        std::string line;
        bool wanted;
    };
    const SQuery queries[] = {
        {Msg::ResyncInstrumentStatus, "R||0|6026|" + key + "|2||STATUS|", true},
        {Msg::ResyncOrders, "R||0|6145|" + key + "|", true},
        {Msg::ResyncExecOrders, "R||0|6257|" + key + "|", true},
        {Msg::ResyncMatchOrders, "R||0|6329|" + key + "||||||1|0|", withTrades},
        {Msg::ResyncTrades, "R||0|6013|" + key + "|||||||||||a|", withTrades},
    };
    for (const SQuery& q : queries) {
        if (q.wanted && !queue(q.code, q.line)) {
            return false;
        }
    }
    return queue(Msg::LoadCombPositions, combPositions);
}

}  // namespace ov
