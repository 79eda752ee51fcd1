// CTraderDataMgr: one interface instance's memory. It has no thread of its
// own. It is made of parts, each owning its members and its lock:
//
//   m_Front, CFrontConnect: the registered fronts and name servers, the
//       portal user, the front in use and the portal's use. Lock: its
//       section (portal user, front in use); the portal event.
//   m_Refs, CReferenceData: the exchange, instrument, trading-code and
//       account tables, the trading times, the login answer's flag and the
//       withdraw quota. Locks: the trading-times section; the four getters'
//       sections.
//   m_Flow, CFlowKeeper: the flow file, its counter, numbers and marks, and
//       the delivery filter's words. Lock: the flow writer's section.
//   m_Answers, CLocalAnswers: local rejects, the instrument query's answer
//       and the user-product URL record. Lock: its section (the record).
//   m_Login, CLoginRecord: the login information and key, and the account
//       password. Lock: its section.
//   m_KnownRefs, CKnownRefs: the references known before a login. Lock:
//       its section.
//   m_CombPositions, CCombPositions: the combination positions. Lock: its
//       section.
//
// The data manager itself holds the order, exec-order, quote, trade,
// match-order and trade-flow tables, the state section (m_csState: State,
// SessionNo and LoginText of the instance block) and the push lock
// (m_csPush); and it runs what spans its parts: the connect step, the login
// synchronisation chain, the flow resume after a login, and the push
// dispatch with its return decoders.
//
// Ownership: the interface instance creates its data manager and deletes
// it; the context's instance block, callbacks and queues belong to others
// and outlive it. The data manager owns its parts, its tables, their
// records and (in CFlowKeeper) the flow-file queue.
//
// Threads: registration and request methods call it on the application's
// threads; the connect, trade request, query, decoder, return and flow
// threads call it too. The tables lock themselves; every other member is
// guarded by its own critical section or is a single atomic word. Accessors
// of values that another thread may rewrite return copies.
//
// Lock order, outermost first:
//   1. the push lock (m_csPush, PushLock). The push dispatch holds it while
//      it applies one return (decoders and the application's callbacks);
//      the request methods' reference check (GetMaxOrderRef) holds it
//      around its table scans; the release tests it. It is recursive, so a
//      callback may make a request that takes it again.
//   2. any one of the leaf locks, with the push lock or with nothing held:
//      - each table's own lock (a reference-data getter's section is let go
//        before its table's lock is taken);
//      - the state section (m_csState);
//      - CFrontConnect's section, and its portal event's lock (taken alone,
//        at Release);
//      - CReferenceData's trading-times section and its getters' sections;
//      - CFlowKeeper's flow writer's section, which the flow-file queue's
//        own lock follows;
//      - the sections of CLocalAnswers, CLoginRecord, CKnownRefs and
//        CCombPositions.
// No leaf lock is held while another lock of the data manager is taken, and
// the push lock is never taken while a leaf lock is held. The dispatch
// queues its flow records with the push lock held, and the flow thread that
// empties that queue takes no lock of the data manager but the flow
// writer's, so the wait for room ends.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "OVTradeAPI.h"
#include "datamgr/comb_positions.h"
#include "datamgr/flow_keeper.h"
#include "datamgr/front_connect.h"
#include "datamgr/internal_records.h"
#include "datamgr/known_refs.h"
#include "datamgr/local_answers.h"
#include "datamgr/login_record.h"
#include "datamgr/reference_data.h"
#include "datamgr/tables.h"
#include "foundation/index_file_queue.h"
#include "foundation/locks.h"
#include "foundation/text_util.h"
#include "protocol/instance_info.h"
#include "protocol/msg_field.h"
#include "protocol/trader_queues.h"

