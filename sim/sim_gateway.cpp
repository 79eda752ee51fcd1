#include "sim/sim_gateway.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "foundation/text_util.h"
#include "sim/sim_connection.h"
#include "transport/frame_codec.h"

namespace ovsim {
namespace {

namespace ot = ov::transport;

constexpr int kLoginFunction = 6011;
constexpr int kOtherLoginFunction = 5501;
constexpr int kFetchFunction = 0;
constexpr int kFirstPushCode = 16002;
constexpr int kLastPushCode = 16016;
// How much lower a push code is on the wire than inside the library.
constexpr int kWirePushOffset = 1000;
constexpr std::string_view kNoRecordPending = "N|-1|no record pending";

std::vector<std::string> Split(std::string_view text)
{
    std::vector<std::string> fields;
    for (;;) {
        const size_t bar = text.find('|');
        fields.emplace_back(text.substr(0, bar));
        if (bar == std::string_view::npos) {
            return fields;
        }
        text.remove_prefix(bar + 1);
    }
}

// As the client reads a function number: the leading digits, 0 without.
int LeadingNumber(std::string_view text)
{
    int value = 0;
    text = ov::TrimmedView(text);
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Where field `index` of a '|'-separated line starts and how long it is;
// nullopt when the line has fewer fields.
std::optional<std::pair<size_t, size_t>> FieldSpan(std::string_view line, size_t index)
{
    size_t begin = 0;
    for (size_t i = 0; i < index; ++i) {
        const size_t bar = line.find('|', begin);
        if (bar == std::string_view::npos) {
            return std::nullopt;
        }
        begin = bar + 1;
    }
    const size_t end = std::min(line.find('|', begin), line.size());
    return std::make_pair(begin, end - begin);
}

// A NUL-padded text field of the handshake request.
std::string FixedText(std::string_view request, size_t offset, size_t width)
{
    if (offset >= request.size()) {
        return {};
    }
    std::string_view field = request.substr(offset, width);
    return std::string(field.substr(0, field.find('\0')));
}

uint32_t LittleEndian32(std::string_view request, size_t offset)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && offset + i < request.size(); ++i) {
        value |= static_cast<uint32_t>(static_cast<uint8_t>(request[offset + i])) << (8 * i);
    }
    return value;
}

SHandshakeRequest ParseHandshakeRequest(std::string_view request)
{
    SHandshakeRequest out;
    out.cipherKind = request.size() > 0 ? static_cast<uint8_t>(request[0]) : 0;
    out.compressed = request.size() > 1 ? static_cast<uint8_t>(request[1]) : 0;
    out.identity1 = FixedText(request, 2, 30);
    out.identity2 = FixedText(request, 32, 30);
    out.module = FixedText(request, 62, 20);
    out.clientId1 = LittleEndian32(request, 82);
    out.clientId2 = LittleEndian32(request, 86);
    out.mac = FixedText(request, 90, 22);
    out.localIp = FixedText(request, 112, 20);
    out.user = FixedText(request, 132, 20);
    out.password = FixedText(request, 152, 20);
    return out;
}

// Byte 2 the server flag, byte 3 the server kind, bytes 7..14 the server
// code, bytes 34..65 the session key; the rest zero.
std::string BuildHandshakeAnswer(const SSimSettings& settings)
{
    std::string text(ot::kHandshakeAnswerMinSize, '\0');
    text[2] = static_cast<char>(settings.serverFlag);
    text[3] = settings.serverKind;
    text.replace(7, std::min<size_t>(settings.serverCode.size(), 8), settings.serverCode, 0, 8);
    std::copy(settings.sessionKey.begin(), settings.sessionKey.end(), text.begin() + 34);
    return text;
}

void ApplyFault(SOutbound& out, const SFault& fault, Clock::time_point now)
{
    out.due = now + fault.delay;
    out.damage = fault.damage;
    out.pieceBytes = fault.pieceBytes;
    out.pieceGap = fault.pieceGap;
    if (fault.cut) {
        out.kind = SOutbound::EKind::Close;
    }
}

}  // namespace

