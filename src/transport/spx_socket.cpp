/*
 * Carries one connection from dialling to login, exchanges requests and answers, and restores the
 * line after a drop. Open starts a session, tries the servers with connect, handshake and login,
 * and then hands reading to the receive thread; SendToServer sends on the caller's thread and
 * waits on the answer queue which that thread fills. Close ends the session by raising m_closes,
 * and steps still under way stop at their next session test. m_openLock keeps Open, TestServer,
 * Reconnect and the end of StopConnect apart; m_sendLock covers packing and sending.
 */
#include "transport/spx_socket.h"

#include <chrono>
#include <cstring>

#include "foundation/gbk.h"
#include "foundation/idle_policy.h"
#include "foundation/slist.h"
#include "foundation/text_util.h"
#include "transport/host_identity.h"
#include "transport/receive_thread.h"
#include "transport/transport_errors.h"
#include "transport/transport_log.h"

namespace ov::transport {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxText = 8192;

// The cut comes before the trim, so leading blanks use up the length: with maxLength 3, two blanks
// and "ab" give "a".
std::string Field(CSList& list, int index, size_t maxLength)
{
    std::string s = list.GetAt(index);
    if (s.size() > maxLength) {
        s.resize(maxLength);
    }
    // trimmed of blanks at both ends
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) {
        return {};
    }
    const size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// Field `index` of a '|'-separated line as Field reads it from the parsed
// list, found without parsing the rest of the line.
std::string_view FieldOfLine(std::string_view line, int index, size_t maxLength)
{
    // Steps over one bar per field: for index 2 in A|7|00|x the start ends up at 00. A line with
    // too few bars gives an empty field. The result points into the caller's line and lives no
    // longer than it.
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t bar = line.find('|', start);
        if (bar == std::string_view::npos) {
            return {};
        }
        start = bar + 1;
    }
    // For the last field find returns npos, and npos less start still reaches past the end, so
    // substr takes the rest. The cut precedes the trim, as in Field, because IsMatchAnswer
    // compares results of both.
    std::string_view field = line.substr(start, line.find('|', start) - start).substr(0, maxLength);
    const size_t b = field.find_first_not_of(' ');
    if (b == std::string_view::npos) {
        return {};
    }
    return field.substr(b, field.find_last_not_of(' ') - b + 1);
}

std::string Join(const CSList& list)
{
    char out[kMaxText];
    list.GetBuff(out, sizeof out, false);
    return out;
}

