// The instrument query, answered from the instrument table that the login
// synchronisation filled: it never goes to the gateway.
#include <cstring>
#include <string_view>
#include <vector>

#include "datamgr/field_text.h"
#include "datamgr/local_answers.h"
#include "protocol/call_log.h"

namespace ov {

using OrvantisAPI::CQarelFtdcInstrumentField;
using OrvantisAPI::CQarelFtdcQryInstrumentField;
using OrvantisAPI::CQarelFtdcRspInfoField;

void CLocalAnswers::AnswerQryInstrument(const SOVFMsgField& msg)
{
    CQarelFtdcQryInstrumentField filter{};
    static_assert(sizeof filter <= sizeof msg.ReqData);
    std::memcpy(&filter, msg.ReqData, sizeof filter);
    std::string_view instrumentID = FieldView(filter.InstrumentID);
    std::string_view exchangeID = FieldView(filter.ExchangeID);
    std::string_view productID = FieldView(filter.ProductID);

    // Copies taken under the table's lock; the application is called after
    // it is released, so that a callback may use the library freely.
    std::vector<CQarelFtdcInstrumentField> selected;
    if (!IsBlankText(instrumentID)) {
        m_instruments.ForEach([&](const SOVFInstrInfoField& r) {
            if (selected.empty() && FieldView(r.Instrument.InstrumentID) == instrumentID) {
                selected.push_back(r.Instrument);
            }
        });
    } else if (!IsBlankText(exchangeID)) {
        m_instruments.ForEach([&](const SOVFInstrInfoField& r) {
            if (FieldView(r.Instrument.ExchangeID) == exchangeID) {
                selected.push_back(r.Instrument);
            }
        });
    } else if (!IsBlankText(productID)) {
        m_instruments.ForEach([&](const SOVFInstrInfoField& r) {
            if (FieldView(r.Instrument.ProductID) == productID) {
                selected.push_back(r.Instrument);
            }
        });
    } else {
        m_instruments.ForEach([&](const SOVFInstrInfoField& r) { selected.push_back(r.Instrument); });
    }

    CQarelFtdcRspInfoField rsp = msg.RspInfo;
    // The callback object is taken again for each row: a row's callback may
    // release the instance, and no row follows then.
    auto tell = [&](CQarelFtdcInstrumentField* row, bool isLast) {
        if (m_pCallbacks == nullptr) {
            return;
        }
        if (const auto spi = m_pCallbacks->Trader()) {
            spi->OnRspQryInstrument(row, &rsp, msg.RequestID, isLast);
        }
    };
    CQarelFtdcInstrumentField last{};
    if (selected.empty()) {
        tell(nullptr, true);
    } else {
        for (size_t i = 0; i < selected.size(); ++i) {
            tell(&selected[i], i + 1 == selected.size());
        }
        last = selected.back();
    }
    CTraderLog::OnRspQryInstrument_Log(&last, &rsp, msg.RequestID, true);
}

}  // namespace ov
