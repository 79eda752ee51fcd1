// The simulated gateway, driven by a small client written here with the
// platform's TCP socket and the frame codec: handshakes under every protocol,
// login, single and multi-record answers, pushes, and each fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/socket.h"
#include "sim/sim_gateway.h"
#include "transport/frame_codec.h"

namespace ovsim {
namespace {

namespace ot = ov::transport;
using namespace std::chrono_literals;

constexpr int kWaitMs = 10'000;
constexpr std::string_view kLoginLine = "R|00-1A-2B|0|6011|9999|other#OVF|8001|secret|";
constexpr std::string_view kQuoteLine = "R|00-1A-2B|7|6017|9999|other#OVF|8001|secret|IF2406|";
constexpr std::string_view kPositionsLine = "R|00-1A-2B|8|6014|9999|other#OVF|8001|secret|";
constexpr std::string_view kFetchLine = "R|||0|9999|other#OVF|8001|secret|";

std::array<uint8_t, 24> TestKey()
{
    constexpr std::string_view text = "sim-test-initial-key-024";
    std::array<uint8_t, 24> key{};
    std::copy(text.begin(), text.end(), key.begin());
    return key;
}

SSimSettings Settings(int protocol)
{
    SSimSettings settings;
    settings.protocol = protocol;
    settings.initKey = TestKey();
    return settings;
}

// What the client read: a frame (header and decoded text), or why not.
struct SRead {
    enum class EStatus { Frame, End, Broken, Timeout };
    EStatus status = EStatus::Timeout;
    ot::EFrameError error = ot::EFrameError::None;
    ot::SOVIFrameHead head;
    std::string text;
};

// A client as the library's connection behaves on the wire, reduced to what
// the tests need: it sends one frame and reads one at a time.
class CTestClient {
public:
    explicit CTestClient(int protocol, std::array<uint8_t, 24> key = TestKey())
    {
        m_codec.SetProtocol(protocol);
        m_codec.SetInitKey(key);
    }

    bool Connect(uint16_t port)
    {
        if (!m_socket.Create(true)) {
            return false;
        }
        const int rc = m_socket.Connect(*ovplat::ParseDottedIPv4("127.0.0.1"), port);
        if (rc == 0) {
            return true;
        }
        return m_socket.Wait(ovplat::EWaitFor::Write, kWaitMs, nullptr).count > 0 && m_socket.PendingError() == 0;
    }

    bool Framed() const { return m_codec.Framed(); }
    ot::CFrameCodec& Codec() { return m_codec; }

