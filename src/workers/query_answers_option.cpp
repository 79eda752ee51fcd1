// Answers of the option interface's queries that carry a small fixed set of
// values (the exercise orders and the order-like answers 6263 and 6264 are
// with the exercise-order answers). Only the volume of an underlying
// instrument (6265) writes a call-log line.
#include "workers/query_answers.h"

#include "foundation/code_dict.h"
#include "protocol/call_log.h"

namespace ov {

using namespace OrvantisAPI;
using Spi = COVOptionSpi;

namespace {

// 6253: the exercisable volume of an option, a single answer.
void DecodeVolume(const CAnswerRow& row, COVExecOrderVolumeField& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[4]);
    SetText(out.InstrumentID, row[7]);
    SetText(out.UnderlyingInstrumentID, row[14]);
    out.HedgeFlag = row.HedgeCode(8);
    out.Volume1 = row.Int(9);
    out.Volume2 = row.Int(10);
    out.Volume3 = row.Int(11);
    out.Volume4 = row.Int(12);
    out.Code1 = row.Code(15, Dict::DirectionIn);
}

// 6265: the exercisable volume of an underlying instrument, in rows.
void DecodeUnderlyingVolume(const CAnswerRow& row, COVExecOrderVolumeField& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[7]);
    SetText(out.InstrumentID, row[9]);
    out.Volume1 = row.Int(10);
}

// 6256.
void Decode(const CAnswerRow& row, COVRspOption6256Field& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row.LoginUser());
    SetText(out.ExchangeID, row.Exchange(3));
    SetText(out.InstrumentID, row[4]);
    out.Price1 = row.Double(5);
    out.Code1 = row.Code(7, Dict::ProductClassIn);
}

// 6258 in rows and 6259, a single answer, fill the same record; the single
// answer has its status in field 3, its exchange in field 4 and no Text1.
void Decode6258Values(const CAnswerRow& row, COVRspOption6258Field& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row.LoginUser());
    SetText(out.Text2, row[5]);
    out.Number1 = row.Int(6);
    out.Number2 = row.Int(7);
    out.Price1 = row.Double(8);
}
void Decode6258(const CAnswerRow& row, COVRspOption6258Field& out)
{
    Decode6258Values(row, out);
    SetText(out.ExchangeID, row.Exchange(3));
    SetText(out.Text1, row[4]);
}
void Decode6259(const CAnswerRow& row, COVRspOption6258Field& out)
{
    Decode6258Values(row, out);
    SetText(out.ExchangeID, row.Exchange(4));
}

// 6260: the prices come in crossed pairs.
void Decode(const CAnswerRow& row, COVRspOption6260Field& out)
{
    SetText(out.ExchangeID, row.Exchange(5));
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[4]);
    out.Price1 = row.Double(9);
    out.Price2 = row.Double(8);
    out.Price3 = row.Double(11);
    out.Price4 = row.Double(10);
    out.Price5 = row.Double(13);
    out.Price6 = row.Double(12);
}

// 6261.
void Decode(const CAnswerRow& row, COVRspOption6261Field& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[3]);
    SetText(out.InstrumentID, row[4]);
    out.Price1 = row.Double(5);
    out.Price2 = row.Double(6);
}

// 6262.
void Decode(const CAnswerRow& row, COVRspOption6262Field& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[3]);
    SetText(out.InstrumentID, row[5]);
    out.Code1 = row.Code(8, Dict::DirectionIn);
    SetText(out.ExchangeID, row.Exchange(4));
    SetText(out.Text1, row[6]);
    SetText(out.Text2, row[10]);
    out.Code2 = row.HedgeCode(9);
    out.Number1 = row.Int(17);
    out.Number2 = row.Int(12);
    out.Number3 = row.Int(13);
    out.Price1 = static_cast<double>(row.Int(14));
    out.Code3 = row.Char(16);
    SetText(out.Text3, row[15]);
    SetText(out.Text4, row[7]);
}

// 6162.
void Decode(const CAnswerRow& row, COVRspOption6162Field& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[4]);
    SetText(out.ExchangeID, row.Exchange(3));
    SetText(out.InstrumentID, row[6]);
    out.Code1 = row.Char(7);
}

// 6161.
void Decode(const CAnswerRow& row, COVRspOption6161Field& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[4]);
    SetText(out.ExchangeID, row.Exchange(3));
    out.Price1 = row.Double(6);
}

// 6163.
void Decode(const CAnswerRow& row, COVRspOption6163Field& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[3]);
    SetText(out.ExchangeID, row.Exchange(4));
    SetText(out.InstrumentID, row[5]);
    out.Code1 = row.Char(7);
    out.Code2 = row.Char(8);
    out.Code3 = row.Char(9);
    out.Number1 = row.Int(6);
}

// 6266: the exchange code is taken as it stands.
void Decode(const CAnswerRow& row, COVRspOption6266Field& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[5]);
    SetText(out.ExchangeID, row[3]);
    SetText(out.InstrumentID, row[7]);
    SetText(out.Text1, row[8]);
    SetText(out.Text2, row[10]);
    SetText(out.Text3, row[12]);
    out.Code1 = row.HedgeCode(14);
    out.Code2 = row.Code(15, Dict::OptionsTypeIn);
    out.Code3 = row.Char(13);
    out.Price1 = row.Double(18);
    out.Number1 = row.Int(16);
    out.Number2 = row.Int(17);
    out.Price2 = row.Double(19);
    SetText(out.Text4, row[20]);
}

// 6267.
void Decode(const CAnswerRow& row, COVRspOption6267Field& out)
{
    SetText(out.BrokerID, row.LoginBroker());
    SetText(out.InvestorID, row[4]);
    SetText(out.ExchangeID, row.Exchange(6));
    SetText(out.InstrumentID, row[9]);
    out.Number1 = row.Int(11);
    out.Number2 = row.Int(12);
    out.Price1 = row.Double(13);
    out.Price2 = row.Double(14);
    SetText(out.Text1, row[15]);
    SetText(out.Text2, row[16]);
}

}  // namespace

void AddOptionAnswers(CAnswerTable& table)
{
    using AnswerOpt::NoRowCount;
    table.insert({
        {Func::QryExecOrderVolume2, Answer<&Spi::OnRspQryExecOrderVolume, nullptr, DecodeVolume, NoRowCount>},
        {Func::QryExecOrderVolume,
         Answer<&Spi::OnRspQryExecOrderVolume, &CTraderLog::OnRspQryExecOrderVolume_Log, DecodeUnderlyingVolume>},
        {Func::Option6256, Answer<&Spi::OnRspOption6256, nullptr, Decode>},
        {Func::Option6258, Answer<&Spi::OnRspOption6258, nullptr, Decode6258>},
        {Func::Option6259, Answer<&Spi::OnRspOption6258, nullptr, Decode6259, NoRowCount>},
        {Func::Option6260, Answer<&Spi::OnRspOption6260, nullptr, Decode>},
        {Func::Option6261, Answer<&Spi::OnRspOption6261, nullptr, Decode>},
        {Func::Option6262, Answer<&Spi::OnRspOption6262, nullptr, Decode>},
        {Func::Option6162, Answer<&Spi::OnRspOption6162, nullptr, Decode>},
        {Func::Option6161, Answer<&Spi::OnRspOption6161, nullptr, Decode>},
        {Func::Option6163, Answer<&Spi::OnRspOption6163, nullptr, Decode>},
        {Func::Option6266, Answer<&Spi::OnRspOption6266, nullptr, Decode>},
        {Func::Option6267, Answer<&Spi::OnRspOption6267, nullptr, Decode>},
    });
}

}  // namespace ov
