// CFlowKeeper: the flow file and what decides which returns the application
// is told. It holds the flow-file queue with its writer's section, the
// writing flag and the counter that numbers its records, the count of
// records queued for the flow thread and the flag that ends that queue at
// Release; the resume types, the first-delivery flags and the word that
// holds live returns back while a login rebuilds; the numbered flows'
// sequence numbers and marks, the numbers that the last resume check named,
// and the trading day that they count.
//
// Threads: the application's threads set the resume types; the trade
// request thread opens, replays and restarts the flow at each login; the
// return thread raises the numbers, asks the filter and keeps what it
// delivered; the flow thread writes what the return thread queued; Release
// ends the queue and writes the last batch. The flags and numbers are single
// atomic words, read and written without a lock.
//
// Lock order: the writer's section is a leaf, taken with the push lock held
// (the dispatch) or with nothing held (the flow thread, a login, Release);
// the flow-file queue's own lock follows it. The flow thread takes no other
// lock of the data manager, so the dispatch's wait for room on the flow
// queue, made with the push lock held, ends.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "foundation/index_file_queue.h"
#include "foundation/locks.h"
#include "protocol/instance_info.h"
#include "protocol/msg_field.h"
#include "protocol/trader_queues.h"

namespace ov {

class CFlowKeeper {
public:
    // The instance block (InstanceNo, Pa5457) outlives this object; queues
    // may be NULL (nothing is then queued for the flow thread).
    CFlowKeeper(SApiInstanceInfo& info, CTraderQueues* queues, const std::string& path);
    CFlowKeeper(const CFlowKeeper&) = delete;
    CFlowKeeper& operator=(const CFlowKeeper&) = delete;

    // ------------------------------------------------------------ the words
    // which 1: the private flow's resume type; any other: the public flow's.
    void Subscribe(int resumeType, int which);
    [[nodiscard]] int PrivateResumeType() const { return m_nPrivateResumeType.load(); }
    [[nodiscard]] int PublicResumeType() const { return m_nPublicResumeType.load(); }
    [[nodiscard]] bool PrivateFirstDelivery() const { return m_bPrivateFirstDelivery.load() != 0; }
    [[nodiscard]] bool PublicFirstDelivery() const { return m_bPublicFirstDelivery.load() != 0; }
    [[nodiscard]] uint64_t Counter() const { return m_nCounter.load(); }
    [[nodiscard]] bool Writing() const { return m_bWriting.load() != 0; }
    [[nodiscard]] int PrivateFlowSeq() const { return m_nPrivateFlowSeq.load(); }
    [[nodiscard]] int PublicFlowSeq() const { return m_nPublicFlowSeq.load(); }
    [[nodiscard]] int PrivateSeqMark() const { return m_nPrivateSeqMark.load(); }
    [[nodiscard]] int PublicSeqMark() const { return m_nPublicSeqMark.load(); }

    // Live returns received from now on are held back until the login's
    // rebuild has begun (see CTraderDataMgr::HoldLiveReturns).
    void HoldLiveReturns() { m_bLiveAccepted.store(0); }
    [[nodiscard]] bool LiveAccepted() const { return m_bLiveAccepted.load() != 0; }

    // ---------------------------------------------------------- the file
    [[nodiscard]] CIndexFileQueue& File() { return m_File; }
    // Opens the flow file <prefix><InstanceNo>_<k> (CIndexFileQueue::kModeRead
    // or kModeWrite).
    bool Open(int mode, const std::string& prefix, bool truncate);
    // Writes out what the queue buffers and closes it.
    void Close() { m_File.Close(); }
    // While writing is on, appends the record with key and sequence = the
    // counter, then counts it. Always true.
    bool WriteRecord(const SOVFMsgField& msg);
    // Flow thread: writes a record that Keep queued.
    void WriteQueuedRecord(const SOVFMsgField& msg);
    // Writes the buffered records to disk, and when that fails tries once
    // more before it returns.
    void Flush();