namespace ov {

// What the data manager is given by its interface instance. None of the
// pointers is owned; info and callbacks must be set, queues may be NULL
// (nothing is then queued).
struct SDataMgrContext {
    SApiInstanceInfo* info = nullptr;
    SInstanceCallbacks* callbacks = nullptr;
    CTraderQueues* queues = nullptr;
    std::string flowPath;  // directory of the log and flow files
};

class CTraderDataMgr {
public:
    explicit CTraderDataMgr(const SDataMgrContext& context);
    // Closes the flow file first, which writes its buffered records.
    virtual ~CTraderDataMgr();
    CTraderDataMgr(const CTraderDataMgr&) = delete;
    CTraderDataMgr& operator=(const CTraderDataMgr&) = delete;

    // ---------------------------------------------------------------- context
    [[nodiscard]] SApiInstanceInfo& Info() const { return *m_pInstanceInfo; }
    [[nodiscard]] SInstanceCallbacks& Callbacks() const { return *m_pCallbacks; }
    [[nodiscard]] bool Released() const { return m_pCallbacks != nullptr && m_pCallbacks->released.load(); }
    // What a producer of this instance waits on: it gives up once it turns
    // true (never, for a data manager without callbacks).
    [[nodiscard]] const std::atomic<bool>& ReleasedFlag() const
    {
        static const std::atomic<bool> never{false};
        return m_pCallbacks != nullptr ? m_pCallbacks->released : never;
    }
    [[nodiscard]] CTraderQueues* Queues() const { return m_pQueues; }

    // ------------------------------------------------------- instance state
    // State is written under m_csState; GetState reads its low byte.
    void SetState(int state);
    [[nodiscard]] int GetState() const;
    // SessionNo := sessionNo; LoginText := text, at most 400 characters.
    void SetSessionInfo(int sessionNo, const char* text);
    // Called by the login handler before it logs in. Private returns
    // received from the gateway before this login's flow resume has emptied
    // the tables (and, with numbered flows, taken the numbers it asks to
    // resume from) are dropped untold: the rebuild after the login brings
    // them again, so telling them now would tell them twice, and with
    // numbered flows their numbers would make the resume skip what came
    // before them. The quick resume without numbered flows tells nothing
    // that the rebuild brings, so it drops nothing and takes every return as
    // it comes. Also set by a loss of the connection, until the next login.
    // Any thread.
    void HoldLiveReturns() { m_Flow.HoldLiveReturns(); }
    [[nodiscard]] std::string LoginText() const;

    // The front in use (written by the connect step).
    [[nodiscard]] SOVFFrontAddressField CurrentFront() const { return m_Front.CurrentFront(); }
    void SetCurrentFront(const SOVFFrontAddressField& front) { m_Front.SetCurrentFront(front); }

    // Copies the record and makes its LoginKey ("broker|product|user|password",
    // cut to 128 characters). The key in the given record is ignored.
    void SetLoginInfo(const SLoginInfo& info) { m_Login.Set(info); }
    [[nodiscard]] SLoginInfo LoginInfo() const { return m_Login.Get(); }
    [[nodiscard]] std::string LoginKey() const { return m_Login.Key(); }

    // The trading day and exchange times (filled by the login synchronisation).
    [[nodiscard]] STradingTimes TradingTimes() const { return m_Refs.TradingTimes(); }
    void SetTradingTimes(const STradingTimes& times) { m_Refs.SetTradingTimes(times); }
    [[nodiscard]] std::string TradingDay() const { return m_Refs.TradingDay(); }

    // The fifth character of field 17 of the login answer.
    [[nodiscard]] char GetLoginAnswerFlag() const { return m_Refs.LoginAnswerFlag(); }
    void SetLoginAnswerFlag(char flag) { m_Refs.SetLoginAnswerFlag(flag); }

    // The withdraw quota of the last quota answer (0 before one).
    [[nodiscard]] double GetWithdrawQuota() const { return m_Refs.WithdrawQuota(); }
    void SetWithdrawQuota(double quota) { m_Refs.SetWithdrawQuota(quota); }

