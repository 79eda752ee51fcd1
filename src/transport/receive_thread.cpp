/*
 * Runs the reading side of one connection as a small state machine: Run calls the function of the
 * current state, and its result is the next state. Other threads steer it through Notify, which
 * stores one command under m_mutex, wakes the thread and waits for the acknowledgement. While
 * receiving, ReadSocket turns bytes into messages and Dispatch puts them into the answer or the
 * push queue; silent seconds go to HeartbeatTick. Failures on the line end in Drop, which chooses
 * between reconnecting and idling.
 */
#include "transport/receive_thread.h"

#include <cstring>
#include <string>

#include "foundation/gbk.h"
#include "foundation/slist.h"
#include "transport/spx_socket.h"
#include "transport/transport_errors.h"
#include "transport/transport_log.h"

namespace ov::transport {
namespace {

constexpr int kTickMs = 1000;
constexpr size_t kReadPiece = 8192;
// With the zero and the four index bytes a push item comes to 8,191 bytes at most, below the 8,193
// at which CPushThread::Run cuts one.
constexpr size_t kMaxPushData = 8186;
constexpr char kKickOut[] = "B|||15007|";

}  // namespace

CReceiveThread::CReceiveThread(CSpxSocket* connection) : CThreadBase("ReceiveThread"), m_conn(connection)
{
    m_commandEvent.Open();
}

CReceiveThread::~CReceiveThread()
{
    if (IsStarted() && !IsFinished()) {
        Notify(Exit);
    }
    Join();
}

bool CReceiveThread::Notify(int command, bool cancelSocket)
{
    // Held for the whole call, while the wait below gives up m_mutex: a second caller could
    // otherwise overwrite m_command before the first one's command is taken.
    std::lock_guard<std::mutex> serial(m_notifyLock);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!IsStarted() || IsFinished() || m_ended) {
        return false;
    }
    m_command = command;
    m_pending = true;
    m_ackGiven = false;
    // One command sets two events. m_commandEvent wakes the waits of the state functions;
    // m_commandArrived ends a queue push that waits for room and tells a cancelled read from a
    // failed one. Both are set before the cancel, so the thread finds the command flagged when its
    // socket wait breaks off.
    m_commandArrived.Set();
    m_commandEvent.Set();
    if (cancelSocket) {
        m_conn->m_socket.Cancel();
    }
    m_acked.wait(lock, [this] { return m_ackGiven || m_ended || IsFinished(); });
    return m_ackGiven;
}

bool CReceiveThread::TakeCommand(int* command)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pending) {
        return false;
    }
    *command = m_command;
    m_pending = false;
    // Reset under the same lock that Notify sets them under, so the events of a following command
    // cannot be wiped out.
    m_commandEvent.Reset();
    m_commandArrived.Reset();
    return true;
}

void CReceiveThread::Acknowledge()
{
    {
        // The flag changes under the lock, so a Notify between testing it and going to sleep
        // cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ackGiven = true;
    }
    m_acked.notify_all();
}

bool CReceiveThread::Ended()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended || IsFinished();
}

void CReceiveThread::LogUncaught() const
{
    LogPrintf(0, "Uncaptured Exception in thread %s.", Name());
}