// The buffer ends in a zero whatever the length: size 8 takes seven characters. An empty text
// clears it.
void CopyOut(std::string_view text, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return;
    }
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Waits read a negative time as no limit, so a deadline already past must give 0 and not the
// negative difference. Part of a millisecond also counts as 0.
int Remaining(Clock::time_point deadline, bool forever)
{
    if (forever) {
        return -1;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

CSpxSocket::CSpxSocket(int index, STransportContext& context)
    : m_nIndex(index),
      m_context(context),
      m_pAnswerQueue(std::make_unique<CCmdQueue>((std::string(OV_GBK("数据队列")) + std::to_string(index)).c_str(),
                                                 context.param.nAnswerQueueSize))
{
    m_socket.SetSendTimeout(static_cast<int>(context.param.nTimeOut));
}

CSpxSocket::~CSpxSocket()
{
    // The receive thread works on this object through a plain pointer, so it must have been joined
    // before the members go.
    if (State() != ConnState::Idle) {
        StopConnect();
    }
    m_socket.Close();
}

void CSpxSocket::SetState(int newState, bool force)
{
    // The callback runs under this lock, so changes are reported in the order they happen. The
    // lock is recursive, so a SetState reached from the callback on the same thread does not
    // block.
    std::lock_guard<std::recursive_mutex> lock(m_stateLock);
    const int old = m_nState.exchange(newState);
    if (m_bNotify && m_context.param.pOnStateChange != nullptr && (old != newState || force)) {
        m_context.param.pOnStateChange(m_nIndex, old, newState);
    }
    // The event is the opposite of the logged-in state. Waits in SendToServer and ExchangeLoopback
    // take it as an exit event, so losing the login wakes them.
    if (newState == ConnState::LoggedIn) {
        m_hNotLoggedIn.Reset();
    } else {
        m_hNotLoggedIn.Set();
    }
}

int CSpxSocket::StartConnect()
{
    if (State() != ConnState::Idle) {
        return Err::AlreadyStarted;
    }
    std::lock_guard<std::mutex> thread(m_threadLock);
    if (!m_pReceiveThread) {
        m_pReceiveThread = std::make_unique<CReceiveThread>(this);
    }
    if (!m_pReceiveThread->Start()) {
        m_pReceiveThread.reset();
        return Err::StartFailed;
    }
    // Returns when the new thread has taken the command, so a connection in state Started has a
    // reader that already runs its loop.
    m_pReceiveThread->Notify(CReceiveThread::Idle);
    SetState(ConnState::Started);
    return Err::Ok;
}

int CSpxSocket::StopConnect()
{
    const int state = State();
    if (state < ConnState::Started || state > ConnState::Reconnecting) {
        return Err::StopFailed;
    }
    // Set before the thread is stopped: it makes an Open or a test under way give up, and keeps
    // EnsureReceiveThread from replacing the thread that is about to end.
    m_stopping = true;
    std::unique_lock<std::mutex> thread(m_threadLock);
    if (m_pReceiveThread) {
        // Ends a connect or a read under way in the thread too.
        m_pReceiveThread->Notify(CReceiveThread::Exit, true);
        const auto start = Clock::now();
        while (!m_pReceiveThread->IsFinished() && Clock::now() - start < std::chrono::milliseconds(1000)) {
            CThreadBase::Sleep(5);
        }
        if (!m_pReceiveThread->IsFinished()) {
            LogPrintf(0, "stop %s timeout", m_pReceiveThread->Name());
        }
        // The 1,000 ms above only decide whether a timeout is logged; Join still waits for the
        // end, since the object is deleted further down.
        m_pReceiveThread->Join();
    }
    thread.unlock();  // an Open that closes first needs it
    // An Open or a test on another thread still uses the receive thread's
    // object: its waits are cut until it has given up.
    std::unique_lock<std::mutex> serialised(m_openLock, std::defer_lock);
    // One cancel is not enough, as the other thread may enter its next wait just after it. It is
    // repeated until m_openLock comes free.
    while (!serialised.try_lock()) {
        m_socket.Cancel();
        CThreadBase::Sleep(2);
    }
    // Taken after m_openLock, the order Open uses too. Holding m_threadLock while waiting for
    // m_openLock would leave both threads stuck.
    thread.lock();
    m_pReceiveThread.reset();
    thread.unlock();
    CloseSocket();
    SetState(ConnState::Idle);
    m_stopping = false;
    return Err::Ok;
}

void CSpxSocket::CloseSocket()
{
    m_socket.Close();
}

bool CSpxSocket::EnsureReceiveThread()
{
    std::lock_guard<std::mutex> thread(m_threadLock);
    // Only a thread that has ended is replaced. A connection that was never started has none, and
    // the result is false.
    if (m_pReceiveThread && m_pReceiveThread->Ended() && !m_stopping) {
        // It ended on an exception (an exit comes only from StopConnect):
        // this open or test gets a new one, idle as StartConnect leaves it.
        m_pReceiveThread.reset();
        auto fresh = std::make_unique<CReceiveThread>(this);
        if (!fresh->Start()) {
            return false;
        }
        fresh->Notify(CReceiveThread::Idle);
        m_pReceiveThread = std::move(fresh);
    }
    return m_pReceiveThread != nullptr;
}

bool CSpxSocket::NotifyReceiveThread(int command, bool cancelSocket)
{
    // Held while Notify waits, so the thread object cannot be deleted under the call.
    std::lock_guard<std::mutex> thread(m_threadLock);
    return m_pReceiveThread && m_pReceiveThread->Notify(command, cancelSocket);
}

int CSpxSocket::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        // Count and key change under one lock. Handshake reads both under it and so finds either a
        // live session with its own key or an ended one, never a live session with a cleared key.
        m_closes.fetch_add(1);
        m_sessionKey.fill(0);
    }
    // A connect, handshake, exchange or reconnect under way ends now.
    if (!NotifyReceiveThread(CReceiveThread::Idle, true)) {
        m_socket.Cancel();
    }
    CloseSocket();
    const int state = State();
    // Started means ready for the next Open. A connection that was not started keeps its state and
    // gives Failed.
    if (state >= ConnState::Started && state <= ConnState::Reconnecting) {
        SetState(ConnState::Started);
        return Err::Ok;
    }
    return Err::Failed;
}

void CSpxSocket::SetFieldPrefix(const char* prefix)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    // Null clears the prefix. At most 19 characters are kept, the limit MarkRequest also sets for
    // a combined field 5.
    m_fieldPrefix = prefix != nullptr ? std::string(prefix).substr(0, 19) : std::string();
}

void CSpxSocket::SetInitKey(const uint8_t key[24])
{
    // The key is copied and takes effect at the next Open that brings no key of its own; a session
    // under way keeps m_sessionKey.
    std::lock_guard<std::mutex> lock(m_settingsLock);
    if (key == nullptr) {
        m_InitKey.fill(0);
    } else {
        std::memcpy(m_InitKey.data(), key, m_InitKey.size());
    }
}

void CSpxSocket::SetReloginToken(const char* token)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_reloginToken = token != nullptr ? std::string(token).substr(0, 79) : std::string();
}

bool CSpxSocket::CheckServerParam(const SOVIServerParam* servers)
{
    // The checks work on a copy, so m_ServerParam is replaced only when at least one server has a
    // host.
    SOVIServerParam p = *servers;
    p.szProxyHost[sizeof(p.szProxyHost) - 1] = '\0';
    p.szProxyUser[sizeof(p.szProxyUser) - 1] = '\0';
    p.szProxyPassword[sizeof(p.szProxyPassword) - 1] = '\0';
    if (p.nProxyType != Proxy::None && p.szProxyHost[0] == '\0') {
        p.nProxyType = Proxy::None;
    }
    // Trimmed before the test below, so a user name of blanks alone does not turn Socks5 into
    // Socks5Auth.
    trim_spaces(p.szProxyUser);
    trim_spaces(p.szProxyPassword);
    if (p.nProxyType == Proxy::Socks5 && p.szProxyUser[0] != '\0') {
        p.nProxyType = Proxy::Socks5Auth;
    }
    bool any = false;
    for (auto& server : p.Servers) {
        server.szHost[sizeof(server.szHost) - 1] = '\0';
        if (server.szHost[0] == '\0') {
            server = SOVIServerEntry{};
        } else {
            any = true;
        }
    }
    if (!any) {
        LogPrintf(0, OV_GBK("[%d]没有一个可以使用的服务器的ip地址."), m_nIndex);
        return false;
    }
    m_ServerParam = p;
    return true;
}