    // The flow and delivery words (CFlowKeeper; see the flow and push sections).
    [[nodiscard]] bool PrivateFirstDelivery() const { return m_Flow.PrivateFirstDelivery(); }
    [[nodiscard]] bool PublicFirstDelivery() const { return m_Flow.PublicFirstDelivery(); }
    [[nodiscard]] int PrivateResumeType() const { return m_Flow.PrivateResumeType(); }
    [[nodiscard]] int PublicResumeType() const { return m_Flow.PublicResumeType(); }
    [[nodiscard]] uint64_t FlowCounter() const { return m_Flow.Counter(); }
    [[nodiscard]] bool FlowWriting() const { return m_Flow.Writing(); }
    [[nodiscard]] int PrivateFlowSeq() const { return m_Flow.PrivateFlowSeq(); }
    [[nodiscard]] int PublicFlowSeq() const { return m_Flow.PublicFlowSeq(); }
    [[nodiscard]] int PrivateSeqMark() const { return m_Flow.PrivateSeqMark(); }
    [[nodiscard]] int PublicSeqMark() const { return m_Flow.PublicSeqMark(); }

    // The flow-file queue (opened, written and read by the flow operations).
    [[nodiscard]] CIndexFileQueue& FlowFile() { return m_Flow.File(); }

    // The push lock: held by the push dispatch while it applies a return to
    // the tables, and by the request methods' reference checks.
    [[nodiscard]] CSectionLock& PushLock() { return m_csPush; }

    // ---------------------------------------------------------------- tables
    // The table objects live as long as the data manager; they lock themselves.
    CFrontAddressTable& FrontTable() { return m_Front.FrontTable(); }
    CNsAddressTable& NsTable() { return m_Front.NsTable(); }
    CExchangeInfoTable& ExchangeTable() { return m_Refs.ExchangeTable(); }
    CInstrumentInfoTable& InstrumentTable() { return m_Refs.InstrumentTable(); }
    CTradingCodeTable& TradingCodeTable() { return m_Refs.TradingCodeTable(); }
    CAccountInfoTable& AccountTable() { return m_Refs.AccountTable(); }
    COrderTable& OrderTable() { return m_OrderTable; }
    CExecOrderTable& ExecOrderTable() { return m_ExecOrderTable; }
    CQuoteTable& QuoteTable() { return m_QuoteTable; }
    CTradeTable& TradeTable() { return m_TradeTable; }
    CMatchOrderTable& MatchOrderTable() { return m_MatchOrderTable; }
    CTradeFlowTable& TradeFlowTable() { return m_TradeFlowTable; }

    // ------------------------------------ references known before a login
    // A gateway may give a login the session number of the login before it,
    // so that references of the session may be an earlier login's. For the
    // trading day the data manager keeps the largest reference (as an
    // integer) of each front and session that it knows of: those its
    // requests sent, and those of returns replayed from the flow file or
    // received while a login synchronised. Any thread; the map has its own
    // critical section, taken after the push lock when both are held.
    //
    // A request of (front, session) sends `ref`: an order, exercise, quote,
    // request-for-quote or match-order reference. Application threads.
    void NoteSentRef(int front, int session, std::string_view ref) { m_KnownRefs.NoteSent(front, session, ref); }
    // A record keyed (front, session, ref) existed before this login.
    void NoteEarlierRef(int front, int session, std::string_view ref) { m_KnownRefs.NoteEarlier(front, session, ref); }
    // NoteEarlierRef with the key of an order-type return, or of a fill's
    // order when the fill's line names it. Return thread.
    void NoteEarlierReturn(const SOVFMsgField& msg);
    // The largest reference of this login's front and session known before
    // the login: taken when its flow resume begins (ResetForLogin), raised
    // by NoteEarlierRef since. A reference above it was placed by this login.
    [[nodiscard]] int EarlierRefOfThisLogin() const { return m_KnownRefs.EarlierOfThisLogin(); }