    // --------------------------------------------------------- a login
    // Start of a login: writing off and the file closed (together, under the
    // writer's section), both first-delivery flags set.
    void StopForLogin();
    // The login's trading day: the numbers and marks start from 0 when it is
    // not the day of the login before. Trade request thread.
    void BeginDay(const std::string& day);
    // Appends the login answer as the flow's first record of this session
    // and switches writing on, both under the writer's section.
    void StartWriting(const SOVFMsgField& loginAnswer);
    // The numbered flows' resume point: the public and private numbers seen
    // so far, which also become the numbers that IsFromBeforeLogin holds
    // against; live returns are taken from then on.
    struct SResumePoint {
        int32_t publicSeen = 0;
        int32_t privateSeen = 0;
    };
    SResumePoint TakeResumePoint();
    // Without numbered flows: live returns are taken from now on.
    void AcceptLiveReturns() { m_bLiveAccepted.store(1); }

    // ------------------------------------------------ the numbered flows
    // Raises the numbers and marks from field 2 ("a,b/c,d") of a push line
    // of the public (field 1 = 1) or private (2) flow.
    void UpdateSequences(const SOVFMsgField& msg);
    // A push line whose number in its flow is above 0 and at most the one
    // that the last resume check named for that flow.
    [[nodiscard]] bool IsFromBeforeLogin(const SOVFMsgField& msg) const;

    // ------------------------------------------------- delivery and keeping
    // Whether the application is told of this record (see
    // CTraderDataMgr::ShouldDeliver).
    bool ShouldDeliver(const SOVFMsgField& msg);
    // A push code of the private flow: orders, trades, exec orders, quotes,
    // their actions and match orders.
    static bool IsPrivateReturn(int funcNo);
    // A record that the dispatch keeps for the flow, with the push lock held:
    // onto the flow thread's queue, or, once the queue is finished, written
    // and flushed here.
    void Keep(const SOVFMsgField& msg);
    // Release, once the dispatch has let go of the push lock: wakes the flow
    // thread, waits until `deadline` for the records queued so far, then
    // finishes the queue (a record kept later is written by the dispatch)
    // and flushes.
    void FinishForRelease(std::chrono::steady_clock::time_point deadline);

private:
    // The sequence test of a numbered flow: b of field 2 ("x,b/c,y") at or
    // above the flow's mark, received live, and not the first such record
    // since the login (which clears `firstDelivery` instead).
    static bool IsLiveSequence(const SOVFMsgField& msg, int mark, std::atomic<uint8_t>& firstDelivery);
    // Appends under the writer's section, whatever the writing flag says.
    void AppendLocked(const SOVFMsgField& msg);

    SApiInstanceInfo& m_info;
    CTraderQueues* m_pQueues;

    // Single words read and written by several threads without a lock.
    std::atomic<uint8_t> m_bPrivateFirstDelivery{1};
    std::atomic<uint8_t> m_bPublicFirstDelivery{1};
    // 0 from the start of a login, and from a loss of the connection, until
    // that login has emptied the tables and taken the flow numbers it
    // resumes from; 1 otherwise.
    std::atomic<uint8_t> m_bLiveAccepted{1};
    std::atomic<int32_t> m_nPrivateResumeType{0};
    std::atomic<int32_t> m_nPublicResumeType{0};
    std::atomic<uint64_t> m_nCounter{0};  // key and sequence of the next flow record
    std::atomic<int32_t> m_nPrivateFlowSeq{0};
    std::atomic<int32_t> m_nPublicFlowSeq{0};
    std::atomic<int32_t> m_nPrivateSeqMark{0};
    std::atomic<int32_t> m_nPublicSeqMark{0};
    // The flow numbers that the last resume check named (see IsFromBeforeLogin).
    std::atomic<int32_t> m_nPrivateResumedFrom{0};
    std::atomic<int32_t> m_nPublicResumedFrom{0};
    std::atomic<uint8_t> m_bWriting{0};  // 1 while delivered messages are appended

    CIndexFileQueue m_File;
    // Held across the writing flag's test and the append, and across the
    // flag's clearing and the close at a login, so that no record of the
    // earlier login slips into the flow after the next login closed it.
    CSectionLock m_csWrite;
    std::atomic<int> m_nQueued{0};  // records of the dispatch not yet written by the flow thread
    // Set by FinishForRelease once the queued records are written: the
    // dispatch writes what it keeps itself from then on.
    std::atomic<bool> m_bFinished{false};
    // The trading day of the last login, whose flow the numbers count (empty
    // before the first). Trade request thread only.
    std::string m_day;
};

}  // namespace ov