void CReceiveThread::Run()
{
    try {
        LogPrintf(0, OV_GBK("ReceiveThread[%d]开始"), m_conn->Index());
        int state = Idle;
        for (;;) {
            if (state == Idle) {
                state = DoIdle();
            } else if (state == Receive) {
                state = DoReceive();
            } else if (state == Reconnect) {
                state = DoReconnect();
            } else {
                break;
            }
        }
        m_conn->CloseSocket();
        LogPrintf(0, OV_GBK("ReceiveThread[%d]正常退出"), m_conn->Index());
    } catch (...) {
        // Nobody reads the connection any more: it is reported lost, as a
        // drop would be, and left without a reader until its next open.
        try {
            LogUncaught();
            m_conn->CloseSocket();
            if (m_conn->State() == ConnState::LoggedIn) {
                m_conn->SetState(ConnState::Reconnecting);
            }
            if (m_conn->State() > ConnState::Started) {
                m_conn->SetState(ConnState::Started);
            }
        } catch (...) {  // NOLINT(bugprone-empty-catch): the thread ends all the same
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ackGiven = true;  // the exit command is acknowledged by ending
        m_ended = true;
    }
    m_acked.notify_all();
}

int CReceiveThread::DoIdle()
{
    if (!m_commandEvent.Wait(kTickMs)) {
        return Idle;
    }
    int command = Idle;
    if (!TakeCommand(&command)) {
        return Idle;
    }
    // Receiving needs an open socket. If it was closed before the command was taken, the thread
    // stays idle and the state falls back to Started, yet the command counts as taken and Notify
    // returns true.
    if (command == Receive && !ArmSocket()) {
        m_conn->CloseSocket();
        m_conn->SetState(ConnState::Started);
        Acknowledge();
        return Idle;
    }
    if (command == Exit) {
        return Exit;  // acknowledged when the thread has ended
    }
    Acknowledge();
    return command;
}

void CReceiveThread::ResetHeartbeat()
{
    m_conn->m_nHeartMissed = 0;
    m_conn->m_nHeartIdle = 0;
    m_conn->m_nHeartPending = 0;
}

bool CReceiveThread::ArmSocket()
{
    // Bytes left over from an earlier connection would be read as the start of the new one's first
    // frame.
    m_message[0] = '\0';
    m_assembler.Clear();
    ResetHeartbeat();
    if (!m_conn->m_socket.IsOpen()) {
        LogPrintf(0, "[%d]Open a invalid socket", m_conn->Index());
        return false;
    }
    return true;
}

int CReceiveThread::Drop()
{
    m_conn->CloseSocket();
    if ((m_conn->m_nOptions & Option::NoReconnect) != 0) {
        m_conn->SetState(ConnState::Started);
        return Idle;
    }
    m_conn->SetState(ConnState::Reconnecting);
    return Reconnect;
}

int CReceiveThread::DoReceive()
{
    const ovplat::EWaitAny woke = m_conn->m_socket.WaitAny(m_commandEvent, kTickMs);
    if (woke == ovplat::EWaitAny::Event) {
        int command = Receive;
        if (!TakeCommand(&command)) {
            return Receive;
        }
        // Already receiving: the assembler is not cleared, so a half-received frame survives the
        // command.
        if (command == Receive) {
            Acknowledge();
            return Receive;
        }
        // Socket and state are settled before the acknowledgement, so the caller of Notify finds
        // both done. Exit is left to the end of Run.
        m_conn->CloseSocket();
        m_conn->SetState(command == Reconnect ? ConnState::Reconnecting : ConnState::Started);
        if (command == Exit) {
            return Exit;
        }
        Acknowledge();
        return command;
    }
    if (woke == ovplat::EWaitAny::Timeout) {
        return HeartbeatTick();
    }
    const std::string name = m_conn->m_socket.Name();
    // A cancel from Notify shows up as a failed wait. Going round again lets the command be taken
    // instead of dropping the line.
    if (woke == ovplat::EWaitAny::Failed && m_commandArrived.IsSet()) {
        return Receive;
    }
    if (woke == ovplat::EWaitAny::Failed) {
        LogPrintf(1, "[%d]%s WSAEnumNetworkEvents return %d ErrorCode=%d", m_conn->Index(), name.c_str(), -1,
                  ovplat::LastSocketError());
        return Drop();
    }
    // Whatever the gateway sends proves the line alive, so the silence counts restart even when
    // the data is no heartbeat.
    ResetHeartbeat();
    const int r = ReadSocket();
    if (r > 0 || (r == -1 && m_commandArrived.IsSet())) {
        return Receive;  // a command is waiting: it, not the failed read, decides
    }
    LogPrintf(0, "[%d]%s FD_READ readlen = %d, close socket", m_conn->Index(), name.c_str(), r);
    // ReadSocket gives 1 to go on, -1 for a lost line and -2 for a kick-out. After -2 the
    // connection is not dialled again, whatever its options say.
    if (r == -2) {
        m_conn->CloseSocket();
        m_conn->SetState(ConnState::Started);
        return Idle;
    }
    return Drop();
}

// Called only when a wait of 1,000 ms ran out, so one tick is about a second of silence.
int CReceiveThread::HeartbeatTick()
{
    const SOVIInitParam& p = m_conn->m_context.param;
    if (p.nHeartAnswerTicks == 0 || !m_conn->m_codec.Framed()) {
        return Receive;
    }
    CSpxSocket& c = *m_conn;
    // A silence is counted as missed once. With nHeartAnswerTicks 3, the fourth tick raises the
    // count to 4, adds one miss and sets -1, which stops the counting until a heartbeat is sent or
    // data arrives.
    if (c.m_nHeartPending >= 0) {
        ++c.m_nHeartPending;
        if (c.m_nHeartPending > p.nHeartAnswerTicks) {
            ++c.m_nHeartMissed;
            c.m_nHeartPending = -1;
        }
    }
    if (c.m_nHeartMissed > p.nHeartMaxMissed) {
        LogPrintf(1, "[%d]heartbeat lost, close socket", c.Index());
        return Drop();
    }
    ++c.m_nHeartIdle;
    // With nHeartIdleTicks 10, ten silent ticks pass and the eleventh sends a heartbeat.
    if (c.m_nHeartIdle <= p.nHeartIdleTicks) {
        return Receive;
    }
    c.m_nHeartIdle = 0;
    c.m_nHeartPending = 0;
    HeadBytes beat{};
    {
        std::lock_guard<std::mutex> lock(c.m_sendLock);
        if (!c.MaySend(c.m_session.load(), nullptr, nullptr)) {
            return Receive;  // closed meanwhile: the idle command is on its way
        }
        beat = c.m_codec.PackHeartbeat();
        if (c.m_socket.Send(beat.data(), static_cast<int>(beat.size())) != static_cast<int>(beat.size())) {
            return Drop();
        }
    }
    return Receive;
}

int CReceiveThread::ReadSocket()
{
    CSpxSocket& c = *m_conn;
    if (!c.m_codec.Framed()) {
        // Without framing, the bytes of one read are taken as one message. m_message has one byte
        // more than kReadPiece for the zero.
        const int n = c.m_socket.ReceiveSome(m_message, static_cast<int>(kReadPiece), 0);
        if (n <= 0) {
            return n == 0 ? 1 : -1;  // 0: the wake-up found nothing to read
        }
        m_message[n] = '\0';
        return Dispatch(m_message, static_cast<size_t>(n));
    }
    const size_t room = m_assembler.FreeSpace() < kReadPiece ? m_assembler.FreeSpace() : kReadPiece;
    const int n = c.m_socket.ReceiveSome(m_assembler.WritePtr(), static_cast<int>(room), 0);
    if (n < 0) {
        return -1;
    }
    if (n == 0) {
        return 1;
    }
    m_assembler.Commit(static_cast<size_t>(n));
    // One read may complete several frames or none. The loop hands on each complete one, and
    // NeedMore leaves the rest in the assembler for the next read.
    for (;;) {
        SAssembled got = m_assembler.Next(c.m_codec);
        if (got.status == SAssembled::EStatus::NeedMore) {
            return 1;
        }
        if (got.status == SAssembled::EStatus::Error) {
            LogPrintf(0, "[%d]bad frame (%s), close socket", c.Index(), FrameErrorText(got.error));
            return -1;
        }
        if (got.head.FrameType == FrameType::Heartbeat) {
            const HeadBytes answer = AnswerServerHeartbeat(got.head);
            std::lock_guard<std::mutex> lock(c.m_sendLock);
            if (!c.MaySend(c.m_session.load(), nullptr, nullptr)) {
                continue;
            }
            if (c.m_socket.Send(answer.data(), static_cast<int>(answer.size())) != static_cast<int>(answer.size())) {
                return -1;
            }
            continue;
        }
        if (got.head.FrameType != FrameType::DataAnswer || got.text.empty()) {
            continue;
        }
        const int r = Dispatch(got.text.data(), got.text.size());
        if (r < 1) {
            return r;
        }
    }
}

int CReceiveThread::Dispatch(const char* message, size_t length)
{
    CSpxSocket& c = *m_conn;
    STransportContext& ctx = c.m_context;
    if (message[0] == 'A') {
        // A full queue holds the reader here until there is room, a command arrives or the
        // transport stops. The last two give -1, and DoReceive then lets a waiting command decide.
        const int r = c.m_pAnswerQueue->Push(0, message, static_cast<int>(length), &m_commandArrived, &ctx.stopping,
                                             CCmdQueue::kWaitForever);
        return r == 0 ? 1 : -1;
    }
    if (message[0] != 'B') {
        LogPrintf(0, "[%d]%s FD_READ read error package[%s], close socket", c.Index(), c.m_socket.Name().c_str(),
                  message);
        return -1;
    }
    int result = 1;
    // The socket closes at once, but the line still goes on to the push queue below, so the
    // application can learn why the connection ended.
    if (length >= sizeof(kKickOut) - 1 && std::memcmp(message, kKickOut, sizeof(kKickOut) - 1) == 0) {
        c.CloseSocket();
        result = -2;
    }
    if (ctx.param.nPushOn != 1 || !ctx.pushQueue) {
        return result;
    }
    // Every line keeps its length; field 3 takes the library's push code,
    // 1,000 above the gateway's, and the fields lose their blanks.
    const size_t n = length < kMaxPushData ? length : kMaxPushData;
    std::string item;
    item.reserve(n + 6);
    size_t start = 0;
    CSList fields;
    std::string line;
    std::string joined(kMaxPushData + 1, '\0');
    while (start <= n) {
        size_t end = start;
        while (end < n && message[end] != '\0') {
            ++end;
        }
        line.assign(message + start, end - start);
        if (!line.empty()) {
            fields.Parse(line.c_str(), '|');
            // Fields count from 0: in B|||15007| field 3 is 15007 and becomes 16007. Lines with
            // three fields or fewer keep theirs.
            if (fields.GetCount() > 3) {
                const long code = std::strtol(fields.GetAt(3), nullptr, 10);
                fields.SetAt(3, std::to_string(code + 1000).c_str());
            }
            fields.GetBuff(joined.data(), joined.size(), true);
            item.append(joined.c_str());
        }
        if (end >= n) {
            break;
        }
        // The zero is kept for empty lines too, so the order and number of lines stay the same.
        item.push_back('\0');
        start = end + 1;
    }
    // Adding 1,000 can lengthen a code, 9500 to 10500 for instance, so the rebuilt item may
    // outgrow the text that was cut to the limit above.
    if (item.size() > kMaxPushData) {
        item.resize(kMaxPushData);
    }
    item.push_back('\0');
    const auto index = static_cast<uint32_t>(c.Index());
    for (int b = 0; b < 4; ++b) {
        item.push_back(static_cast<char>((index >> (8 * b)) & 0xFF));
    }
    const int r = ctx.pushQueue->Push(0, item.data(), static_cast<int>(item.size()), &m_commandArrived, &ctx.stopping,
                                      CCmdQueue::kWaitForever);
    // A kick-out stays -2 even when its line could not be queued; otherwise it would turn into a
    // reconnect.
    if (r != 0 && result > 0) {
        return -1;
    }
    return result;
}

int CReceiveThread::DoReconnect()
{
    // This wait is both the pause between two attempts and the chance for a command to come before
    // the next one.
    if (m_commandEvent.Wait(kTickMs)) {
        int command = Reconnect;
        if (TakeCommand(&command)) {
            if (command == Exit) {
                return Exit;
            }
            Acknowledge();
            return command;
        }
    }
    // False also when an Open or a test holds the connection; the next round tries again.
    if (!m_conn->Reconnect()) {
        return Reconnect;
    }
    if (!ArmSocket()) {
        m_conn->CloseSocket();
        m_conn->SetState(ConnState::Started);
        return Idle;
    }
    return Receive;
}

}  // namespace ov::transport
