// The flow file and the resume after a login: subscription types, the flow
// file's name and writer, the flow sequence numbers, the replay of the
// earlier flow of the same session, and the queries queued after a login.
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

// Records kept in memory before the flow file is written.
constexpr int kFlowCapacity = 10;
constexpr size_t kMaxPrefix = 19;
constexpr size_t kAnswerSize = 1024;

// Raises `word` to `value` when that is larger; the replay on the trade
// request thread and the live dispatch on the return thread may race.
void RaiseTo(std::atomic<int32_t>& word, int32_t value)
{
    int32_t seen = word.load();
    while (value > seen && !word.compare_exchange_weak(seen, value)) {
    }
}

// The re-login token of a certificate login's answer; a flow file never
// holds it.
constexpr int kTokenField = 39;
constexpr std::string_view kTokenMask = "********";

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

// What the flow file keeps of a message: the layout whole, but no copy of the
// request record (a login's holds the password) and, in a login answer, the
// re-login token masked.
SOVFMsgField FlowRecordOf(const SOVFMsgField& msg)
{
    SOVFMsgField record = msg;
    std::memset(record.ReqData, 0, sizeof record.ReqData);
    if (record.FuncNo != Func::Login) {
        return record;
    }
    const std::string_view text(record.Text, strnlen(record.Text, sizeof record.Text));
    size_t start = 0;
    for (int bar = 0; bar < kTokenField; ++bar) {
        start = text.find('|', start);
        if (start == std::string_view::npos) {
            return record;  // no token field
        }
        ++start;
    }
    const size_t end = std::min(text.find('|', start), text.size());
    if (IsBlankText(text.substr(start, end - start))) {
        return record;
    }
    std::string masked(text.substr(0, start));
    masked += kTokenMask;
    masked += text.substr(end);
    std::memset(record.Text, 0, sizeof record.Text);
    SetText(record.Text, masked);
    return record;
}

// Appends a message to the flow with key and sequence = the counter. The
// counter moves on whatever the append made of the record: it numbers the
// records that were given to the flow, not those that reached it.
void AppendFlowRecord(CIndexFileQueue& flow, std::atomic<uint64_t>& counter, const SOVFMsgField& msg)
{
    const SOVFMsgField record = FlowRecordOf(msg);
    const uint64_t n = counter.fetch_add(1);
    flow.Append(n, n, &record, sizeof record);
}

// Where a push line stands in the numbered flows: field 1 names the flow (1
// public, 2 private), field 2 is "a,b/c,d" with b the line's number in its
// flow and c the mark. A missing part reads as 0.
struct SFlowPosition {
    int flow = 0;
    int sequence = 0;
    int mark = 0;
};

SFlowPosition FlowPositionOf(const SOVFMsgField& msg)
{
    const CRow line(msg.Text);
    const CRow halves(std::string(line[2]).c_str(), '/');
    return {line.Int(1), CRow(std::string(halves[0]).c_str(), ',').Int(1),
            CRow(std::string(halves[1]).c_str(), ',').Int(0)};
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

void CTraderDataMgr::SubscribeTopic(int resumeType, int which)
{
    (which == 1 ? m_nPrivateResumeType : m_nPublicResumeType).store(resumeType);
}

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
    return m_FlowFile.Open(mode, m_pInstanceInfo->InstanceNo, FlowFilePrefix().c_str(), kFlowCapacity, truncate);
}

void CTraderDataMgr::WriteQueuedFlowRecord(const SOVFMsgField& msg)
{
    WriteFlowRecord(msg);
    m_nFlowQueued.fetch_sub(1);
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
    // Records the dispatch queued without waking the flow thread (Release
    // may come from a callback, before the return thread's queue runs dry).
    if (m_pQueues != nullptr) {
        m_pQueues->WakeConsumer(TQ_FLOW);
    }
    while (m_nFlowQueued.load() > 0 && std::chrono::steady_clock::now() < deadline) {
        CThreadBase::Sleep(1);
    }
    // The instance is about to leave the registry, where the flow thread
    // finds it: a record kept from now on (by a dispatch whose callback
    // called Release) is written by the dispatch itself, after these.
    m_bFlowFinished.store(true);
    FlushFlowFile();
}

void CTraderDataMgr::FlushFlowFile()
{
    CSectionLockGuard guard(&m_csFlowWrite);
    // This is the last write that the release (or a record kept after it)
    // makes on its own thread. A batch whose write failed is tried once more
    // here and not left to the close when the data manager goes: that
    // happens on whichever thread lets go of the instance last, which may be
    // a worker that is still finishing a message after Release has returned.
    if (m_FlowFile.Flush(true) < 0 && m_FlowFile.Flush(true) < 0) {
        CTraderLog::Message_Log("Release: the flow file cannot be written; its last records may be missing");
    }
}