    bool SendBytes(std::span<const uint8_t> bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const long n = m_socket.Send(bytes.data() + sent, bytes.size() - sent);
            if (n < 0) {
                if (ovplat::LastSocketError() != ovplat::sockerr::kWouldBlock ||
                    m_socket.Wait(ovplat::EWaitFor::Write, kWaitMs, nullptr).count <= 0) {
                    return false;
                }
                continue;
            }
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // The sequence number of the handshake frame sent.
    uint32_t SendHandshake(const ot::SHandshakeIdentity& identity)
    {
        const ot::SPackedFrame frame = m_codec.PackHandshake(identity);
        EXPECT_TRUE(frame.ok() && SendBytes(frame.bytes));
        return frame.sequence;
    }

    // The sequence number of the data frame sent (0 under protocol 0).
    uint32_t SendLine(std::string_view line)
    {
        if (!Framed()) {
            EXPECT_TRUE(SendBytes({reinterpret_cast<const uint8_t*>(line.data()), line.size()}));
            return 0;
        }
        const ot::SPackedFrame frame = m_codec.PackData(line);
        EXPECT_TRUE(frame.ok() && SendBytes(frame.bytes));
        return frame.sequence;
    }

    uint32_t SendHeartbeat()
    {
        const ot::HeadBytes head = m_codec.PackHeartbeat();
        EXPECT_TRUE(SendBytes(head));
        return ot::DecodeHead(head).Sequence;
    }

    // The next frame, or under protocol 0 the next piece of text.
    SRead Read()
    {
        SRead read;
        if (!Framed()) {
            read.status = Fill(1) ? SRead::EStatus::Frame : m_status;
            read.text.assign(m_in.begin(), m_in.end());
            m_in.clear();
            return read;
        }
        if (!Fill(ot::kHeadSize)) {
            read.status = m_status;
            return read;
        }
        read.error =
            ot::CheckReceivedHead(std::span<const uint8_t, ot::kHeadSize>(m_in.data(), ot::kHeadSize), read.head);
        if (read.error != ot::EFrameError::None) {
            read.status = SRead::EStatus::Broken;
            return read;
        }
        const size_t body = read.head.StoredLen == 0 ? 0 : ot::PaddedLength(read.head.StoredLen, read.head.CipherKind);
        if (!Fill(ot::kHeadSize + body)) {
            read.status = m_status;
            return read;
        }
        if (body > 0) {
            const ot::SUnpacked text =
                m_codec.UnpackFrame(read.head, std::span<uint8_t>(m_in.data() + ot::kHeadSize, body));
            read.error = text.error;
            read.text.assign(text.text);
        }
        m_in.erase(m_in.begin(), m_in.begin() + static_cast<long>(ot::kHeadSize + body));
        read.status = read.error == ot::EFrameError::None ? SRead::EStatus::Frame : SRead::EStatus::Broken;
        return read;
    }

    // Handshake and its answer; the session key is taken into use.
    std::optional<ot::SHandshakeAnswer> Handshake(const ot::SHandshakeIdentity& identity = {})
    {
        const uint32_t sequence = SendHandshake(identity);
        const SRead answer = Read();
        if (answer.status != SRead::EStatus::Frame ||
            !ot::IsAnswerTo(answer.head, ot::FrameType::Handshake, sequence)) {
            return std::nullopt;
        }
        return ApplySessionKeyOf(answer);
    }

    std::optional<ot::SHandshakeAnswer> ApplySessionKeyOf(const SRead& answer)
    {
        auto parsed = ot::ParseHandshakeAnswer(answer.text);
        if (parsed) {
            m_codec.ApplySessionKey(*parsed);
        }
        return parsed;
    }

    // One request and the text of the frame that came back.
    std::string Exchange(std::string_view line)
    {
        SendLine(line);
        const SRead answer = Read();
        EXPECT_EQ(answer.status, SRead::EStatus::Frame) << "answer to " << line;
        return answer.text;
    }

    // Handshake (framed protocols) and login.
    bool LogIn(uint16_t port, std::string_view login = kLoginLine)
    {
        return Connect(port) && (!Framed() || Handshake()) && Exchange(login).rfind("A|", 0) == 0;
    }

private:
    // Reads until `size` bytes are pending; false (m_status saying why) when
    // the stream ends, fails or stays silent.
    bool Fill(size_t size)
    {
        uint8_t buffer[4096];
        while (m_in.size() < size) {
            const ovplat::SWaitResult ready = m_socket.Wait(ovplat::EWaitFor::Read, kWaitMs, nullptr);
            if (ready.count <= 0) {
                m_status = SRead::EStatus::Timeout;
                return false;
            }
            const long n = m_socket.Recv(buffer, sizeof(buffer));
            if (n <= 0) {
                if (n < 0 && ovplat::LastSocketError() == ovplat::sockerr::kWouldBlock) {
                    continue;
                }
                m_status = SRead::EStatus::End;
                return false;
            }
            m_in.insert(m_in.end(), buffer, buffer + n);
        }
        return true;
    }

    ovplat::CTcpSocket m_socket;
    ot::CFrameCodec m_codec;
    std::vector<uint8_t> m_in;
    SRead::EStatus m_status = SRead::EStatus::Timeout;
};

// ---- every protocol ----------------------------------------------------------

class SimProtocol : public ::testing::TestWithParam<int> {};

TEST_P(SimProtocol, HandshakeLoginAnswersRowsAndPush)
{
    const int protocol = GetParam();
    SSimSettings settings = Settings(protocol);
    settings.serverFlag = 7;
    settings.serverKind = 'S';
    settings.serverCode = "12345678";
    CSimGateway sim(settings);
    sim.Answer(6011, "Y|login ok|");
    sim.Answer(6017, "Y|IF2406|3500.2|");
    sim.Script(6014, SReply::Rows({"IF2406|long|3", "IF2409|short|1"}));
    ASSERT_TRUE(sim.Start()) << sim.LastError();

    CTestClient client(protocol);
    ASSERT_TRUE(client.Connect(sim.Port()));
    if (client.Framed()) {
        ot::SHandshakeIdentity identity{"ovtrade-test", "second id", 11, 22, "00-1A-2B", "127.0.0.1", "8001", "secret"};
        auto answer = client.Handshake(identity);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->serverFlag, 7);
        EXPECT_EQ(answer->serverKind, 'S');
        EXPECT_STREQ(answer->serverCode.data(), "12345678");
        EXPECT_TRUE(std::equal(answer->sessionKey.begin(), answer->sessionKey.end(), settings.sessionKey.begin()));

        auto seen = sim.WaitFor([](const SEvent& e) { return e.event == EEvent::Handshake; });
        ASSERT_TRUE(seen);
        const SHandshakeRequest& request = seen->handshake;
        EXPECT_EQ(request.identity1, "ovtrade-test");
        EXPECT_EQ(request.identity2, "second id");
        EXPECT_EQ(request.module, "OVINTER.DLL");
        EXPECT_EQ(request.clientId1, 11u);
        EXPECT_EQ(request.clientId2, 22u);
        EXPECT_EQ(request.mac, "00-1A-2B");
        EXPECT_EQ(request.localIp, "127.0.0.1");
        EXPECT_EQ(request.user, "8001");
        EXPECT_EQ(request.password, "secret");
        EXPECT_EQ(request.cipherKind, ot::DescribeProtocol(protocol)->cipherKind);
    }