struct CSimGateway::SSession {
    explicit SSession(std::unique_ptr<CSimConnection> connection) : link(std::move(connection)) {}

    std::unique_ptr<CSimConnection> link;
    // Records of the last multi-record answer, still to be fetched.
    std::deque<std::string> rows;
    // Fields 1 and 2 of the request whose rows are pending: a fetch that
    // names no request of its own (an empty field 2) is answered with them,
    // as the client pairs such a record with the request that opened it.
    std::string rowsField1;
    std::string rowsField2;
    size_t lines = 0;
    bool closed = false;
};

std::string_view SEvent::Field(size_t i) const
{
    return i < fields.size() ? ov::TrimmedView(fields[i]) : std::string_view();
}

SReply SReply::Rows(std::vector<std::string> rows)
{
    SReply reply;
    reply.text = "Y|" + std::to_string(rows.size()) + "|";
    reply.rows = std::move(rows);
    return reply;
}

CSimGateway::CSimGateway(SSimSettings settings) : m_settings(std::move(settings))
{
    if (!ot::DescribeProtocol(m_settings.protocol)) {
        m_settings.protocol = SSimSettings{}.protocol;
    }
    m_defaultReply.text = "Y|0|";
}

CSimGateway::~CSimGateway()
{
    Stop();
}

bool CSimGateway::Start(uint16_t port)
{
    Lock lock(m_mutex);
    if (m_thread.joinable()) {
        m_lastError = "the gateway runs already";
        return false;
    }
    std::string error;
    m_listener = ListenLoopback(port, error);
    if (!m_listener.IsOpen() || !m_waker.Open()) {
        m_lastError = m_listener.IsOpen() ? "cannot open the wake pipe" : error;
        m_listener.Close();
        return false;
    }
    m_port = BoundPort(m_listener);
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CSimGateway::Stop()
{
    {
        Lock lock(m_mutex);
        if (!m_thread.joinable()) {
            return;
        }
        m_stop = true;
        m_waker.Wake();
    }
    m_thread.join();
    Lock lock(m_mutex);
    m_listener.Close();
    m_waker.Close();
}

std::string CSimGateway::LastError() const
{
    Lock lock(m_mutex);
    return m_lastError;
}

bool CSimGateway::SetSettings(const SSimSettings& settings)
{
    if (!ot::DescribeProtocol(settings.protocol)) {
        return false;
    }
    Lock lock(m_mutex);
    m_settings = settings;
    return true;
}

SSimSettings CSimGateway::Settings() const
{
    Lock lock(m_mutex);
    return m_settings;
}

void CSimGateway::Answer(int function, std::string text)
{
    SReply reply;
    reply.text = std::move(text);
    Script(function, std::move(reply));
}

void CSimGateway::Script(int function, SReply reply)
{
    Lock lock(m_mutex);
    SScript& script = m_scripts[function];
    script.standing = std::move(reply);
    script.handler = nullptr;
}

void CSimGateway::Handle(int function, Handler handler)
{
    Lock lock(m_mutex);
    SScript& script = m_scripts[function];
    script.standing.reset();
    script.handler = std::move(handler);
}

void CSimGateway::ScriptOnce(int function, SReply reply)
{
    Lock lock(m_mutex);
    m_scripts[function].once.push_back(std::move(reply));
}

void CSimGateway::SetDefaultReply(SReply reply)
{
    Lock lock(m_mutex);
    m_defaultReply = std::move(reply);
}

void CSimGateway::ClearScripts()
{
    Lock lock(m_mutex);
    m_scripts.clear();
}

void CSimGateway::SetHandshakeFault(SFault fault)
{
    Lock lock(m_mutex);
    m_handshakeFault = fault;
}

void CSimGateway::HandshakeFaultOnce(SFault fault)
{
    Lock lock(m_mutex);
    m_handshakeOnce.push_back(fault);
}

void CSimGateway::SetAnswerHeartbeats(bool answer)
{
    Lock lock(m_mutex);
    m_answerHeartbeats = answer;
}

bool CSimGateway::SendHeartbeat(int connection)
{
    Lock lock(m_mutex);
    SSession* session = Find(connection);
    if (session == nullptr || !session->link->Framed()) {
        return false;
    }
    session->link->QueueServerHeartbeat(Clock::now());
    m_waker.Wake();
    return true;
}

int CSimGateway::Push(std::string_view line, int connection, const SFault& fault)
{
    const auto code = FieldSpan(line, 3);
    if (!code) {
        return 0;
    }
    std::string_view text = line.substr(code->first, code->second);
    int value = 0;
    text = ov::TrimmedView(text);
    auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec != std::errc{} || parsed.ptr != text.data() + text.size() || value < kFirstPushCode ||
        value > kLastPushCode) {
        return 0;
    }
    std::string wire(line);
    wire.replace(code->first, code->second, std::to_string(value - kWirePushOffset));
    return SendLine(wire, connection, fault);
}