bool CSpxSocket::PrepareOpen(const SOVIServerParam* servers, uint32_t protocolWord, const uint8_t* caKey, int caKeySize,
                             const char* loginCmd)
{
    // Everything an earlier Open left is cleared first, so a refused call leaves no old user, key
    // or command behind.
    m_ServerParam = SOVIServerParam{};
    m_loginCmd.clear();
    m_CAKey.clear();
    m_user.clear();
    m_password.clear();
    m_cServerKind = 0;
    m_szServerCode[0] = '\0';
    m_cServerFlag = 0;
    m_nProtocol = 0;
    m_nOptions = 0;

    const size_t len = loginCmd != nullptr ? std::strlen(loginCmd) : 0;
    CSList fields;
    bool isLogin = false;
    if (len >= 9 && len <= 511) {
        fields.Parse(loginCmd, '|');
        // Field 3 tells where the credentials stand: for 6011 and 5501 the user is field 6 and the
        // password field 7, for 61 they are fields 7 and 8. Other values are refused.
        const std::string func = fields.GetAt(3);
        if (func == "6011" || func == "5501") {
            m_user = Field(fields, 6, 19);
            m_password = Field(fields, 7, 19);
            isLogin = true;
        } else if (func == "61") {
            m_user = Field(fields, 7, 19);
            m_password = Field(fields, 8, 19);
            isLogin = true;
        }
    }
    if (!isLogin) {
        // The text may carry a password in either place; it never reaches the log.
        if (len > 0) {
            fields.Parse(loginCmd, '|');
            fields.SetAt(7, "********");
            fields.SetAt(8, "********");
        }
        LogPrintf(0, "[%d]szLoginCmd[%s] is not a Login Command.", m_nIndex, len > 0 ? Join(fields).c_str() : "");
        return false;
    }
    if (caKeySize < 0 || caKeySize > 8192) {
        LogPrintf(0, "[%d]CA_KeySize[%d] is out of range, reset to 0.", m_nIndex, caKeySize);
        caKeySize = 0;
    }
    // The upper 16 bits are options, the lower 16 the protocol: 0x00020001 gives option bit
    // 0x00020000 and protocol 1. An unknown protocol falls back to 0 and does not fail the call.
    m_nOptions = protocolWord & 0xFFFF0000u;
    int protocol = static_cast<int>(protocolWord & 0xFFFFu);
    if (!DescribeProtocol(protocol)) {
        LogPrintf(0, OV_GBK("[%d]不支持的通讯协议[%d]，reset to 0."), m_nIndex, protocol);
        protocol = 0;
    }
    m_loginCmd = loginCmd;
    if (caKeySize > 0 && caKey != nullptr) {
        m_CAKey.assign(caKey, caKey + caKeySize);
    }
    m_nProtocol = protocol;
    m_codec.SetProtocol(protocol);
    return CheckServerParam(servers);
}

int CSpxSocket::ConnectServer(uint32_t server, uint32_t timeoutMs)
{
    if ((m_nOptions & Option::TimedConnect) != 0 && timeoutMs != 0xFFFFFFFFu) {
        // The last digit carries the choice to the branch below: 3,000 becomes 3,001 and 3,009
        // also 3,001, and a remainder of 1 selects ConnectTimeout. A caller's own 3,001 does the
        // same without the option. The value for no limit is left alone.
        timeoutMs = (timeoutMs / 10) * 10 + 1;
    }
    const SOVIServerEntry& entry = m_ServerParam.Servers[server % 3];
    if (entry.szHost[0] == '\0') {
        return Err::NoConnect;
    }
    const auto port = static_cast<uint16_t>(entry.nPort);
    int r = 0;
    // The proxy comes before the timed connect, so with a proxy the last digit does not choose the
    // call.
    if (m_ServerParam.nProxyType >= Proxy::Socks4 && m_ServerParam.nProxyType <= Proxy::HttpAuth) {
        r = m_socket.ProxyConnect(entry.szHost, port, static_cast<int>(m_ServerParam.nProxyType),
                                  m_ServerParam.szProxyHost, static_cast<uint16_t>(m_ServerParam.nProxyPort),
                                  m_ServerParam.szProxyUser, m_ServerParam.szProxyPassword, timeoutMs);
    } else if (timeoutMs % 10 == 1 && timeoutMs != 0xFFFFFFFFu) {
        r = m_socket.ConnectTimeout(entry.szHost, port, timeoutMs);
    } else {
        r = m_socket.Connect(entry.szHost, port);
    }
    if (r == 0 && (m_nOptions & Option::NoDelay) != 0) {
        m_socket.SetNoDelay(true);
    }
    return r;
}