    const uint32_t loginSequence = client.SendLine(kLoginLine);
    const SRead login = client.Read();
    ASSERT_EQ(login.status, SRead::EStatus::Frame);
    EXPECT_EQ(login.text, "A|00-1A-2B|0|Y|login ok|");
    if (client.Framed()) {
        EXPECT_EQ(login.head.FrameType, ot::FrameType::DataAnswer);
        EXPECT_EQ(login.head.Sequence, loginSequence);
    }

    EXPECT_EQ(client.Exchange(kQuoteLine), "A|00-1A-2B|7|Y|IF2406|3500.2|");
    EXPECT_EQ(client.Exchange(kPositionsLine), "A|00-1A-2B|8|Y|2|");
    // A fetch without a field 2 of its own is paired with the request that
    // opened the rows.
    EXPECT_EQ(client.Exchange(kFetchLine), "A|00-1A-2B|8|IF2406|long|3");
    EXPECT_EQ(client.Exchange(kFetchLine), "A|00-1A-2B|8|IF2409|short|1");

    EXPECT_EQ(sim.Push("B|1|0,1/2,3|16005|QhSrvAll|trade-1|"), 1);
    const SRead push = client.Read();
    ASSERT_EQ(push.status, SRead::EStatus::Frame);
    EXPECT_EQ(push.text, "B|1|0,1/2,3|15005|QhSrvAll|trade-1|");

    const std::vector<SEvent> lines = sim.Lines();
    ASSERT_EQ(lines.size(), 5u);
    const int functions[] = {6011, 6017, 6014, 0, 0};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].function, functions[i]) << lines[i].text;
        EXPECT_EQ(lines[i].connection, 0);
    }
    EXPECT_EQ(lines[1].text, kQuoteLine);
    EXPECT_EQ(lines[1].Field(8), "IF2406");
    EXPECT_EQ(lines[0].Field(6), "8001");
    const std::vector<SConnectionInfo> connections = sim.Connections();
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_TRUE(connections[0].loggedIn);
    EXPECT_EQ(connections[0].user, "8001");
}

INSTANTIATE_TEST_SUITE_P(SimGateway, SimProtocol, ::testing::Values(0, 1000, 1001, 1002, 1256, 1257, 1258));

// ---- scripting -----------------------------------------------------------------

