#include "workers/trade_req_thread.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "datamgr/data_mgr.h"
#include "datamgr/field_text.h"
#include "foundation/gbk.h"
#include "foundation/idle_policy.h"
#include "foundation/slist.h"
#include "foundation/text_util.h"
#include "protocol/row_reader.h"
#include "transport/bridge.h"

namespace ov {
namespace {

// The transport's code for a connection that is not (or no longer) up.
constexpr int kConnectionNotUp = -20;

// Sets the request aside, whole, before the answer takes its place in the
// message's text.
std::string KeepRequest(SOVFMsgField& msg)
{
    std::string kept(msg.Text, strnlen(msg.Text, sizeof msg.Text));
    msg.Text[0] = '\0';
    return kept;
}

// The request as the field list joins it again with field `index` set to
// `value`. It may grow: each empty field goes out as one blank, and the room
// is sized for that, so that nothing is cut.
std::string Rebuilt(const std::string& request, int index, const char* value)
{
    CSList fields;
    fields.Parse(request.c_str(), '|');
    fields.SetAt(index, value);
    std::string joined(2 * request.size() + std::strlen(value) + 4, '\0');
    fields.GetBuff(joined.data(), joined.size(), false);
    joined.resize(std::strlen(joined.c_str()));
    return joined;
}

int Send(int connection, const std::string& request, SOVFMsgField& msg)
{
    msg.Text[0] = '\0';
    const int r = transport::TransportSendToServer(connection, request.c_str(), msg.Text, sizeof msg.Text);
    msg.Text[sizeof msg.Text - 1] = '\0';
    return r;
}

void ReportTransportError(SOVFMsgField& msg, int code)
{
    msg.RspInfo.ErrorID = code;
    std::memset(msg.RspInfo.ErrorMsg, 0, sizeof msg.RspInfo.ErrorMsg);
    transport::TransportGetErrorMsg(code, msg.RspInfo.ErrorMsg, sizeof msg.RspInfo.ErrorMsg);
}

void SetRspInfo(SOVFMsgField& msg, int errorId, std::string_view text)
{
    msg.RspInfo.ErrorID = errorId;
    std::memset(msg.RspInfo.ErrorMsg, 0, sizeof msg.RspInfo.ErrorMsg);
    SetText(msg.RspInfo.ErrorMsg, text);
}

// Only "N" marks a failure for the answers the application is given.
bool ReportIfRefused(SOVFMsgField& msg, const CRow& answer)
{
    const std::optional<SRefusal> refusal = RefusalOf(answer);
    if (!refusal) {
        return false;
    }
    SetRspInfo(msg, refusal->errorId, refusal->errorMsg);
    return true;
}

}  // namespace

CTraderReqTradeThread::CTraderReqTradeThread(IInstanceRegistry& registry)
    : CWorkerThread("CTraderReqTradeThread", registry, TQ_TRADE_REQ),
      m_handlers{
          {Func::Login, &CTraderReqTradeThread::UserLogin},
          {Func::Cnd6077, &CTraderReqTradeThread::InsertCondOrder},
          {Func::BulkCancel, &CTraderReqTradeThread::BulkCancelOrder},
          {Func::BulkCancel2, &CTraderReqTradeThread::BulkCancelOrder},
      }
{}

CTraderReqTradeThread::~CTraderReqTradeThread()
{
    Stop();
}

void CTraderReqTradeThread::Handle(IInstanceHost& instance, SOVFMsgField& msg)
{
    const int connection = instance.Info().ConnIndex;
    const auto it = m_handlers.find(msg.FuncNo);
    const Handler handler = it != m_handlers.end() ? it->second : &CTraderReqTradeThread::SendSingleAnswer;
    (this->*handler)(instance, msg, connection);
}

bool CTraderReqTradeThread::PushAnswer(IInstanceHost& instance, const SOVFMsgField& msg)
{
    return m_registry.Queues().Deliver(TQ_TRADE_RSP, msg, instance.Callbacks().released);
}

void CTraderReqTradeThread::SendSingleAnswer(IInstanceHost& instance, SOVFMsgField& msg, int connection)
{
    const std::string request = KeepRequest(msg);
    msg.IsLast = 1;
    // The trade-answer thread and the return thread (which takes the order
    // line built from the answer) are told when the answer is due, so that
    // they park until then and watch for it from there: otherwise each
    // hand-on would also wait for its thread's core to wake. Nothing
    // watches while no request is out.
    if (const auto dueIn = transport::TransportAnswerDueIn(connection)) {
        const auto from = kIdlePolicy.WatchFrom(std::chrono::steady_clock::now(), *dueIn);
        m_registry.Queues().Expect(TQ_TRADE_RSP, from, kIdlePolicy.FinishWindow());
        m_registry.Queues().Expect(TQ_RTN, from, kIdlePolicy.FinishWindow());
    }
    const int r = Send(connection, request, msg);
    if (r != 0) {
        ReportTransportError(msg, r);
    } else if (!ReportIfRefused(msg, CRow(msg.Text))) {
        SetRspInfo(msg, 0, OV_GBK("正确"));
    }
    PushAnswer(instance, msg);
}

void CTraderReqTradeThread::UserLogin(IInstanceHost& instance, SOVFMsgField& msg, int connection)
{
    CTraderDataMgr& dm = instance.DataMgr();
    const std::string login = KeepRequest(msg);
    const SLoginInfo info = dm.LoginInfo();
    const SOVFFrontAddressField front = dm.CurrentFront();
    dm.HoldLiveReturns();
    // The transport connects, shakes hands, sends the login and hands back
    // its answer.
    const int r =
        transport::TransportOpen(connection, info.BrokerID, front.Host, static_cast<uint32_t>(front.Port),
                                 static_cast<uint32_t>(front.ProxyType), front.ProxyHost,
                                 static_cast<uint32_t>(front.ProxyPort), front.ProxyUser, front.ProxyPassword,
                                 login.c_str(), msg.Text, sizeof msg.Text, &instance.Callbacks().network.shut);
    const uint32_t losses = transport::TransportLossCount(connection);
    msg.Text[sizeof msg.Text - 1] = '\0';
    if (r != 0) {
        ReportTransportError(msg, r);
    } else {
        CRow answer(msg.Text);
        if (!ReportIfRefused(msg, answer)) {
            const std::string_view flags = answer[17];
            dm.SetLoginAnswerFlag(flags.size() >= 5 ? flags[4] : '\0');
            dm.SetSessionInfo(answer.Int(41), std::string(answer[43]).c_str());
            // Reported as logged in only once the reference data is loaded
            // and the flow resumed, on the connection that took the login:
            // one lost meanwhile (even one the transport has since logged in
            // again) leaves the instance below logged in.
            if (const char* failure = dm.SynchroniseAfterLogin(msg)) {
                SetRspInfo(msg, 1, failure);
            } else if (transport::TransportGetStatus(connection) != transport::ConnState::LoggedIn ||
                       transport::TransportLossCount(connection) != losses) {
                ReportTransportError(msg, kConnectionNotUp);
            } else {
                SetRspInfo(msg, 0, OV_GBK("正确"));
                dm.SetState(State::LoggedIn);
            }
        }
    }
    // Short patience: a login answer that cannot be queued is lost rather
    // than holding every instance's trade requests.
    PushAnswer(instance, msg);
}

void CTraderReqTradeThread::InsertCondOrder(IInstanceHost& instance, SOVFMsgField& msg, int connection)
{
    std::string request = KeepRequest(msg);
    int r = Send(connection, request, msg);
    if (r != 0) {
        ReportTransportError(msg, r);
    } else if (!ReportIfRefused(msg, CRow(msg.Text)) && CRow(msg.Text)[39].substr(0, 1) == "1") {
        // The gateway asks for the order again with field 25 set to 1.
        request = Rebuilt(request, 25, "1");
        r = Send(connection, request, msg);
        if (r != 0) {
            ReportTransportError(msg, r);
        } else {
            ReportIfRefused(msg, CRow(msg.Text));
        }
    }
    PushAnswer(instance, msg);
}

void CTraderReqTradeThread::BulkCancelOrder(IInstanceHost& instance, SOVFMsgField& msg, int connection)
{
    const std::string request = KeepRequest(msg);
    int r = Send(connection, request, msg);
    // A bulk cancel that failed as a whole has no other answer: it is the last.
    if (r != 0) {
        ReportTransportError(msg, r);
        msg.IsLast = 1;
        PushAnswer(instance, msg);
        return;
    }
    std::string field2;
    int count = 0;
    {
        CRow header(msg.Text);
        if (ReportIfRefused(msg, header)) {
            msg.IsLast = 1;
            PushAnswer(instance, msg);
            return;
        }
        count = header.Int(4);
        field2 = header[2];
    }
    const std::string key = instance.DataMgr().LoginKey();
    const bool gatewayPushes = std::atomic_ref<int32_t>(instance.Info().Pa5457).load() == 1;
    // Results with a code other than 0 wait until every result is in.
    std::vector<std::string> failed;
    for (int i = 0; i < count; ++i) {
        // Each fetch names the line received last in its field 2.
        std::string fetch = "R||";
        fetch.append(field2).append("|0|").append(key).append("|");
        r = Send(connection, fetch, msg);
        if (r != 0) {
            ReportTransportError(msg, r);
            msg.IsLast = 1;
            PushAnswer(instance, msg);
            return;
        }
        CRow result(msg.Text);
        field2 = result[2];
        if (result.Int(3) != 0) {
            failed.emplace_back(msg.Text);
        } else if (!gatewayPushes) {
            msg.IsLast = 0;
            PushAnswer(instance, msg);
        }
    }
    // A failed result reaches the application as an error (its code and
    // text); a request whose results all succeeded, or that had none, still
    // ends with one successful, last answer (no result line in it).
    for (size_t i = 0; i < failed.size(); ++i) {
        SetText(msg.Text, failed[i]);
        const CRow result(failed[i].c_str());
        SetRspInfo(msg, result.Int(3), result[4]);
        msg.IsLast = i + 1 == failed.size() ? 1 : 0;
        PushAnswer(instance, msg);
    }
    if (failed.empty()) {
        std::memset(msg.Text, 0, sizeof msg.Text);
        SetRspInfo(msg, 0, OV_GBK("正确"));
        msg.IsLast = 1;
        PushAnswer(instance, msg);
    }
}

}  // namespace ov