int CSimGateway::SendRaw(std::string_view line, int connection, const SFault& fault)
{
    return SendLine(line, connection, fault);
}

int CSimGateway::SendLine(std::string_view text, int connection, const SFault& fault)
{
    if (fault.silent) {
        return 0;
    }
    Lock lock(m_mutex);
    const auto now = Clock::now();
    int count = 0;
    for (auto& session : m_sessions) {
        CSimConnection& link = *session->link;
        if (session->closed || (connection == kAll ? !link.LoggedIn() : link.Index() != connection)) {
            continue;
        }
        SOutbound out;
        out.frameType = ot::FrameType::DataAnswer;
        out.sequence = fault.sequence.value_or(0);
        out.text = text;
        ApplyFault(out, fault, now);
        link.Queue(std::move(out));
        ++count;
    }
    if (count > 0) {
        m_waker.Wake();
    }
    return count;
}

std::optional<int> CSimGateway::FindConnection(std::string_view user) const
{
    Lock lock(m_mutex);
    for (const SConnectionInfo& info : m_infos) {
        if (info.open && info.loggedIn && info.user == user) {
            return info.index;
        }
    }
    return std::nullopt;
}

bool CSimGateway::Cut(int connection)
{
    Lock lock(m_mutex);
    if (Find(connection) == nullptr) {
        return false;
    }
    m_cutRequests.push_back(connection);
    m_waker.Wake();
    return true;
}

void CSimGateway::CutAtFrame(size_t n)
{
    Lock lock(m_mutex);
    m_cutAtFrame = n;
}

void CSimGateway::CutAtSentFrame(size_t n)
{
    Lock lock(m_mutex);
    m_cutAtSentFrame = n;
}

size_t CSimGateway::SentFrames() const
{
    Lock lock(m_mutex);
    return m_sentFrames;
}

std::vector<std::chrono::nanoseconds> CSimGateway::AnswerTimes(int function) const
{
    Lock lock(m_mutex);
    std::vector<std::chrono::nanoseconds> out;
    for (const auto& [answered, took] : m_answerTimes) {
        if (answered == function) {
            out.push_back(took);
        }
    }
    return out;
}

std::vector<SEvent> CSimGateway::Events() const
{
    Lock lock(m_mutex);
    return {m_events.begin(), m_events.end()};
}

size_t CSimGateway::EventCount() const
{
    Lock lock(m_mutex);
    return m_events.size();
}

std::vector<SEvent> CSimGateway::Lines() const
{
    Lock lock(m_mutex);
    std::vector<SEvent> lines;
    std::copy_if(m_events.begin(), m_events.end(), std::back_inserter(lines),
                 [](const SEvent& e) { return e.event == EEvent::Line; });
    return lines;
}