TEST(SimGateway, HandlersOneTimeRepliesAndDefaults)
{
    CSimGateway sim(Settings(1257));
    sim.Handle(6145, [](const SEvent& line) -> std::optional<SReply> {
        if (line.Field(8) == "quiet") {
            return std::nullopt;
        }
        return SReply::Rows({"order|" + std::string(line.Field(8))});
    });
    sim.Answer(6017, "Y|standing|");
    sim.ScriptOnce(6017, SReply{"N|31|first only", {}, {}});
    ASSERT_TRUE(sim.Start());
    CTestClient client(1257);
    ASSERT_TRUE(client.LogIn(sim.Port()));

    EXPECT_EQ(client.Exchange(kQuoteLine), "A|00-1A-2B|7|N|31|first only");
    EXPECT_EQ(client.Exchange(kQuoteLine), "A|00-1A-2B|7|Y|standing|");
    EXPECT_EQ(client.Exchange("R|m|3|6145|9999|other#OVF|8001|secret|IF2406|"), "A|m|3|Y|1|");
    EXPECT_EQ(client.Exchange(kFetchLine), "A|m|3|order|IF2406");
    EXPECT_EQ(client.Exchange(kFetchLine), "A|||N|-1|no record pending");
    EXPECT_EQ(client.Exchange("R|m|4|6999|9999|other#OVF|8001|secret|"), "A|m|4|Y|0|") << "the default reply";

    // The handler stays silent: the next answer on the stream is the next
    // request's.
    client.SendLine("R|m|5|6145|9999|other#OVF|8001|secret|quiet|");
    EXPECT_EQ(client.Exchange(kQuoteLine), "A|00-1A-2B|7|Y|standing|");
}

TEST(SimGateway, SeveralConnectionsAndTargetedPushes)
{
    CSimGateway sim(Settings(1002));
    ASSERT_TRUE(sim.Start());
    CTestClient trade(1002);
    CTestClient query(1002);
    CTestClient other(1002);
    ASSERT_TRUE(trade.LogIn(sim.Port()));
    ASSERT_TRUE(query.LogIn(sim.Port()));
    ASSERT_TRUE(other.LogIn(sim.Port(), "R|00-1A-2C|0|6011|9999|other#OVF|8002|pw|"));

    EXPECT_EQ(sim.FindConnection("8001"), 0) << "the earliest connection of the user";
    ASSERT_EQ(sim.FindConnection("8002"), 2);
    EXPECT_EQ(sim.Push("B|1||16002|QhSrvAll|order for 8002|", 2), 1);
    EXPECT_EQ(sim.Push("B|1||16006|QhSrvAll|notice for all|"), 3);
    EXPECT_EQ(sim.Push("B|1||15006|QhSrvAll|already a wire code|"), 0);
    EXPECT_EQ(sim.SendRaw("B|||15007|kicked out|", 0), 1);

    EXPECT_EQ(other.Read().text, "B|1||15002|QhSrvAll|order for 8002|");
    EXPECT_EQ(other.Read().text, "B|1||15006|QhSrvAll|notice for all|");
    EXPECT_EQ(query.Read().text, "B|1||15006|QhSrvAll|notice for all|") << "nothing targeted came first";
    EXPECT_EQ(trade.Read().text, "B|1||15006|QhSrvAll|notice for all|");
    EXPECT_EQ(trade.Read().text, "B|||15007|kicked out|");

    // Requests are recorded with the connection they came on.
    query.Exchange(kQuoteLine);
    auto quote = sim.WaitForLine([](const SEvent& e) { return e.function == 6017; });
    ASSERT_TRUE(quote);
    EXPECT_EQ(quote->connection, 1);
}

// ---- faults ----------------------------------------------------------------------

TEST(SimGateway, SplitFramesReassembleToTheSameText)
{
    for (int protocol : {1000, 1257, 1002}) {
        SCOPED_TRACE(protocol);
        CSimGateway sim(Settings(protocol));
        SFault split;
        split.pieceBytes = 7;
        sim.HandshakeFaultOnce(split);
        const std::string longText = "Y|" + std::string(300, 'x') + "|end|";
        sim.Script(6017, SReply{longText, {}, split});
        sim.Answer(6014, "Y|whole|");
        ASSERT_TRUE(sim.Start());
        CTestClient client(protocol);
        ASSERT_TRUE(client.LogIn(sim.Port())) << "the handshake answer came in pieces";
        EXPECT_EQ(client.Exchange(kQuoteLine), "A|00-1A-2B|7|" + longText);
        EXPECT_EQ(client.Exchange(kPositionsLine), "A|00-1A-2B|8|Y|whole|") << "the key chain goes on";
    }
}