    // The largest reference (as an integer) of the orders, exec-orders and
    // quotes of this front and session; 0 when there is none. Under the push
    // lock, so that no return is half applied meanwhile.
    [[nodiscard]] int GetMaxOrderRef(int front, int session);

    // Keeps a trade or match-order push for the replay. The same key again
    // overwrites the kept message, except one replayed from the flow file
    // with one that is not: the flow's copy is what the application was told
    // (a resume type that tells no replayed return must not tell it again
    // through the trade query's copy), and it keeps its place. The key's
    // exchange and number are the caller's; its push code is the message's
    // FuncNo, whatever `key` holds.
    void AddTradeFlow(const STradeFlowKey& key, const SOVFMsgField& msg);
    // Pushes every kept message, in first-seen order, onto the return queue
    // (3 s wait each; a message whose push times out is lost).
    void ReplayTradeFlow();

    // ------------------------------------------------------------- addresses
    // Parse the text and add it to its table (the same text again overwrites
    // in place). Malformed texts are stored as parsed; nothing is reported.
    void RegisterFront(const char* address) { m_Front.RegisterFront(address); }
    void RegisterNameServer(const char* address) { m_Front.RegisterNameServer(address); }
    void RegisterPortalUserInfo(const OrvantisAPI::COVPortalUserInfoField* info)
    {
        m_Front.RegisterPortalUserInfo(info);
    }
    [[nodiscard]] OrvantisAPI::COVPortalUserInfoField PortalUserInfo() const { return m_Front.PortalUserInfo(); }

    // ----------------------------------------- local answers and look-ups
    // Queues a local error answer for a request that is not sent: a copy of
    // msg with ErrorID := code, ErrorMsg := the code's text (funcName in
    // place of "%s") and an empty Text, on answerQueue (TQ_QRY_RSP for a
    // query function, TQ_TRADE_RSP for a trade function) with a 100 ms wait.
    // Returns -code, also when the answer could not be queued.
    int RejectRequest(const SOVFMsgField& msg, const char* funcName, int code, int answerQueue)
    {
        return m_Answers.RejectRequest(msg, funcName, code, answerQueue);
    }
    // The text of a reject code, with funcName in place of "%s".
    static std::string RejectText(int code, const char* funcName) { return CLocalAnswers::RejectText(code, funcName); }

    // Answers an instrument query from the instrument table: one
    // OnRspQryInstrument per selected instrument (the last flagged), or one
    // with no record, and one call-log line. Decoder thread.
    void AnswerQryInstrument(const SOVFMsgField& msg) { m_Answers.AnswerQryInstrument(msg); }

    // The conditional-order status code for the gateway's two characters.
    static char MapCondOrderStatus(char c, char c2);

    // Look-ups for the request builders and decoders (CReferenceData); ""
    // when unknown.
    [[nodiscard]] std::string GetInstrumentExchangeCode(const char* instrumentID)
    {
        return m_Refs.InstrumentExchangeCode(instrumentID);
    }
    [[nodiscard]] std::string GetInstrumentProductID(const char* instrumentID)
    {
        return m_Refs.InstrumentProductID(instrumentID);
    }
    [[nodiscard]] std::string GetInstrumentExchangeInstID(const char* instrumentID)
    {
        return m_Refs.InstrumentExchangeInstID(instrumentID);
    }
    [[nodiscard]] std::string GetExchangeCodeByID(const char* exchangeID)
    {
        return m_Refs.ExchangeCodeByID(exchangeID);
    }
    [[nodiscard]] std::string GetExchangeNoByCode(const char* exchangeCode)
    {
        return m_Refs.ExchangeNoByCode(exchangeCode);
    }
    // The trading code at the exchange of this gateway code: of kind
    // hedgeFlag, or of kind '1' in system mode 3.
    [[nodiscard]] std::string GetClientID(const char* exchangeCode, char hedgeFlag)
    {
        return m_Refs.ClientID(exchangeCode, hedgeFlag);
    }