int CSpxSocket::ConnectAny(uint32_t session, const CManualEvent* exit1, const CManualEvent* exit2, uint32_t timeoutMs,
                           std::array<bool, 3>& tried)
{
    // Dialling starts at the current server and goes round: from 1 the order is 1, 2, 0.
    uint32_t i = m_ServerParam.nCurServer % 3;
    int result = Err::NoConnect;
    for (int step = 0; step < 3; ++step, i = (i + 1) % 3) {
        // True in tried means still to be tried. The flag is cleared before dialling, so when a
        // handshake fails and Open calls again, the search passes over that server and goes on
        // with the next.
        if (!tried[i]) {
            continue;
        }
        tried[i] = false;
        if (m_ServerParam.Servers[i].szHost[0] == '\0') {
            continue;
        }
        // Told to stop (a Close from another thread, an exit event): no
        // further server is dialled.
        if (m_stopping || !SessionLive(session) || (exit1 != nullptr && exit1->IsSet())) {
            return Err::Exit1;
        }
        if (exit2 != nullptr && exit2->IsSet()) {
            return Err::Exit2;
        }
        const auto start = Clock::now();
        result = ConnectServer(i, timeoutMs);
        if (result == 0) {
            m_ServerParam.nCurServer = i;
            return 0;
        }
        // Tested again because the event may have come during the connect; its code then replaces
        // the connect error.
        if (exit1 != nullptr && exit1->IsSet()) {
            return Err::Exit1;
        }
        if (exit2 != nullptr && exit2->IsSet()) {
            return Err::Exit2;
        }
        // The limit is measured per server. A quick refusal moves on to the next one, while an
        // attempt that used up its time ends the search.
        if (timeoutMs != 0xFFFFFFFFu && Clock::now() - start > std::chrono::milliseconds(timeoutMs)) {
            return result;
        }
    }
    return result;
}

bool CSpxSocket::SendFrame(const SPackedFrame& frame)
{
    if (!frame.ok()) {
        return false;
    }
    const int n = static_cast<int>(frame.bytes.size());
    // A partly sent frame counts as failed, as the other side could not find the next frame after
    // it.
    return m_socket.Send(frame.bytes.data(), n) == n;
}

bool CSpxSocket::ReceiveFrame(int timeoutMs, SOVIFrameHead& head, std::vector<uint8_t>& body)
{
    const bool forever = timeoutMs < 0;
    // One deadline covers head and body together, so a peer that sends slowly cannot stretch the
    // wait with every piece.
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    HeadBytes raw{};
    if (m_socket.ReceiveExact(raw.data(), static_cast<int>(raw.size()), Remaining(deadline, forever)) !=
        static_cast<int>(raw.size())) {
        return false;
    }
    if (CheckReceivedHead(raw, head) != EFrameError::None) {
        return false;
    }
    // The body on the wire may be longer than StoredLen because of the cipher's padding. The
    // padded length must be read in full, or the rest would be taken for the next head.
    body.assign(PaddedLength(head.StoredLen, head.CipherKind), 0);
    size_t got = 0;
    while (got < body.size()) {
        // ReceiveExact is asked for kMaxExactReceive bytes at most, so a longer body comes in
        // several pieces.
        const size_t chunk = std::min<size_t>(body.size() - got, CSSocket::kMaxExactReceive);
        const int left = Remaining(deadline, forever);
        if (!forever && left == 0) {
            return false;
        }
        if (m_socket.ReceiveExact(body.data() + got, static_cast<int>(chunk), left) != static_cast<int>(chunk)) {
            return false;
        }
        got += chunk;
    }
    return true;
}

bool CSpxSocket::MaySend(uint32_t session, const CManualEvent* exit1, const CManualEvent* exit2) const
{
    // Senders ask this while holding m_sendLock, directly before packing, so that a session ended
    // while they waited for the lock sends nothing more.
    return SessionLive(session) && !m_stopping && (exit1 == nullptr || !exit1->IsSet()) &&
           (exit2 == nullptr || !exit2->IsSet());
}