TEST(SimGateway, DamagedFramesFailTheClientsChecks)
{
    const struct {
        EDamage damage;
        ot::EFrameError error;
    } cases[] = {
        {EDamage::HeadCrc, ot::EFrameError::HeadCrc},
        {EDamage::BodyCrc, ot::EFrameError::BodyCrc},
        {EDamage::Flags, ot::EFrameError::Flags},
    };
    for (int protocol : {1000, 1001, 1258}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << protocol << " damage " << static_cast<int>(c.damage));
            CSimGateway sim(Settings(protocol));
            SFault fault;
            fault.damage = c.damage;
            sim.Script(6017, SReply{"Y|damaged|", {}, fault});
            ASSERT_TRUE(sim.Start());
            CTestClient client(protocol);
            ASSERT_TRUE(client.LogIn(sim.Port()));
            client.SendLine(kQuoteLine);
            const SRead read = client.Read();
            EXPECT_EQ(read.status, SRead::EStatus::Broken);
            EXPECT_EQ(read.error, c.error);
        }
    }
}

TEST(SimGateway, DelayedAnswerDoesNotHoldBackOtherTraffic)
{
    CSimGateway sim(Settings(1001));
    SFault shortDelay;
    shortDelay.delay = 200ms;
    SFault longDelay;
    longDelay.delay = 60s;
    sim.ScriptOnce(6017, SReply{"Y|late|", {}, shortDelay});
    sim.ScriptOnce(6017, SReply{"Y|much later|", {}, longDelay});
    ASSERT_TRUE(sim.Start());
    CTestClient client(1001);
    ASSERT_TRUE(client.LogIn(sim.Port()));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Exchange(kQuoteLine), "A|00-1A-2B|7|Y|late|");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);

    const size_t from = sim.EventCount();
    client.SendLine(kQuoteLine);
    ASSERT_TRUE(sim.WaitForLine([](const SEvent& e) { return e.function == 6017; }, CSimGateway::kGenerousWait, from));
    ASSERT_EQ(sim.Push("B|1||16005|QhSrvAll|trade|"), 1);
    EXPECT_EQ(client.Read().text, "B|1||15005|QhSrvAll|trade|") << "the push overtakes the held answer";
}

// A gateway further away: every answer to a request line leaves the hold
// after its request was read (the login's too), pushes are not held, and
// the gateway tells how long it took over each answer of a function.
TEST(SimGateway, AHeldAnswerLeavesNoSoonerThanItsHoldAndItsTimeIsKept)
{
    SSimSettings settings = Settings(1001);
    settings.answerHold = 30ms;
    CSimGateway sim(settings);
    sim.Answer(6017, "Y|held|");
    ASSERT_TRUE(sim.Start());
    CTestClient client(1001);
    ASSERT_TRUE(client.LogIn(sim.Port()));

    for (int i = 0; i < 2; ++i) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client.Exchange(kQuoteLine), "A|00-1A-2B|7|Y|held|");
        EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    }
    const std::vector<std::chrono::nanoseconds> times = sim.AnswerTimes(6017);
    ASSERT_EQ(times.size(), 2U);
    for (const auto took : times) {
        EXPECT_GE(took, 30ms);
    }
    EXPECT_TRUE(sim.AnswerTimes(6021).empty());

    const size_t from = sim.EventCount();
    client.SendLine(kQuoteLine);
    ASSERT_TRUE(sim.WaitForLine([](const SEvent& e) { return e.function == 6017; }, CSimGateway::kGenerousWait, from));
    ASSERT_EQ(sim.Push("B|1||16005|QhSrvAll|trade|"), 1);
    EXPECT_EQ(client.Read().text, "B|1||15005|QhSrvAll|trade|") << "the push is not held";
}

TEST(SimGateway, SilenceSendsNothing)
{
    CSimGateway sim(Settings(1257));
    SFault silent;
    silent.silent = true;
    sim.Script(6017, SReply{"Y|never|", {}, silent});
    sim.Answer(6014, "Y|after|");
    ASSERT_TRUE(sim.Start());
    CTestClient client(1257);
    ASSERT_TRUE(client.LogIn(sim.Port()));
    client.SendLine(kQuoteLine);
    EXPECT_EQ(client.Exchange(kPositionsLine), "A|00-1A-2B|8|Y|after|");
}