std::vector<SConnectionInfo> CSimGateway::Connections() const
{
    Lock lock(m_mutex);
    return m_infos;
}

std::optional<SEvent> CSimGateway::WaitFor(const std::function<bool(const SEvent&)>& match,
                                           std::chrono::milliseconds timeout, size_t from) const
{
    const auto deadline = Clock::now() + timeout;
    Lock lock(m_mutex);
    for (size_t next = from;;) {
        for (; next < m_events.size(); ++next) {
            if (match(m_events[next])) {
                return m_events[next];
            }
        }
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && next == m_events.size()) {
            return std::nullopt;
        }
    }
}

std::optional<SEvent> CSimGateway::WaitForLine(const std::function<bool(const SEvent&)>& match,
                                               std::chrono::milliseconds timeout, size_t from) const
{
    return WaitFor([&match](const SEvent& e) { return e.event == EEvent::Line && match(e); }, timeout, from);
}

// ---- the gateway's thread ---------------------------------------------------

void CSimGateway::Run()
{
    Lock lock(m_mutex);
    std::vector<SPollSlot> fds;
    std::vector<SSession*> polled;
    while (!m_stop) {
        for (int index : m_cutRequests) {
            if (SSession* session = Find(index)) {
                CloseSession(*session, "cut by the test");
            }
        }
        m_cutRequests.clear();
        const auto now = Clock::now();
        for (auto& session : m_sessions) {
            FlushSession(*session, now);
        }
        std::erase_if(m_sessions, [](const std::unique_ptr<SSession>& s) { return s->closed; });

        fds.clear();
        polled.clear();
        fds.push_back({m_waker.ReadFd()});
        fds.push_back({m_listener.Fd()});
        std::optional<Clock::time_point> wake;
        for (auto& session : m_sessions) {
            fds.push_back({session->link->Fd(), session->link->WantsWrite()});
            polled.push_back(session.get());
            const auto due = session->link->NextDue();
            if (due && (!wake || *due < *wake)) {
                wake = due;
            }
        }
        std::chrono::microseconds timeout(-1);
        if (wake) {
            timeout = std::max(std::chrono::ceil<std::chrono::microseconds>(*wake - now), std::chrono::microseconds(0));
        }

        lock.unlock();
        const int ready = PollSlots(fds, timeout);
        const int pollError = errno;
        lock.lock();
        if (ready < 0) {
            m_lastError = "poll failed: " + SystemErrorText(pollError);
            break;
        }
        if (ready <= 0) {
            continue;
        }
        if (fds[0].readable) {
            m_waker.Drain();
        }
        if (fds[1].readable) {
            AcceptAll();
        }
        for (size_t i = 0; i < polled.size(); ++i) {
            if ((fds[i + 2].readable || fds[i + 2].writable) && !polled[i]->closed) {
                ReadSession(*polled[i], lock);
            }
        }
    }
    for (auto& session : m_sessions) {
        if (!session->closed) {
            CloseSession(*session, "gateway stopped");
        }
    }
    m_sessions.clear();
}

void CSimGateway::AcceptAll()
{
    for (;;) {
        CSimSocket socket = AcceptOne(m_listener);
        if (!socket.IsOpen()) {
            return;
        }
        const int index = static_cast<int>(m_infos.size());
        m_infos.push_back({index, true, false, {}});
        m_sessions.push_back(std::make_unique<SSession>(
            std::make_unique<CSimConnection>(index, std::move(socket), m_settings.protocol, m_settings.initKey)));
        // Runs inside Flush, on this thread under the lock.
        m_sessions.back()->link->SetSendCut([this](const SOutbound& frame) {
            ++m_sentFrames;
            if (m_cutAtSentFrame == 0 || --m_cutAtSentFrame > 0) {
                return false;
            }
            m_sentCutWhy = "cut before sending: " + frame.text.substr(0, 60);
            return true;
        });
        // Runs inside Flush too, on this thread under the lock.
        m_sessions.back()->link->SetAnswerSent([this](int function, Clock::time_point readAt) {
            m_answerTimes.emplace_back(function,
                                       std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - readAt));
        });
        Record(EEvent::Accepted, index);
    }
}