bool CTraderDataMgr::WriteFlowRecord(const SOVFMsgField& msg)
{
    CSectionLockGuard guard(&m_csFlowWrite);
    if (m_bFlowWriting.load() == 0) {
        return true;
    }
    AppendFlowRecord(m_FlowFile, m_nFlowCounter, msg);
    return true;
}

void CTraderDataMgr::ResetForLogin()
{
    {
        // Before anything of this login is placed: every reference of its
        // session known now is an earlier login's.
        m_KnownRefs.BeginLogin(TradingDay());
    }
    {
        CSectionLockGuard guard(&m_csFlowWrite);
        m_bFlowWriting.store(0);
        m_FlowFile.Close();
    }
    m_bPrivateFirstDelivery.store(1);
    m_bPublicFirstDelivery.store(1);
    m_OrderTable.Clear();
    m_ExecOrderTable.Clear();
    m_QuoteTable.Clear();
    m_TradeTable.Clear();
    m_MatchOrderTable.Clear();
    m_TradeFlowTable.Clear();
    ClearCombPositions();
}

void CTraderDataMgr::UpdateFlowSequences(const SOVFMsgField& msg)
{
    const SFlowPosition at = FlowPositionOf(msg);
    switch (at.flow) {
    case 1:
        RaiseTo(m_nPublicFlowSeq, at.sequence);
        RaiseTo(m_nPublicSeqMark, at.mark);
        break;
    case 2:
        RaiseTo(m_nPrivateFlowSeq, at.sequence);
        RaiseTo(m_nPrivateSeqMark, at.mark);
        break;
    default:
        break;
    }
}

bool CTraderDataMgr::IsFromBeforeLogin(const SOVFMsgField& msg) const
{
    const SFlowPosition at = FlowPositionOf(msg);
    int resumedFrom = 0;
    if (at.flow == 1) {
        resumedFrom = m_nPublicResumedFrom.load();
    } else if (at.flow == 2) {
        resumedFrom = m_nPrivateResumedFrom.load();
    }
    return at.sequence > 0 && at.sequence <= resumedFrom;
}

bool CTraderDataMgr::ResumeFlowAfterLogin(const SOVFMsgField& loginAnswer)
{
    ResetForLogin();
    // A gateway numbers its flows afresh every trading day. The numbers of
    // the day before would have it skip the new day's first items (and the
    // marks would keep them from a quick resume), so a new day starts from
    // none, as a new process does. Within a day they only grow.
    const std::string day = TradingDay();
    if (!m_flowDay.empty() && day != m_flowDay) {
        m_nPublicFlowSeq.store(0);
        m_nPrivateFlowSeq.store(0);
        m_nPublicSeqMark.store(0);
        m_nPrivateSeqMark.store(0);
        m_nPublicResumedFrom.store(0);
        m_nPrivateResumedFrom.store(0);
    }
    m_flowDay = day;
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
        const int r = m_FlowFile.Get(position, &seq, &key, &m, sizeof m, &length);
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
        m_FlowFile.Close();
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
        m_FlowFile.Close();
        OpenFlowFile(CIndexFileQueue::kModeWrite, false);
    }

    {
        // The login answer opens the session's part of the flow, so it is
        // written here, before writing is switched on: a record still on the
        // flow queue from before this login cannot take position 0 of a fresh
        // flow, which would make the next login throw the flow away.
        CSectionLockGuard guard(&m_csFlowWrite);
        AppendFlowRecord(m_FlowFile, m_nFlowCounter, loginAnswer);
        m_bFlowWriting.store(1);
    }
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
        const int32_t publicSeen = m_nPublicFlowSeq.load();
        const int32_t privateSeen = m_nPrivateFlowSeq.load();
        const std::string check =
            "R||0|5457|" + key + "|0|2," + std::to_string(publicSeen) + "|2," + std::to_string(privateSeen) + "|";
        // What the gateway sends again from these numbers on was kept before
        // this login (a forced logout among it must not cut this one).
        m_nPublicResumedFrom.store(publicSeen);
        m_nPrivateResumedFrom.store(privateSeen);
        m_bLiveAccepted.store(1);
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
    m_bLiveAccepted.store(1);
    const bool withTrades = m_nPrivateResumeType.load() != 2;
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