TEST(SimGateway, AnswerSequenceEchoedZeroOrWrong)
{
    CSimGateway sim(Settings(1257));
    SFault zero;
    zero.sequence = 0;
    SFault wrong;
    wrong.sequence = 0xDEAD;
    sim.Script(6011, SReply{"Y|", {}, zero});
    sim.Script(6017, SReply{"Y|", {}, wrong});
    ASSERT_TRUE(sim.Start());
    CTestClient client(1257);
    ASSERT_TRUE(client.Connect(sim.Port()));
    ASSERT_TRUE(client.Handshake());

    const uint32_t login = client.SendLine(kLoginLine);
    const SRead loginAnswer = client.Read();
    EXPECT_EQ(loginAnswer.head.Sequence, 0u);
    EXPECT_TRUE(ot::IsAnswerTo(loginAnswer.head, ot::FrameType::Data, login));

    const uint32_t request = client.SendLine(kPositionsLine);
    const SRead echoed = client.Read();
    EXPECT_EQ(echoed.head.Sequence, request);

    client.SendLine(kQuoteLine);
    const SRead mismatched = client.Read();
    EXPECT_EQ(mismatched.status, SRead::EStatus::Frame);
    EXPECT_EQ(mismatched.head.Sequence, 0xDEADu);
}

TEST(SimGateway, HandshakeRefusedWrongOrAnswered)
{
    CSimGateway sim(Settings(1001));
    SFault cut;
    cut.cut = true;
    SFault wrong;
    wrong.sequence = 1;
    sim.HandshakeFaultOnce(cut);
    sim.HandshakeFaultOnce(wrong);
    ASSERT_TRUE(sim.Start());

    CTestClient refused(1001);
    ASSERT_TRUE(refused.Connect(sim.Port()));
    refused.SendHandshake({});
    EXPECT_EQ(refused.Read().status, SRead::EStatus::End);

    CTestClient misnumbered(1001);
    ASSERT_TRUE(misnumbered.Connect(sim.Port()));
    const uint32_t sequence = misnumbered.SendHandshake({});
    const SRead answer = misnumbered.Read();
    ASSERT_EQ(answer.status, SRead::EStatus::Frame);
    EXPECT_EQ(answer.head.Sequence, 1u);
    EXPECT_FALSE(ot::IsAnswerTo(answer.head, ot::FrameType::Handshake, sequence));

    CTestClient accepted(1001);
    EXPECT_TRUE(accepted.LogIn(sim.Port())) << "the one-time faults are used up";
}

TEST(SimGateway, CutNowIsTheEndOfTheStream)
{
    CSimGateway sim(Settings(1257));
    ASSERT_TRUE(sim.Start());
    CTestClient client(1257);
    ASSERT_TRUE(client.LogIn(sim.Port()));
    ASSERT_TRUE(sim.Cut(0));
    EXPECT_EQ(client.Read().status, SRead::EStatus::End);
    auto closed = sim.WaitFor([](const SEvent& e) { return e.event == EEvent::Closed; });
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->connection, 0);
    EXPECT_FALSE(sim.Connections()[0].open);
    EXPECT_FALSE(sim.Cut(0));
}

TEST(SimGateway, CutAtEveryFrameOfASession)
{
    // Frames of a session: 1 handshake, 2 login, 3 query.
    for (size_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        CSimGateway sim(Settings(1258));
        ASSERT_TRUE(sim.Start());
        sim.CutAtFrame(n);
        CTestClient client(1258);
        ASSERT_TRUE(client.Connect(sim.Port()));
        client.SendHandshake({});
        SRead read = client.Read();
        if (n > 1) {
            ASSERT_EQ(read.status, SRead::EStatus::Frame);
            client.ApplySessionKeyOf(read);
            client.SendLine(kLoginLine);
            read = client.Read();
        }
        if (n > 2) {
            ASSERT_EQ(read.status, SRead::EStatus::Frame);
            client.SendLine(kQuoteLine);
            read = client.Read();
        }
        EXPECT_EQ(read.status, SRead::EStatus::End);
        const std::vector<SEvent> events = sim.Events();
        EXPECT_EQ(
            std::count_if(events.begin(), events.end(),
                          [](const SEvent& e) { return e.event == EEvent::Line || e.event == EEvent::Handshake; }),
            static_cast<long>(n))
            << "the cutting frame is recorded";
    }
}