    // The combination-position map (filled by the open-combination-position
    // query, emptied at each login).
    void AddCombPosition(const SCombPositionKey& key, const OrvantisAPI::COVInvestorOpenCombinePositionField& leg)
    {
        m_CombPositions.Add(key, leg);
    }
    // Names every combination "<strategy> <leg1>&<leg2>..." (legs by LegID),
    // stored in its first leg's CombInstrumentID.
    void BuildCombInstrumentNames() { m_CombPositions.BuildNames(); }
    [[nodiscard]] std::string GetCombInstrumentName(const SCombPositionKey& key) const
    {
        return m_CombPositions.Name(key);
    }
    bool CopyCombPositions(CCombPositionMap& out) const { return m_CombPositions.CopyTo(out); }
    void ClearCombPositions() { m_CombPositions.Clear(); }

    // The user-product URL record (all zero until set).
    [[nodiscard]] OrvantisAPI::COVUserProductUrlField GetUserProductUrlInfo() const
    {
        return m_Answers.UserProductUrl();
    }
    void SetUserProductUrlInfo(const OrvantisAPI::COVUserProductUrlField& info) { m_Answers.SetUserProductUrl(info); }

    // ======================================== front connection and portal
    // (the part CFrontConnect; the connect step announces what it finds)

    // Finds a gateway (CFrontConnect::FindFront): the first entry of the
    // portal library's switch list when name servers are registered, else
    // (or when the portal gives none) the first registered front that
    // answers a test on the query connection, in registration order. Found:
    // it becomes the current front, the state 3, and OnFrontConnected is
    // called. Not found while any address is registered: after 500 ms the
    // connect message is posted again. Connect thread only; the 500 ms sleep
    // holds that thread.
    void ConnectFront();
    // Hands the proxy of the first name server and the hosts of the first 16
    // to the portal library with the login-mode character. Only while the
    // state is 0 and name servers are registered (else 0 and nothing done).
    // The library's result: 0 when it took them. Application thread (Init).
    int InitPortal() { return m_Front.InitPortal(); }
    // Ends this instance's use of the portal library once InitPortal has run
    // for it. Application thread (Release).
    void ExitPortal() { m_Front.ExitPortal(); }

    // ================================================ login synchronisation
    // (operations of the synchronisation chain run after a login)

    // The steps of the chain, run one after another by the login handler on
    // the trade request thread, each a synchronous exchange on the trade
    // connection: 0, or the transport's code or the gateway's error number.
    int QuerySystemParams();      // 9901: FrontNo, SysMode, Pa5457
    int QueryExchanges();         // 6038: the exchange table
    int QueryTradingTimes();      // 6030, 6037: trading day, login and exchange times
    int QueryInstruments();       // 6168, 6105, 6018: the instrument table
    int QueryTradingCodes();      // 6040: the trading-code table
    int QueryAccountRegisters();  // 6042: the account table (never fails a login)
    // After an accepted login: the steps above, then the flow resume with
    // the post-login queries. nullptr when all went through; else the GBK
    // text that the login answer carries (ErrorID 1) for the first step that
    // failed, and the later steps have not run. The state is not changed.
    const char* SynchroniseAfterLogin(const SOVFMsgField& loginAnswer);
    // 6052 on `connection`: a "Y" answer stores field 4 as the withdraw
    // quota. false only for a transport error. Query request thread.
    bool QueryWithdrawQuota(int connection);

    // ===================================================== flow file and resume
    // (subscription, flow writing, replay and the post-login queries)

