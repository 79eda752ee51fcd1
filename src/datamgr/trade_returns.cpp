// Trade returns: a fill brings its order up to date and is stored once.
// A fill whose order the data manager does not know yet is sent, once, to
// the query request thread, which fetches the order, posts its lines and
// then this fill again; a fill that comes back still without its order is
// dropped rather than stored against nothing.
#include <optional>
#include <string>

#include "datamgr/data_mgr.h"
#include "datamgr/field_text.h"
#include "datamgr/return_fields.h"
#include "datamgr/sync_text.h"
#include "protocol/call_log.h"
#include "protocol/row_reader.h"

namespace ov {

using namespace OrvantisAPI;

namespace {

// The order that a fill changes, as the fill tells it.
void ApplyFillToOrder(const CRow& row, CQarelFtdcOrderField& order)
{
    order.SubmitStatus = '3';
    order.NoticeSequence = row.Int(34);
    SetText(order.ExchangeOrderID, row[27]);
    order.OrderStatus = row.Code(11, Dict::OrderStatusIn);
    order.TradedVolume = row.Int(51);
    order.RemainingVolume = row.Int(22);
    order.SequenceNo = row.Int(5);
    SetText(order.StatusText, row[12]);
}

// The trade record; ExchangeID and TradeID are already set.
void FillTrade(CTraderDataMgr& dm, const CRow& row, const CQarelFtdcOrderField& order, CQarelFtdcTradeField& t)
{
    const SLoginInfo login = dm.LoginInfo();
    const std::string tradingDay = dm.TradingDay();
    SetText(t.BrokerID, FieldView(login.BrokerID));
    SetText(t.InvestorID, FieldView(login.UserID));
    SetText(t.InstrumentID, row[13]);
    SetText(t.OrderRef, FieldView(order.OrderRef));
    t.Direction = row.Code(15, Dict::DirectionIn);
    SetText(t.ExchangeOrderID, row[27]);
    SetText(t.ClientCode, row[26]);
    t.TradeRole = '2';
    SetText(t.ExchangeInstrumentID, dm.GetInstrumentExchangeInstID(t.InstrumentID));
    t.OffsetFlag = row.Code(17, Dict::OffsetIn);
    t.HedgeFlag = row.Code(19, Dict::HedgeIn);
    t.Price = row.Double(23);
    t.Volume = row.Int(21);
    SetText(t.TradeDate, tradingDay);
    SetText(t.TradeTime, row[30]);
    t.TradeType = row.Int(38) != 0 ? '4' : '0';
    t.PriceSource = t.Direction == '0' ? '1' : '2';
    SetText(t.LocalOrderNo, row[10]);
    SetText(t.BusinessCode, row[36]);
    SetText(t.TradingDay, tradingDay);
    t.SettlementNo = row.Int(37);
    t.TradeSource = '0';
}

}  // namespace

bool CTraderDataMgr::OnRtnTradePush(SOVFMsgField& msg)
{
    const CRow row(msg.Text);
    CQarelFtdcTradeField t{};
    SetText(t.ExchangeID, returns::ExchangeIdOfCode(*this, row[8]));
    SetText(t.TradeID, row[35]);

    const bool requeried = msg.Reserved == kTradeRequeried;
    msg.Reserved = 0;  // the mark lives only on the way to the re-query and back
    if (m_TradeTable.Find(t)) {
        return false;  // this fill is stored already
    }

    // A live line, or any line of a numbered flow, carries the order's key;
    // a replayed or rebuilt line finds its order by the exchange's number.
    std::optional<CQarelFtdcOrderField> order;
    if (msg.RequestID == Source::Gateway || std::atomic_ref<int32_t>(m_pInstanceInfo->Pa5457).load() == 1) {
        CQarelFtdcOrderField probe{};
        const returns::CKeyField key(row[48], 3);
        if (key.Ok()) {
            probe.FrontID = key.Front();
            probe.SessionID = key.Session();
            SetText(probe.OrderRef, key.Ref(0));
        } else {
            probe.FrontID = HashString(row[8]);
            probe.SessionID = HashString(row[36]);
            SetText(probe.OrderRef, row[10]);
        }
        order = m_OrderTable.Find(probe);
    } else {
        SetText(t.ExchangeOrderID, row[27]);
        order = m_OrderTable.FindBySysID(t.ExchangeID, t.ExchangeOrderID);
    }

    if (!order) {
        if (requeried) {
            // The order could not be fetched: the fill is dropped, and the
            // log says which one.
            CTraderLog::Message_Log("OnRtnTrade: trade %s of exchange %s dropped, its order is still unknown",
                                    std::string(row[35]).c_str(), std::string(row[8]).c_str());
            return false;
        }
        msg.FuncNo = Msg::FetchTradeOrder;
        SOVFMsgField requery = msg;
        requery.Reserved = kTradeRequeried;
        if (m_pQueues != nullptr) {
            // Not waited for: the query thread may itself wait for this
            // thread's queue.
            m_pQueues->PushOrSetAside(TQ_QRY_REQ, requery);
        }
        return false;
    }

    if (returns::IsRebuiltOfThisLogin(*this, row, order->FrontID, order->SessionID, FieldView(order->OrderRef))) {
        return false;  // the live fill brings it, with the order's new state
    }

    const int notice = row.Int(34);
    if (order->NoticeSequence < notice && order->OrderStatus != '0') {
        m_OrderTable.Update(*order, [&](CQarelFtdcOrderField& stored) {
            ApplyFillToOrder(row, stored);
            *order = stored;
        });
        if (ShouldDeliver(msg)) {
            if (const auto spi = m_pCallbacks->Trader()) {
                spi->OnRtnOrder(&*order);
                CTraderLog::OnRtnOrder_Log(&*order);
            }
        }
    }

    FillTrade(*this, row, *order, t);
    m_TradeTable.Add(t);
    // Taken again: the order's callback may have released the instance.
    if (ShouldDeliver(msg)) {
        if (const auto spi = m_pCallbacks->Trader()) {
            spi->OnRtnTrade(&t);
            CTraderLog::OnRtnTrade_Log(&t);
        }
    }
    return true;
}

}  // namespace ov