TEST(SimGateway, CutAtEverySentFrameAfterTheGatewayActed)
{
    // Frames sent in a session: 1 handshake answer, 2 login answer, 3 quote
    // answer. The request a cut frame answers was handled all the same.
    for (size_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        CSimGateway sim(Settings(1258));
        int quotes = 0;
        sim.Handle(6017, [&](const SEvent&) {
            ++quotes;
            return SReply{"Y|IF2406|3500.2|", {}, {}};
        });
        ASSERT_TRUE(sim.Start());
        sim.CutAtSentFrame(n);
        CTestClient client(1258);
        ASSERT_TRUE(client.Connect(sim.Port()));
        client.SendHandshake({});
        SRead read = client.Read();
        if (n > 1) {
            ASSERT_EQ(read.status, SRead::EStatus::Frame);
            client.ApplySessionKeyOf(read);
            client.SendLine(kLoginLine);
            read = client.Read();
        }
        if (n > 2) {
            ASSERT_EQ(read.status, SRead::EStatus::Frame);
            client.SendLine(kQuoteLine);
            read = client.Read();
        }
        EXPECT_EQ(read.status, SRead::EStatus::End);
        const auto closed = sim.WaitFor([](const SEvent& e) { return e.event == EEvent::Closed; });
        ASSERT_TRUE(closed);
        EXPECT_EQ(closed->text.rfind("cut before sending: ", 0), 0u) << closed->text;
        EXPECT_EQ(quotes, n == 3 ? 1 : 0);
        EXPECT_EQ(sim.SentFrames(), n) << "the cut frame counts";
    }
}

TEST(SimGateway, Heartbeats)
{
    CSimGateway sim(Settings(1001));
    sim.Answer(6017, "Y|quote|");
    ASSERT_TRUE(sim.Start());
    CTestClient client(1001);
    ASSERT_TRUE(client.LogIn(sim.Port()));

    const uint32_t beat = client.SendHeartbeat();
    const SRead answer = client.Read();
    ASSERT_EQ(answer.status, SRead::EStatus::Frame);
    EXPECT_EQ(answer.head.FrameType, ot::FrameType::HeartbeatAnswer);
    EXPECT_EQ(answer.head.Sequence, beat);
    EXPECT_EQ(answer.head.StoredLen, 0);

    sim.SetAnswerHeartbeats(false);
    client.SendHeartbeat();
    EXPECT_EQ(client.Exchange(kQuoteLine), "A|00-1A-2B|7|Y|quote|") << "no heartbeat answer came first";

    ASSERT_TRUE(sim.SendHeartbeat(0));
    const SRead server = client.Read();
    ASSERT_EQ(server.status, SRead::EStatus::Frame);
    EXPECT_EQ(server.head.FrameType, ot::FrameType::Heartbeat);
    ASSERT_TRUE(client.SendBytes(ot::AnswerServerHeartbeat(server.head)));
    auto seen = sim.WaitFor([](const SEvent& e) { return e.event == EEvent::HeartbeatAnswer; });
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->sequence, server.head.Sequence);
}

TEST(SimGateway, BrokenClientFrameClosesTheConnection)
{
    CSimGateway sim(Settings(1257));
    ASSERT_TRUE(sim.Start());
    CTestClient client(1257);
    ASSERT_TRUE(client.LogIn(sim.Port()));
    ot::HeadBytes head = client.Codec().PackHeartbeat();
    head[15] ^= 0xFF;
    ASSERT_TRUE(client.SendBytes(head));
    EXPECT_EQ(client.Read().status, SRead::EStatus::End);
    auto closed = sim.WaitFor([](const SEvent& e) { return e.event == EEvent::Closed; });
    ASSERT_TRUE(closed);
    EXPECT_NE(closed->text.find("header CRC"), std::string::npos) << closed->text;
}

TEST(SimGateway, StopEndsEveryConnection)
{
    CSimGateway sim(Settings(0));
    ASSERT_TRUE(sim.Start());
    CTestClient first(0);
    CTestClient second(0);
    ASSERT_TRUE(first.LogIn(sim.Port()));
    ASSERT_TRUE(second.LogIn(sim.Port()));
    sim.Stop();
    EXPECT_EQ(first.Read().status, SRead::EStatus::End);
    EXPECT_EQ(second.Read().status, SRead::EStatus::End);
    ASSERT_TRUE(sim.Start()) << "a stopped gateway starts again";
    CTestClient third(0);
    EXPECT_TRUE(third.LogIn(sim.Port()));
}

}  // namespace
}  // namespace ovsim