bool CSpxSocket::Handshake(int timeoutMs, uint32_t session, const CManualEvent* exit1, const CManualEvent* exit2)
{
    // Protocols without framing have no handshake and go straight to the login.
    if (!m_codec.Framed()) {
        return true;
    }
    SHandshakeIdentity id;
    std::string mac;
    id.identity1 = m_context.param.szIdentity1;
    id.identity2 = m_context.param.szIdentity2;
    id.clientId1 = m_context.clientId1;
    id.clientId2 = m_context.clientId2;
    std::string caId1;
    std::string caId2;
    if (m_CAKey.size() == 8192) {
        // A full key blob names the client identifiers itself.
        caId1.assign(reinterpret_cast<const char*>(m_CAKey.data()) + 8132, 30);
        // The two texts fill the last 60 bytes: 8132 + 30 = 8162 and 8162 + 30 = 8192, hence the
        // test for the exact size. Copying them into strings adds the end that strtoul needs.
        caId2.assign(reinterpret_cast<const char*>(m_CAKey.data()) + 8162, 30);
        id.clientId1 = static_cast<uint32_t>(std::strtoul(caId1.c_str(), nullptr, 10));
        id.clientId2 = static_cast<uint32_t>(std::strtoul(caId2.c_str(), nullptr, 10));
    }
    id.mac = m_context.macText;
    id.localIp = m_context.localIp;
    id.user = m_user;
    id.password = m_password;
    uint32_t sequence = 0;
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        {
            // The key and the session's life are read together: a handshake
            // that is sent at all goes under its Open's key.
            std::lock_guard<std::mutex> settings(m_settingsLock);
            if (!MaySend(session, exit1, exit2)) {
                return false;
            }
            m_codec.SetInitKey(m_sessionKey);
        }
        // Details of the server before are cleared, so a handshake that fails later on does not
        // leave them standing.
        m_cServerKind = 0;
        m_szServerCode[0] = '\0';
        m_cServerFlag = 0;
        const SPackedFrame frame = m_codec.PackHandshake(id);
        // Kept beyond the lock, because the answer is accepted only if it belongs to this number.
        sequence = frame.sequence;
        if (!SendFrame(frame)) {
            return false;
        }
    }
    SOVIFrameHead head;
    std::vector<uint8_t> body;
    // Read directly, without the assembler: during an Open the receive thread is idle, and during
    // a reconnect it is the caller itself.
    if (!ReceiveFrame(timeoutMs, head, body) || !IsAnswerTo(head, FrameType::Handshake, sequence)) {
        return false;
    }
    if (head.StoredLen == 0) {
        return false;
    }
    const SUnpacked text = m_codec.UnpackFrame(head, body);
    if (!text.ok()) {
        return false;
    }
    const auto answer = ParseHandshakeAnswer(text.text);
    if (!answer) {
        return false;
    }
    // Applied only once the answer has been parsed; the login that follows is the first frame
    // packed after it.
    m_codec.ApplySessionKey(*answer);
    m_cServerFlag = answer->serverFlag;
    m_cServerKind = answer->serverKind;
    std::memcpy(m_szServerCode, answer->serverCode.data(), sizeof(m_szServerCode));
    return true;
}

std::string CSpxSocket::MarkRequest(const char* request)
{
    CSList fields;
    fields.Parse(request, '|');
    const std::string f1 = Field(fields, 1, 99);
    const std::string f2 = Field(fields, 2, 99);
    // Fields 1 and 2 are what IsMatchAnswer later looks for. A request with 0 in field 3 is noted
    // beside the last other request, so answers to either still match; any other request forgets
    // the noted 0 request.
    if (Field(fields, 3, 99) != "0") {
        m_LastReq[0] = f1;
        m_LastReq[1] = f2;
        m_ZeroReq[0].clear();
        m_ZeroReq[1].clear();
    } else {
        m_ZeroReq[0] = f1;
        m_ZeroReq[1] = f2;
    }
    std::string prefix;
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        prefix = m_fieldPrefix;
    }
    std::string field5 = prefix;
    const std::string old5 = fields.GetAt(5);
    const size_t first = old5.find('#');
    // When both texts contain '#', the part of the old field from its second '#' on is kept behind
    // the prefix: prefix X#Y and field a#b#c give X#Y#c. In the other cases the prefix replaces
    // field 5 altogether, even when it is empty.
    if (first != std::string::npos && old5.size() - first - 1 >= 2 && prefix.find('#') != std::string::npos) {
        const size_t second = old5.find('#', first + 1);
        if (second != std::string::npos) {
            field5 = (prefix + old5.substr(second)).substr(0, 19);
        }
    }
    fields.SetAt(5, field5.c_str());
    return Join(fields);
}

bool CSpxSocket::IsMatchAnswer(const char* answer) const
{
    // With no field 2 recorded there is nothing to compare with, and the answer is accepted.
    if (m_LastReq[1].empty()) {
        return true;
    }
    const std::string_view line = answer;
    const std::string_view f1 = FieldOfLine(line, 1, 99);
    const std::string_view f2 = FieldOfLine(line, 2, 99);
    if (f1 == "1919750603503" && f2 == "00") {
        return true;
    }
    if (f1 == m_LastReq[0] && f2 == m_LastReq[1]) {
        return true;
    }
    // The test for an empty field keeps a cleared pair from matching an answer whose own fields 1
    // and 2 are empty.
    return !m_ZeroReq[1].empty() && f1 == m_ZeroReq[0] && f2 == m_ZeroReq[1];
}

bool CSpxSocket::Login(const char* loginCmd, char* answer, size_t answerSize, int timeoutMs, uint32_t session,
                       const CManualEvent* exit1, const CManualEvent* exit2)
{
    const std::string text = m_codec.Framed() ? MarkRequest(loginCmd) : std::string(loginCmd);
    if (!m_codec.Framed()) {
        {
            std::lock_guard<std::mutex> lock(m_sendLock);
            if (!MaySend(session, exit1, exit2)) {
                return false;
            }
            if (m_socket.Send(text.data(), static_cast<int>(text.size())) != static_cast<int>(text.size())) {
                return false;
            }
        }
        std::string buf(kMaxText, '\0');
        // Without frames there is no length to go by, so whatever one read brings is taken as the
        // whole answer.
        const int n = m_socket.ReceiveSome(buf.data(), static_cast<int>(kMaxText), timeoutMs);
        if (n <= 0) {
            return false;
        }
        CopyOut(std::string_view(buf.data(), static_cast<size_t>(n)), answer, answerSize);
        return true;
    }
    uint32_t sequence = 0;
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        if (!MaySend(session, exit1, exit2)) {
            return false;
        }
        const SPackedFrame frame = m_codec.PackData(text);
        sequence = frame.sequence;
        if (!SendFrame(frame)) {
            return false;
        }
    }
    SOVIFrameHead head;
    std::vector<uint8_t> body;
    if (!ReceiveFrame(timeoutMs, head, body) || !IsAnswerTo(head, FrameType::Data, sequence)) {
        return false;
    }
    std::string_view decoded;
    // An answer without a body is accepted as an empty text, unlike in Handshake, where it is a
    // failure.
    if (head.StoredLen != 0) {
        const SUnpacked unpacked = m_codec.UnpackFrame(head, body);
        if (!unpacked.ok()) {
            return false;
        }
        decoded = unpacked.text;
    }
    if (decoded.find('\0') != std::string_view::npos) {
        return false;  // a login answer is one line
    }
    CopyOut(decoded, answer, answerSize);
    return true;
}