void CSimGateway::ReadSession(SSession& session, Lock& lock)
{
    std::vector<SInbound> units;
    std::string why;
    const CSimConnection::EStatus status = session.link->Read(units, why);
    m_readAt = Clock::now();
    for (const SInbound& unit : units) {
        if (session.closed) {
            return;
        }
        HandleUnit(session, unit, lock);
    }
    if (!session.closed && status != CSimConnection::EStatus::Open) {
        CloseSession(session, status == CSimConnection::EStatus::Closed ? "closed by the client" : why);
    }
}

void CSimGateway::FlushSession(SSession& session, Clock::time_point now)
{
    if (session.closed) {
        return;
    }
    std::string why;
    const CSimConnection::EStatus status = session.link->Flush(now, why);
    m_infos[static_cast<size_t>(session.link->Index())].loggedIn = session.link->LoggedIn();
    if (status != CSimConnection::EStatus::Open) {
        std::string reason = status == CSimConnection::EStatus::Closed ? "cut by a fault" : why;
        if (!m_sentCutWhy.empty()) {
            reason = std::move(m_sentCutWhy);
            m_sentCutWhy.clear();
        }
        CloseSession(session, reason);
    }
}

void CSimGateway::CloseSession(SSession& session, const std::string& why)
{
    session.link->Close();
    session.closed = true;
    const int index = session.link->Index();
    m_infos[static_cast<size_t>(index)].open = false;
    Record(EEvent::Closed, index).text = why;
}

void CSimGateway::HandleUnit(SSession& session, const SInbound& unit, Lock& lock)
{
    const int index = session.link->Index();
    switch (unit.frameType) {
    case ot::FrameType::Handshake: {
        SEvent& event = Record(EEvent::Handshake, index);
        event.sequence = unit.head.Sequence;
        event.handshake = ParseHandshakeRequest(unit.text);
        if (CountFrameForCut()) {
            CloseSession(session, "cut at a counted frame");
            return;
        }
        HandleHandshake(session, unit);
        return;
    }
    case ot::FrameType::Heartbeat: {
        Record(EEvent::Heartbeat, index).sequence = unit.head.Sequence;
        if (m_answerHeartbeats) {
            const ot::HeadBytes answer = ot::AnswerServerHeartbeat(unit.head);
            SOutbound out;
            out.kind = SOutbound::EKind::Bytes;
            out.text.assign(answer.begin(), answer.end());
            out.due = Clock::now();
            session.link->Queue(std::move(out));
        }
        return;
    }
    case ot::FrameType::HeartbeatAnswer:
        Record(EEvent::HeartbeatAnswer, index).sequence = unit.head.Sequence;
        return;
    default:
        break;
    }

    // A data frame: one or more request lines separated by NULs. The events
    // stay where they are recorded (a deque), so the lines are handled from
    // there.
    std::vector<const SEvent*> lines;
    std::string_view text = unit.text;
    while (!text.empty()) {
        const std::string_view line = text.substr(0, text.find('\0'));
        text.remove_prefix(std::min(text.size(), line.size() + 1));
        if (line.empty()) {
            continue;
        }
        SEvent& event = Record(EEvent::Line, index);
        event.sequence = unit.head.Sequence;
        event.text = line;
        event.fields = Split(line);
        event.function = LeadingNumber(event.Field(3));
        lines.push_back(&event);
    }
    if (CountFrameForCut()) {
        CloseSession(session, "cut at a counted frame");
        return;
    }
    for (const SEvent* line : lines) {
        if (session.closed) {
            return;
        }
        HandleLine(session, *line, lock);
    }
}

