#include "workers/answer_frame.h"

#include "datamgr/data_mgr.h"
#include "foundation/code_dict.h"
#include "foundation/slist.h"

namespace ov {

CAnswerRow::CAnswerRow(IInstanceHost& instance, const SOVFMsgField& msg)
    : CRow(msg.Text),
      m_instance(instance),
      m_msg(msg),
      m_login(instance.DataMgr().LoginInfo()),
      m_tradingDay(instance.DataMgr().TradingTimes())
{}

bool CAnswerRow::IsEmptyAnswer() const
{
    return (*this)[3] == "Y" && Int(4) == 0;
}

double CAnswerRow::Price(int k) const
{
    return TextToDouble((*this)[k]);
}

char CAnswerRow::HedgeCode(int k) const
{
    return LoadWord(m_instance.Info().SysMode) == 3 ? Char(k) : Code(k, Dict::HedgeIn);
}

const char* CAnswerRow::StrCode(int k, int dictionary) const
{
    return ConvertCodeString((*this)[k], dictionary);
}

const char* CAnswerRow::StatusText(int k) const
{
    return CodeToText(Char(k), TextTable::OrderStatusText);
}

std::string_view CAnswerRow::Tail(int k) const
{
    const std::string_view f = (*this)[k];
    return f.size() > 8 ? f.substr(8) : std::string_view();
}

std::optional<SOrderKey> CAnswerRow::KeySplit(int k) const
{
    const std::string field((*this)[k]);
    CSList items;
    if (!items.Parse(field.c_str(), '#') || items.GetCount() != 3) {
        return std::nullopt;
    }
    SOrderKey key;
    key.front = ToInt(items.GetAt(0));
    key.session = ToInt(items.GetAt(1));
    key.ref = items.GetAt(2);
    return key;
}

std::string CAnswerRow::Exchange(int k) const
{
    SOVFExchangeInfoField probe{};
    SetText(probe.ExchangeCode, (*this)[k].substr(0, 8));
    const auto exchange = m_instance.DataMgr().ExchangeTable().Find(probe);
    return exchange ? std::string(exchange->Exchange.ExchangeID) : std::string();
}

std::string CAnswerRow::ExchangeInstrument(const char* instrumentId) const
{
    return m_instance.DataMgr().GetInstrumentExchangeInstID(instrumentId);
}

int CAnswerRow::VolumeMultiple(const char* instrumentId) const
{
    SOVFInstrInfoField probe{};
    SetText(probe.Instrument.InstrumentID, instrumentId);
    const auto instrument = m_instance.DataMgr().InstrumentTable().Find(probe);
    return instrument ? instrument->Instrument.ContractMultiplier : 1;
}

}  // namespace ov