int CSpxSocket::Open(const SOVIServerParam* servers, uint32_t protocolWord, const uint8_t* caKey, int caKeySize,
                     const char* loginCmd, char* answer, size_t answerSize, const CManualEvent* exit1,
                     const CManualEvent* exit2, int timeoutMs, const uint8_t* initKey)
{
    std::lock_guard<std::mutex> serialised(m_openLock);
    int entryState = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_stateLock);
        // The steps in between are not reported. The callback hears of the Open once, from finish,
        // with the state at entry and the state at the end.
        m_bNotify = false;
        entryState = State();
    }
    // Each return from here on must go through this, or m_bNotify would stay false and later state
    // changes would go unreported.
    auto finish = [&](int code) {
        std::lock_guard<std::recursive_mutex> lock(m_stateLock);
        m_bNotify = true;
        if (m_context.param.pOnStateChange != nullptr) {
            m_context.param.pOnStateChange(m_nIndex, entryState, State());
        }
        return code;
    };
    if (!EnsureReceiveThread()) {
        return finish(Err::StartFailed);
    }
    const int t = m_context.TimeOut(timeoutMs);
    // A negative time means no limit and is passed to the connect functions as 0xFFFFFFFF.
    const uint32_t ut = t < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(t);
    // Comes before the session begins, since it raises m_closes and clears m_sessionKey; after it,
    // it would end the new session at once.
    Close();
    // The session begins: its number and key are taken together, so that a
    // Close from another thread either comes before (and the key is this
    // Open's own) or ends the session.
    uint32_t session = 0;
    {
        std::lock_guard<std::mutex> settings(m_settingsLock);
        if (initKey != nullptr) {
            std::memcpy(m_sessionKey.data(), initKey, m_sessionKey.size());
        } else {
            m_sessionKey = m_InitKey;
        }
        session = m_closes.load();
        m_session.store(session);
    }
    if (servers == nullptr || !PrepareOpen(servers, protocolWord, caKey, caKeySize, loginCmd)) {
        return finish(Err::BadArgument);
    }
    std::array<bool, 3> tried{true, true, true};
    // Asked between the steps, so that a stop which came while a step was succeeding still ends
    // the Open. A stop or a foreign Close is reported like the first exit event.
    auto exitCode = [&]() {
        if (m_stopping || !SessionLive(session) || (exit1 != nullptr && exit1->IsSet())) {
            return static_cast<int>(Err::Exit1);
        }
        if (exit2 != nullptr && exit2->IsSet()) {
            return static_cast<int>(Err::Exit2);
        }
        return 0;
    };
    for (;;) {
        const int c = ConnectAny(session, exit1, exit2, ut, tried);
        if (c != 0) {
            CloseSocket();
            return finish(c);
        }
        if (int e = exitCode(); e != 0) {
            Close();
            return finish(e);
        }
        SetState(ConnState::Connected);
        if (!Handshake(t, session, exit1, exit2)) {
            // The socket goes, the session stays for the next server; a
            // Close from another thread ends the Open here.
            CloseSocket();
            SetState(ConnState::Started);
            const bool closedElsewhere = !SessionLive(session);
            bool untried = false;
            for (size_t i = 0; i < tried.size(); ++i) {
                // Entries without a host do not count: with only server 0 filled in, its failed
                // handshake ends the Open instead of starting a search that finds nothing.
                untried = untried || (tried[i] && m_ServerParam.Servers[i].szHost[0] != '\0');
            }
            if (!untried || closedElsewhere) {
                return finish(Err::HandshakeFailed);
            }
            continue;
        }
        if (int e = exitCode(); e != 0) {
            Close();
            return finish(e);
        }
        SetState(ConnState::Handshaken);
        // A failed login ends the Open, and the remaining servers are not tried. Only a failed
        // connect or handshake moves on.
        if (!Login(m_loginCmd.c_str(), answer, answerSize, t, session, exit1, exit2)) {
            Close();
            return finish(Err::LoginFailed);
        }
        if (int e = exitCode(); e != 0) {
            Close();
            return finish(e);
        }
        // Set before the thread is told to receive. From then on the thread may lose the line and
        // set a state of its own, which a later LoggedIn would hide.
        SetState(ConnState::LoggedIn);
        NotifyReceiveThread(CReceiveThread::Receive, false);
        return finish(Err::Ok);
    }
}