void CSimGateway::HandleHandshake(SSession& session, const SInbound& unit)
{
    SFault fault = m_handshakeFault;
    if (!m_handshakeOnce.empty()) {
        fault = m_handshakeOnce.front();
        m_handshakeOnce.pop_front();
    }
    if (fault.silent) {
        return;
    }
    SOutbound out;
    out.frameType = ot::FrameType::HandshakeAnswer;
    out.sequence = fault.sequence.value_or(unit.head.Sequence);
    out.text = BuildHandshakeAnswer(m_settings);
    ApplyFault(out, fault, Clock::now());
    session.link->Queue(std::move(out));
}

void CSimGateway::HandleLine(SSession& session, const SEvent& line, Lock& lock)
{
    const bool login =
        session.lines++ == 0 && (line.function == kLoginFunction || line.function == kOtherLoginFunction);
    if (login) {
        m_infos[static_cast<size_t>(line.connection)].user = line.Field(6);
    }
    std::optional<SReply> reply;
    std::string field1 = line.fields.size() > 1 ? line.fields[1] : std::string();
    std::string field2 = line.fields.size() > 2 ? line.fields[2] : std::string();
    if (line.function == kFetchFunction && !session.rows.empty()) {
        reply = SReply{std::move(session.rows.front()), {}, {}};
        session.rows.pop_front();
        if (line.Field(2).empty()) {
            field1 = session.rowsField1;
            field2 = session.rowsField2;
        }
    } else if (line.function == kFetchFunction) {
        reply = SReply{std::string(kNoRecordPending), {}, {}};
    } else {
        reply = ReplyTo(line, lock);
        session.rows.clear();
        if (reply) {
            session.rows.assign(reply->rows.begin(), reply->rows.end());
            session.rowsField1 = field1;
            session.rowsField2 = field2;
        }
    }
    if (!reply || reply->fault.silent || session.closed) {
        return;
    }
    SOutbound out;
    out.frameType = ot::FrameType::DataAnswer;
    out.sequence = reply->fault.sequence.value_or(line.sequence);
    out.text = "A|" + field1 + "|" + field2 + "|" + reply->text;
    out.completesLogin = login && ov::TrimmedView(reply->text).substr(0, 1) != "N";
    out.requestReadAt = m_readAt;
    out.requestFunction = line.function;
    ApplyFault(out, reply->fault, m_readAt);
    out.due += m_settings.answerHold;
    session.link->Queue(std::move(out));
}

std::optional<SReply> CSimGateway::ReplyTo(const SEvent& line, Lock& lock)
{
    const auto found = m_scripts.find(line.function);
    if (found == m_scripts.end()) {
        return m_defaultReply;
    }
    SScript& script = found->second;
    if (!script.once.empty()) {
        SReply reply = std::move(script.once.front());
        script.once.pop_front();
        return reply;
    }
    if (script.handler) {
        // A copy, since the test may replace the script while it runs.
        Handler handler = script.handler;
        lock.unlock();
        std::optional<SReply> reply = handler(line);
        lock.lock();
        return reply;
    }
    return script.standing ? script.standing : m_defaultReply;
}

bool CSimGateway::CountFrameForCut()
{
    return m_cutAtFrame > 0 && --m_cutAtFrame == 0;
}

SEvent& CSimGateway::Record(EEvent event, int connection)
{
    SEvent& entry = m_events.emplace_back();
    entry.index = m_events.size() - 1;
    entry.event = event;
    entry.connection = connection;
    // Waiters look once the lock is free, by when the caller has filled in
    // the rest.
    m_changed.notify_all();
    return entry;
}

CSimGateway::SSession* CSimGateway::Find(int connection) const
{
    for (const auto& session : m_sessions) {
        if (!session->closed && session->link->Index() == connection) {
            return session.get();
        }
    }
    return nullptr;
}

}  // namespace ovsim