    // which 1: the private flow's resume type; any other: the public flow's.
    void SubscribeTopic(int resumeType, int which) { m_Flow.Subscribe(resumeType, which); }
    // "<UserID>_ov<SysMode><Pa5457>_", cut to 19 characters: the flow files
    // are <prefix><InstanceNo>_<k>.idx/.dat in the flow directory.
    [[nodiscard]] std::string FlowFilePrefix() const;
    // Opens the flow file of this user, mode, flag and instance
    // (CIndexFileQueue::kModeRead or kModeWrite).
    bool OpenFlowFile(int mode, bool truncate);
    // While flow writing is on, appends the whole record with key and
    // sequence = the flow counter, then counts it. Always true.
    bool WriteFlowRecord(const SOVFMsgField& msg) { return m_Flow.WriteRecord(msg); }
    // Flow thread: writes a record that the push dispatch queued.
    void WriteQueuedFlowRecord(const SOVFMsgField& msg) { m_Flow.WriteQueuedRecord(msg); }
    // Release, once its callbacks are off: waits (at most limit in all) for
    // a return being delivered on another thread and then for the flow
    // records queued before, so that whatever the application was told is
    // in the flow file, in the order told, before the instance leaves the
    // registry. From inside a callback of the return thread it waits for the
    // queued records only; the record of that callback is written by the
    // dispatch itself, after them. The records are on disk when it returns.
    void FinishFlowForRelease(std::chrono::milliseconds limit);
    // Writes the flow records buffered so far to disk, and when that fails
    // tries once more before it returns.
    void FlushFlowFile() { m_Flow.Flush(); }
    // Start of every login: writing off, flow file closed, both
    // first-delivery flags set, the order, exec-order, quote, trade,
    // match-order and trade-flow tables and the combination positions
    // emptied; the references known of the login's session taken (a new
    // trading day forgets those of the day before).
    void ResetForLogin();
    // Raises the flow sequence numbers and marks from field 2 ("a,b/c,d") of
    // a push line of the public (field 1 = 1) or private (2) flow; they only
    // grow within a trading day (a login on a new day starts them from 0).
    // Trade request thread (replay) and return thread (live pushes), only
    // while Pa5457 is 1.
    void UpdateFlowSequences(const SOVFMsgField& msg) { m_Flow.UpdateSequences(msg); }
    // true for a push line that the numbered flows place before this login:
    // its number in the flow that field 1 names is above 0 and at most the
    // number that the login's resume check named for that flow, so the
    // gateway sends it again as kept before (the flow file holds it too).
    // Any thread.
    [[nodiscard]] bool IsFromBeforeLogin(const SOVFMsgField& msg) const { return m_Flow.IsFromBeforeLogin(msg); }
    // Last step of the login: replays the flow file of the same trading day
    // and login text onto the return queue (source 2000), or starts a fresh
    // one, queues the login answer as the flow's first record, then queues
    // the post-login queries. The flow sequence numbers and marks start
    // from 0 when the trading day is not that of the login before. false
    // fails the login. Trade request thread.
    bool ResumeFlowAfterLogin(const SOVFMsgField& loginAnswer);
    // Pa5457 1: the 5457 resume check, then the combined-position load;
    // otherwise the re-synchronisation queries (instrument states, orders,
    // exec orders, match orders and trades unless the private resume type is
    // 2, combined positions) on the query request queue, source 2001. false
    // when the check fails or a message cannot be queued.
    bool QueuePostLoginChain();

    // ============================================= push dispatch and returns
    // (dispatch, delivery filter, return and notice decoders)
    //
    // Return thread only, one record at a time. The decoders update the
    // tables whoever is told; the application's callbacks are made with the
    // push lock held, only for registered callback objects and only when
    // the delivery filter allows.

    // Applies one record of the return queue under the push lock: the
    // decoder of its push code, then the flow queue when the flow rules keep
    // the record. A decoder may change the record (a fill whose order is
    // unknown leaves as a re-query).
    void DispatchRtn(SOVFMsgField& msg);
    // Whether the application is told of this record, by its push code's
    // class, the resume types, its source and the flow sequence marks. With
    // numbered flows it swallows the first live record after a login that
    // passes the sequence test, clearing that flow's first-delivery flag.
    bool ShouldDeliver(const SOVFMsgField& msg) { return m_Flow.ShouldDeliver(msg); }