int CSpxSocket::TestServer(const SOVIServerParam* servers, int timeoutMs, const CManualEvent* exit1)
{
    std::lock_guard<std::mutex> serialised(m_openLock);
    if (!EnsureReceiveThread()) {
        return Err::StartFailed;
    }
    // A test shares the socket and the server list with the connection, so it ends the session
    // that is open.
    Close();
    const uint32_t session = m_closes.load();
    if (servers == nullptr || !CheckServerParam(servers)) {
        return Err::BadArgument;
    }
    const int t = m_context.TimeOut(timeoutMs);
    const uint32_t ut = t < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(t);
    uint32_t i = m_ServerParam.nCurServer % 3;
    int result = Err::NoConnect;
    for (int step = 0; step < 3 && !m_stopping; ++step, i = (i + 1) % 3) {
        const SOVIServerEntry& entry = m_ServerParam.Servers[i];
        if (entry.szHost[0] == '\0') {
            continue;
        }
        // A Close from another thread or the exit event: nothing more is tried.
        if (!SessionLive(session) || (exit1 != nullptr && exit1->IsSet())) {
            result = Err::Exit1;
            break;
        }
        const auto start = Clock::now();
        bool pinged = false;
        // Behind a proxy the host may not be reachable directly, so a ping would say nothing about
        // it.
        if (m_ServerParam.nProxyType == Proxy::None) {
            pinged = PingHost(entry.szHost) == 0;
        }
        result = ConnectServer(i, ut);
        if (result == 0) {
            m_ServerParam.nCurServer = i;
            CloseSocket();
            return 0;
        }
        // The host answered the ping but the connect failed, so the machine is up and the fault
        // lies with the port or the service.
        if (pinged) {
            result = Err::Refused;
        }
        // The ping counts towards this time as well, since the clock was started before it.
        if (ut != 0xFFFFFFFFu && Clock::now() - start > std::chrono::milliseconds(ut)) {
            break;
        }
    }
    CloseSocket();
    return result;
}

int CSpxSocket::SendData(const char* text)
{
    if (!m_socket.IsOpen() || State() != ConnState::LoggedIn) {
        LogPrintf(0, "[%d]SendData on Closed Socket", m_nIndex);
        return Err::Failed;
    }
    if (text == nullptr || text[0] == '\0') {
        // Nothing is sent. SendToServer takes 0 like an error, so an empty request does not wait
        // for an answer.
        return 0;
    }
    if (!m_codec.Framed()) {
        std::lock_guard<std::mutex> lock(m_sendLock);
        if (!MaySend(m_session.load(), nullptr, nullptr)) {
            return Err::Failed;
        }
        const int n = static_cast<int>(std::strlen(text));
        return m_socket.Send(text, n);
    }
    std::string copy(text);
    if (copy.size() > kMaxText - 1) {
        copy.resize(kMaxText - 1);
    }
    const std::string marked = MarkRequest(copy.c_str());
    std::lock_guard<std::mutex> lock(m_sendLock);
    if (!MaySend(m_session.load(), nullptr, nullptr)) {
        return Err::Failed;  // the connection was closed meanwhile
    }
    // Packed and sent under the one lock, so frames from this thread and heartbeats from the
    // receive thread neither mix on the wire nor overtake each other.
    const SPackedFrame frame = m_codec.PackData(marked);
    if (!frame.ok()) {
        return Err::SendFailed;
    }
    return m_socket.Send(frame.bytes.data(), static_cast<int>(frame.bytes.size()));
}

int CSpxSocket::ExchangeLoopback(const char* request, char* answer, size_t answerSize, const CManualEvent* exitEvent,
                                 int timeoutMs)
{
    // The request is not sent to the gateway. It goes into the push queue in the layout Dispatch
    // uses, and comes back to the application as push data; the answer stays empty.
    CopyOut("", answer, answerSize);
    if (m_context.param.nPushOn != 1 || !m_context.pushQueue) {
        return 0;
    }
    std::string item(request != nullptr ? request : "");
    // As in Dispatch: 8,186 characters, the zero and four index bytes make 8,191.
    if (item.size() > 8186) {
        item.resize(8186);
    }
    item.push_back('\0');
    const auto index = static_cast<uint32_t>(m_nIndex);
    for (int b = 0; b < 4; ++b) {
        item.push_back(static_cast<char>((index >> (8 * b)) & 0xFF));
    }
    return m_context.pushQueue->Push(0, item.data(), static_cast<int>(item.size()), exitEvent, &m_hNotLoggedIn,
                                     timeoutMs);
}

