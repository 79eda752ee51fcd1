// The flow file's writer, the numbered flows' sequence numbers, and the
// delivery filter.
#include "datamgr/flow_keeper.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "datamgr/field_text.h"
#include "datamgr/return_fields.h"
#include "foundation/text_util.h"
#include "foundation/thread_base.h"
#include "protocol/call_log.h"
#include "protocol/func_no.h"
#include "protocol/row_reader.h"

namespace ov {
namespace {

// Records kept in memory before the flow file is written.
constexpr int kFlowCapacity = 10;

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

CFlowKeeper::CFlowKeeper(SApiInstanceInfo& info, CTraderQueues* queues, const std::string& path)
    : m_info(info), m_pQueues(queues)
{
    m_File.SetPath(path.c_str());
}

bool CFlowKeeper::IsPrivateReturn(int funcNo)
{
    return FilterClassOf(funcNo) == EFilterClass::Private;
}

void CFlowKeeper::Subscribe(int resumeType, int which)
{
    (which == 1 ? m_nPrivateResumeType : m_nPublicResumeType).store(resumeType);
}

bool CFlowKeeper::Open(int mode, const std::string& prefix, bool truncate)
{
    return m_File.Open(mode, m_info.InstanceNo, prefix.c_str(), kFlowCapacity, truncate);
}

// Appends a message to the flow with key and sequence = the counter. The
// counter moves on whatever the append made of the record: it numbers the
// records that were given to the flow, not those that reached it.
void CFlowKeeper::AppendLocked(const SOVFMsgField& msg)
{
    const SOVFMsgField record = FlowRecordOf(msg);
    const uint64_t n = m_nCounter.fetch_add(1);
    m_File.Append(n, n, &record, sizeof record);
}

bool CFlowKeeper::WriteRecord(const SOVFMsgField& msg)
{
    CSectionLockGuard guard(&m_csWrite);
    if (m_bWriting.load() == 0) {
        return true;
    }
    AppendLocked(msg);
    return true;
}

void CFlowKeeper::WriteQueuedRecord(const SOVFMsgField& msg)
{
    WriteRecord(msg);
    m_nQueued.fetch_sub(1);
}

void CFlowKeeper::Flush()
{
    CSectionLockGuard guard(&m_csWrite);
    // This is the last write that the release (or a record kept after it)
    // makes on its own thread. A batch whose write failed is tried once more
    // here and not left to the close when the data manager goes: that
    // happens on whichever thread lets go of the instance last, which may be
    // a worker that is still finishing a message after Release has returned.
    if (m_File.Flush(true) < 0 && m_File.Flush(true) < 0) {
        CTraderLog::Message_Log("Release: the flow file cannot be written; its last records may be missing");
    }
}

void CFlowKeeper::StopForLogin()
{
    {
        CSectionLockGuard guard(&m_csWrite);
        m_bWriting.store(0);
        m_File.Close();
    }
    m_bPrivateFirstDelivery.store(1);
    m_bPublicFirstDelivery.store(1);
}

void CFlowKeeper::BeginDay(const std::string& day)
{
    // A gateway numbers its flows afresh every trading day. The numbers of
    // the day before would have it skip the new day's first items (and the
    // marks would keep them from a quick resume), so a new day starts from
    // none, as a new process does. Within a day they only grow.
    if (!m_day.empty() && day != m_day) {
        m_nPublicFlowSeq.store(0);
        m_nPrivateFlowSeq.store(0);
        m_nPublicSeqMark.store(0);
        m_nPrivateSeqMark.store(0);
        m_nPublicResumedFrom.store(0);
        m_nPrivateResumedFrom.store(0);
    }
    m_day = day;
}

void CFlowKeeper::StartWriting(const SOVFMsgField& loginAnswer)
{
    // The login answer opens the session's part of the flow, so it is
    // written here, before writing is switched on: a record still on the
    // flow queue from before this login cannot take position 0 of a fresh
    // flow, which would make the next login throw the flow away.
    CSectionLockGuard guard(&m_csWrite);
    AppendLocked(loginAnswer);
    m_bWriting.store(1);
}

CFlowKeeper::SResumePoint CFlowKeeper::TakeResumePoint()
{
    SResumePoint point;
    point.publicSeen = m_nPublicFlowSeq.load();
    point.privateSeen = m_nPrivateFlowSeq.load();
    // What the gateway sends again from these numbers on was kept before
    // this login (a forced logout among it must not cut this one).
    m_nPublicResumedFrom.store(point.publicSeen);
    m_nPrivateResumedFrom.store(point.privateSeen);
    m_bLiveAccepted.store(1);
    return point;
}

void CFlowKeeper::UpdateSequences(const SOVFMsgField& msg)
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

bool CFlowKeeper::IsFromBeforeLogin(const SOVFMsgField& msg) const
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

bool CFlowKeeper::IsLiveSequence(const SOVFMsgField& msg, int mark, std::atomic<uint8_t>& firstDelivery)
{
    const CRow row(msg.Text);
    if (FlowSequenceOf(row) < mark || msg.RequestID != Source::Gateway) {
        return false;
    }
    // The first live return after a login repeats what the resumed flow
    // already told; it is applied to the tables but not delivered.
    return firstDelivery.exchange(0) == 0;
}

bool CFlowKeeper::ShouldDeliver(const SOVFMsgField& msg)
{
    const bool numbered = std::atomic_ref<int32_t>(m_info.Pa5457).load() == 1;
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

void CFlowKeeper::Keep(const SOVFMsgField& msg)
{
    if (m_bFinished.load()) {
        // Released from inside this record's callback: the records queued
        // before are written, and the flow thread no longer finds the
        // instance in the registry.
        WriteRecord(msg);
        Flush();
    } else if (m_pQueues != nullptr) {
        // Also when Release has begun on another thread meanwhile: it waits
        // for this record behind those queued before it, so the flow keeps
        // the order in which the application was told.
        // The flow thread only writes, so the wait for room ends; should
        // Release stop waiting for the flow meanwhile, this record is
        // written here.
        // The flow thread is woken once a batch of records waits or when
        // the return queue runs dry, not for every record of a burst.
        m_nQueued.fetch_add(1);
        if (!m_pQueues->DeliverBatched(TQ_FLOW, msg, m_bFinished)) {
            m_nQueued.fetch_sub(1);
            if (m_bFinished.load()) {
                WriteRecord(msg);
                Flush();
            }
        }
    }
}

void CFlowKeeper::FinishForRelease(std::chrono::steady_clock::time_point deadline)
{
    // Records the dispatch queued without waking the flow thread (Release
    // may come from a callback, before the return thread's queue runs dry).
    if (m_pQueues != nullptr) {
        m_pQueues->WakeConsumer(TQ_FLOW);
    }
    while (m_nQueued.load() > 0 && std::chrono::steady_clock::now() < deadline) {
        CThreadBase::Sleep(1);
    }
    // The instance is about to leave the registry, where the flow thread
    // finds it: a record kept from now on (by a dispatch whose callback
    // called Release) is written by the dispatch itself, after these.
    m_bFinished.store(true);
    Flush();
}

}  // namespace ov