    // Reserved of a fill on its way to the fetch of its order (61452 on the
    // query request queue) and back: the fetch handler posts the record
    // again unchanged, and a fill that returns marked and still without its
    // order is dropped, so each fill is re-queried at most once.
    static constexpr int32_t kTradeRequeried = Msg::FetchTradeOrder;

private:
    // Members, in the order in which they are built.
    SApiInstanceInfo* m_pInstanceInfo;
    SInstanceCallbacks* m_pCallbacks;
    CTraderQueues* m_pQueues;
    std::string m_flowPath;

    // The flow file, its counters and sequence marks, and the delivery
    // filter's words.
    CFlowKeeper m_Flow{*m_pInstanceInfo, m_pQueues, m_flowPath};
    CLoginRecord m_Login;  // the login information, its key and the account password

    // The exchange, instrument, trading-code and account tables, the trading
    // times, the login answer's flag and the withdraw quota.
    CReferenceData m_Refs{*m_pInstanceInfo};
    COrderTable m_OrderTable{500};
    CExecOrderTable m_ExecOrderTable{500};
    CQuoteTable m_QuoteTable{500};
    CTradeTable m_TradeTable{300};
    CMatchOrderTable m_MatchOrderTable{300};
    CTradeFlowTable m_TradeFlowTable{600};

    CCombPositions m_CombPositions;

    mutable CSectionLock m_csState;  // State, SessionNo and LoginText of the instance block
    mutable CSectionLock m_csPush;   // the push lock (see the lock order)

    // Local rejects, the instrument query's answer and the user-product URL.
    CLocalAnswers m_Answers{m_pCallbacks, m_pQueues, m_Refs.Instruments()};
    // The addresses, the portal and the front in use.
    CFrontConnect m_Front{*m_pInstanceInfo, m_pCallbacks};
    CKnownRefs m_KnownRefs{*m_pInstanceInfo};  // see NoteSentRef

    // ============================= members: push dispatch and returns
    // The return decoders: true when the record was taken, false when it
    // was dropped (stale, duplicate, refused by the filter) or sent to be
    // re-queried. Only DispatchRtn calls them, with the push lock held.
    bool OnRtnOrderPush(SOVFMsgField& msg);       // 16002, 16004
    bool OnRtnCombOrderPush(SOVFMsgField& msg);   // 16008, 16009
    bool OnRtnExecOrderPush(SOVFMsgField& msg);   // 16012, 16013
    bool OnRtnQuotePush(SOVFMsgField& msg);       // 16014, 16015
    bool OnRtnMatchOrderPush(SOVFMsgField& msg);  // 16016
    bool OnRtnTradePush(SOVFMsgField& msg);       // 16005
    bool OnRtnCondOrderPush(SOVFMsgField& msg);   // 16003
    bool OnRtnNoticePush(SOVFMsgField& msg);      // 16006, by its kind:
    bool OnRtnInstrumentStatusPush(SOVFMsgField& msg);
    bool OnForcedLogout(SOVFMsgField& msg);
    bool OnRtnTransferPush(SOVFMsgField& msg);
    bool OnRtnTradingNoticePush(SOVFMsgField& msg);
    bool OnFrontDisconnectedPush(SOVFMsgField& msg);  // 16007

    // Closes both connections, state 6, OnFrontDisconnected(0x2002) and a
    // reconnect request; nothing when the state is 6 already.
    void Disconnect(SOVFMsgField& msg, bool connectionLost);

    // ================================================================ answers
    // What the trade-answer decoders change in the login information.
public:
    // Password := the new password (at most 40 characters), and LoginKey
    // rebuilt with it: the key carries the password into every later command
    // and the next query connection's login. Trade answer thread.
    void SetLoginPassword(const char* password) { m_Login.SetPassword(password); }
    // The trading account's password after a change (empty until one).
    void SetTradingAccountPassword(const char* password) { m_Login.SetTradingAccountPassword(password); }
    [[nodiscard]] std::string TradingAccountPassword() const { return m_Login.TradingAccountPassword(); }
};

}  // namespace ov