int CSpxSocket::SendToServer(int function, const char* request, char* answer, size_t answerSize,
                             const CManualEvent* exitEvent, int timeoutMs)
{
    const int t = m_context.TimeOut(timeoutMs);
    if (function == -1) {
        return ExchangeLoopback(request, answer, answerSize, exitEvent, t);
    }
    bool sent = false;
    Clock::time_point sentAt;
    auto send = [&]() -> int {
        const int r = SendData(request);
        if (r <= 0) {
            return State() != ConnState::LoggedIn ? Err::NotLoggedIn : Err::SendFailed;
        }
        sent = true;
        sentAt = Clock::now();
        return 0;
    };
    // A function other than 0 starts afresh: old answers are thrown away and the request is sent.
    // Function 0 fetches a further answer and sends only if none is queued.
    if (function != 0) {
        m_pAnswerQueue->Clear();
        if (int r = send(); r != 0) {
            return r;
        }
    } else if (m_pAnswerQueue->GetCount() == 0) {
        if (int r = send(); r != 0) {
            return r;
        }
    }
    const bool forever = t < 0;
    // Counted from after the send, so time spent sending does not shorten the wait for the answer.
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : t);
    // The answer is on its way: this thread parks until it is due (an
    // answer that comes sooner still wakes it) and then watches the queue
    // for it a little while before it parks again, so that the answer does
    // not also wait for this thread to be woken (tens of microseconds on an
    // idle machine).
    bool watched = !sent;
    char buf[kMaxText + 1];
    for (;;) {
        int length = 0;
        if (!watched) {
            watched = true;
            const auto from = kIdlePolicy.WatchFrom(sentAt, m_answerClock.Due());
            const auto until = forever ? from : std::min(from, deadline);
            if (Clock::now() >= until || !m_pAnswerQueue->ParkUntil(until, exitEvent, &m_hNotLoggedIn)) {
                (void)m_pAnswerQueue->WatchUntil(from + kIdlePolicy.AnswerWindow());
            }
        }
        // The two events come back as different codes: the caller's exit event passes through as
        // it is, while m_hNotLoggedIn becomes ReceiveFailed.
        const int r = m_pAnswerQueue->PopOne(nullptr, buf, sizeof buf, &length, exitEvent, &m_hNotLoggedIn,
                                             Remaining(deadline, forever));
        if (r == Err::Exit2) {
            return Err::ReceiveFailed;  // the connection left the logged-in state
        }
        if (r != 0) {
            return r;
        }
        if (IsMatchAnswer(buf)) {
            // Only an answer to a request sent in this call tells how long the gateway takes. One
            // that was queued before would spoil the measure.
            if (sent) {
                m_answerClock.Note(Clock::now() - sentAt);
            }
            CopyOut(std::string_view(buf, static_cast<size_t>(length)), answer, answerSize);
            return 0;
        }
        LogPrintf(0, OV_GBK("[%d]丢弃一个序号不对的应答包[%s]"), m_nIndex, buf);
        // Function 0 found only answers that belong to other requests. Now that the queue is empty
        // the request is sent after all, once at most.
        if (function == 0 && !sent && m_pAnswerQueue->GetCount() == 0) {
            if (int s = send(); s != 0) {
                return s;
            }
        }
        if (!forever && Clock::now() >= deadline) {
            return Err::TimedOut;  // answers kept coming, but none of them ours
        }
    }
}

bool CSpxSocket::Reconnect()
{
    // Must not block: an Open holding this lock waits in Close until the receive thread, which
    // runs this code, has taken its command. Waiting here would leave both stuck.
    std::unique_lock<std::mutex> serialised(m_openLock, std::try_to_lock);
    if (!serialised.owns_lock()) {
        return false;  // an Open or a test is under way on another thread
    }
    // A reconnection belongs to the session of the Open that logged in:
    // after a Close it is not tried.
    const uint32_t session = m_session.load();
    if (!SessionLive(session)) {
        return false;
    }
    // Forced, so that each attempt is reported even though the state is already Reconnecting.
    SetState(ConnState::Reconnecting, true);
    // The server that dropped the line comes last: after 2 follows 0, then 1. An entry without a
    // host fails at once, and the next attempt moves on.
    m_ServerParam.nCurServer = (m_ServerParam.nCurServer + 1) % 3;
    if (ConnectServer(m_ServerParam.nCurServer, 0) != 0) {
        return false;
    }
    const int t = m_context.TimeOut(kDefaultTimeOut);
    // Uses the key of the Open, which is still in m_sessionKey as long as no Close has cleared it.
    if (!Handshake(t, session, nullptr, nullptr)) {
        CloseSocket();
        return false;
    }
    CSList fields;
    fields.Parse(m_loginCmd.c_str(), '|');
    // Only a command with 3 at the start of field 11 and 2 at the start of field 14 is rewritten
    // to carry the token. The new text is kept, so a later attempt finds 9 in field 14 and sends
    // it unchanged.
    if (fields.GetAt(11)[0] == '3' && fields.GetAt(14)[0] == '2') {
        std::string token;
        {
            std::lock_guard<std::mutex> lock(m_settingsLock);
            token = m_reloginToken;
        }
        fields.SetAt(14, "9");
        fields.SetAt(22, token.c_str());
        m_loginCmd = Join(fields);
    }
    std::string answer(kMaxText + 1, '\0');
    if (!Login(m_loginCmd.c_str(), answer.data(), answer.size(), t, session, nullptr, nullptr)) {
        CloseSocket();
        return false;
    }
    CSList reply;
    reply.Parse(answer.c_str(), '|');
    // Open hands the login answer to its caller to judge. Here no caller sees it, so anything but
    // Y in field 3 counts as a refused login.
    if (std::strcmp(reply.GetAt(3), "Y") != 0) {
        CloseSocket();
        return false;
    }
    // No command follows as in Open: this already runs on the receive thread, and DoReconnect goes
    // on to receive by itself.
    SetState(ConnState::LoggedIn);
    return true;
}

}  // namespace ov::transport
