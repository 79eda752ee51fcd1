// The members of each record that the call log writes, in record order: one
// function per record hands all of them, as references, to a visitor
// f(members...). A line that lists "all fields", or all fields up to one of
// them, walks this one list (cut at a member), so a record's order is written
// down once. Password members are wrapped in CMasked, so that no line can
// print them.
//
// An array of nested records (COVBulkCancelOrderField::Keys) is not a value;
// its entries get lines of their own.
//
// Pure functions of their arguments; any thread may call them.
#pragma once

#include <cstddef>

#include "OVTradeAPI.h"

namespace ov::calllog {

// A password member: written as "******" in its place.
template <size_t N>
struct CMasked {
    const char (&field)[N];
};

template <size_t N>
CMasked<N> Masked(const char (&field)[N])
{
    return {field};
}

// ov_fields_session.h
template <class F>
void Members(const OrvantisAPI::CQarelFtdcRspInfoField& r, F&& f)
{
    f(r.ErrorID, r.ErrorMsg);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcReqUserLoginField& r, F&& f)
{
    f(r.TradingDay, r.BrokerID, r.UserID, Masked(r.Password), r.ClientProductInfo, r.CertAuthorityInfo, r.CertExtraInfo,
      r.ReservedText1, r.CertLoginText, r.ClientIPAddress);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcRspUserLoginField& r, F&& f)
{
    f(r.TradingDay, r.LoginTime, r.BrokerID, r.UserID, r.SystemName, r.FrontID, r.SessionID, r.MaxOrderRef, r.SHFETime,
      r.DCETime, r.CZCETime, r.CFFEXTime, r.INETime);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcUserLogoutField& r, F&& f)
{
    f(r.BrokerID, r.UserID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcUserPasswordUpdateField& r, F&& f)
{
    f(r.BrokerID, r.UserID, Masked(r.OldPassword), Masked(r.NewPassword));
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcTradingAccountPasswordUpdateField& r, F&& f)
{
    f(r.BrokerID, r.AccountID, Masked(r.OldPassword), Masked(r.NewPassword));
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcSettlementInfoConfirmField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.ConfirmDate, r.ConfirmTime);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcSettlementInfoField& r, F&& f)
{
    f(r.TradingDay, r.SettlementNo, r.BrokerID, r.InvestorID, r.SequenceNo, r.Content);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcTradingAccountField& r, F&& f)
{
    f(r.BrokerID, r.AccountID, r.PrevMortgage, r.PrevCredit, r.PrevDeposit, r.PrevBalance, r.PrevMargin, r.InterestBase,
      r.Interest, r.Deposit, r.Withdraw, r.FrozenMargin, r.FrozenCash, r.FrozenCommission, r.CurrentMargin, r.CashIn,
      r.Commission, r.CloseProfit, r.PositionProfit, r.Balance, r.Available, r.WithdrawQuota, r.Reserve, r.TradingDay,
      r.SettlementNo, r.Credit, r.Mortgage, r.ExchangeMargin, r.DeliveryMargin, r.ExchangeDeliveryMargin,
      r.ReserveBalance, r.CurrencyID, r.ExtAmount1, r.ExtAmount2, r.ExtAmount3, r.ExtAmount4, r.ExtAmount5,
      r.ExtAmount6, r.ExtAmount7, r.ExtAmount8, r.ExtAmount9, r.ExtAmount10, r.ExtAmount11, r.ExtAmount12,
      r.ExtAmount13, r.ExtAmount14);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcInvestorField& r, F&& f)
{
    f(r.InvestorID, r.BrokerID, r.InvestorGroupID, r.InvestorName, r.IdentityKind, r.IdentityNumber, r.IsActive,
      r.Telephone, r.Address, r.OpenDate, r.Mobile, r.CommissionModelID, r.MarginModelID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcTradingCodeField& r, F&& f)
{
    f(r.InvestorID, r.BrokerID, r.ExchangeID, r.ClientCode, r.IsActive, r.ClientCodeType);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcBrokerTradingParamsField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.MarginPriceKind, r.Algorithm, r.AvailableWithCloseProfit, r.ReservedText1,
      r.ReservedChar1);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcBrokerTradingAlgosField& r, F&& f)
{
    f(r.BrokerID, r.ExchangeID, r.InstrumentID, r.PositionAlgorithmCode, r.MarginRateAlgorithmCode,
      r.AccountAlgorithmCode);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcCFMMCTradingAccountKeyField& r, F&& f)
{
    f(r.BrokerID, r.MemberID, r.AccountID, r.KeyID, r.CurrentKey);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcNoticeField& r, F&& f)
{
    f(r.BrokerID, r.Content, r.SequenceLabel);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcTradingNoticeField& r, F&& f)
{
    f(r.BrokerID, r.InvestorScope, r.InvestorID, r.SequenceGroup, r.UserID, r.SendTime, r.SequenceNo, r.ContentText);
}

// ov_fields_order.h
template <class F>
void Members(const OrvantisAPI::CQarelFtdcInputOrderField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID, r.OrderRef, r.UserID, r.PriceType, r.Direction, r.OffsetFlags,
      r.HedgeFlags, r.LimitPrice, r.OrderVolume, r.ValidityType, r.ValidUntilDate, r.VolumeRule, r.MinimumVolume,
      r.ConditionKind, r.StopPrice, r.ForcedCloseReason, r.AutoSuspend, r.BusinessCode, r.RequestID, r.ExtraNumber1,
      r.ExtraNumber2);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcInputOrderActionField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.OrderActionRef, r.OrderRef, r.RequestID, r.FrontID, r.SessionID, r.ExchangeID,
      r.ExchangeOrderID, r.ActionFlag, r.LimitPrice, r.VolumeChange, r.UserID, r.InstrumentID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcOrderField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID, r.OrderRef, r.UserID, r.PriceType, r.Direction, r.OffsetFlags,
      r.HedgeFlags, r.LimitPrice, r.OrderVolume, r.ValidityType, r.ValidUntilDate, r.VolumeRule, r.MinimumVolume,
      r.ConditionKind, r.StopPrice, r.ForcedCloseReason, r.AutoSuspend, r.BusinessCode, r.RequestID, r.LocalOrderNo,
      r.ExchangeID, r.MemberID, r.ClientCode, r.ExchangeInstrumentID, r.ExchangeTraderID, r.InstallNo, r.SubmitStatus,
      r.NoticeSequence, r.TradingDay, r.SettlementNo, r.ExchangeOrderID, r.OrderSource, r.OrderStatus, r.OrderType,
      r.TradedVolume, r.RemainingVolume, r.InsertDate, r.InsertTime, r.ActiveTime, r.SuspendTime, r.UpdateTime,
      r.CancelTime, r.ActingTraderID, r.ClearingMemberID, r.SequenceNo, r.FrontID, r.SessionID, r.ClientProductInfo,
      r.StatusText, r.UserForcedClose, r.ActingUserID, r.BrokerOrderSeqNo, r.RelatedExchangeOrderID, r.ReservedText1,
      r.ExtraNumber1);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcTradeField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID, r.OrderRef, r.UserID, r.ExchangeID, r.TradeID, r.Direction,
      r.ExchangeOrderID, r.MemberID, r.ClientCode, r.TradeRole, r.ExchangeInstrumentID, r.OffsetFlag, r.HedgeFlag,
      r.Price, r.Volume, r.TradeDate, r.TradeTime, r.TradeType, r.PriceSource, r.ExchangeTraderID, r.LocalOrderNo,
      r.ClearingMemberID, r.BusinessCode, r.SequenceNo, r.TradingDay, r.SettlementNo, r.BrokerOrderSeqNo,
      r.TradeSource);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQueryMaxOrderVolumeField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID, r.Direction, r.OffsetFlag, r.HedgeFlag, r.MaxVolume);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcInputExecOrderField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID, r.ExecOrderRef, r.UserID, r.Volume, r.RequestID, r.BusinessCode,
      r.OffsetFlag, r.HedgeFlag, r.ActionType, r.PositionDirection, r.ReservePositionFlag, r.CloseFlag);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcInputExecOrderActionField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.ExecOrderActionRef, r.ExecOrderRef, r.RequestID, r.FrontID, r.SessionID, r.ExchangeID,
      r.ExchangeExecOrderID, r.ActionFlag, r.UserID, r.InstrumentID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcExecOrderField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID, r.ExecOrderRef, r.UserID, r.Volume, r.RequestID, r.BusinessCode,
      r.OffsetFlag, r.HedgeFlag, r.ActionType, r.PositionDirection, r.ReservePositionFlag, r.CloseFlag,
      r.LocalExecOrderNo, r.ExchangeID, r.MemberID, r.ClientCode, r.ExchangeInstrumentID, r.ExchangeTraderID,
      r.InstallNo, r.SubmitStatus, r.NoticeSequence, r.TradingDay, r.SettlementNo, r.ExchangeExecOrderID, r.InsertDate,
      r.InsertTime, r.CancelTime, r.ExecResult, r.ClearingMemberID, r.SequenceNo, r.FrontID, r.SessionID,
      r.ClientProductInfo, r.StatusText, r.ActingUserID, r.BrokerExecOrderSeqNo);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcInputForQuoteField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID, r.ForQuoteRef, r.UserID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcInputQuoteField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID, r.QuoteRef, r.UserID, r.AskPrice, r.BidPrice, r.AskVolume, r.BidVolume,
      r.RequestID, r.BusinessCode, r.AskOffsetFlag, r.BidOffsetFlag, r.AskHedgeFlag, r.BidHedgeFlag, r.AskOrderRef,
      r.BidOrderRef);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcInputQuoteActionField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.QuoteActionRef, r.QuoteRef, r.RequestID, r.FrontID, r.SessionID, r.ExchangeID,
      r.ExchangeQuoteID, r.ActionFlag, r.UserID, r.InstrumentID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQuoteField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID, r.QuoteRef, r.UserID, r.AskPrice, r.BidPrice, r.AskVolume, r.BidVolume,
      r.RequestID, r.BusinessCode, r.AskOffsetFlag, r.BidOffsetFlag, r.AskHedgeFlag, r.BidHedgeFlag, r.LocalQuoteNo,
      r.ExchangeID, r.MemberID, r.ClientCode, r.ExchangeInstrumentID, r.ExchangeTraderID, r.InstallNo, r.NoticeSequence,
      r.SubmitStatus, r.TradingDay, r.SettlementNo, r.ExchangeQuoteID, r.InsertDate, r.InsertTime, r.CancelTime,
      r.QuoteStatus, r.ClearingMemberID, r.SequenceNo, r.AskExchangeOrderID, r.BidExchangeOrderID, r.FrontID,
      r.SessionID, r.ClientProductInfo, r.StatusText, r.ActingUserID, r.BrokerQuoteSeqNo, r.AskOrderRef, r.BidOrderRef);
}

// ov_fields_position.h
template <class F>
void Members(const OrvantisAPI::CQarelFtdcInvestorPositionField& r, F&& f)
{
    f(r.InstrumentID, r.BrokerID, r.InvestorID, r.PositionDirection, r.HedgeFlag, r.PositionDate, r.YesterdayPosition,
      r.Position, r.LongFrozen, r.ShortFrozen, r.LongFrozenAmount, r.ShortFrozenAmount, r.OpenVolume, r.CloseVolume,
      r.OpenAmount, r.CloseAmount, r.PositionCost, r.PrevMargin, r.UsedMargin, r.FrozenMargin, r.FrozenCash,
      r.FrozenCommission, r.CashIn, r.Commission, r.CloseProfit, r.PositionProfit, r.PrevSettlementPrice,
      r.SettlementPrice, r.TradingDay, r.SettlementNo, r.OpenCost, r.ExchangeMargin, r.CombinationPosition,
      r.CombinationLongFrozen, r.CombinationShortFrozen, r.CloseProfitPerDay, r.CloseProfitPerTrade, r.TodayPosition,
      r.MarginRateByAmount, r.MarginRateByVolume, r.ReservedText1);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcInvestorPositionDetailField& r, F&& f)
{
    f(r.InstrumentID, r.BrokerID, r.InvestorID, r.HedgeFlag, r.Direction, r.OpenDate, r.TradeID, r.Volume, r.OpenPrice,
      r.TradingDay, r.SettlementNo, r.TradeType, r.CombInstrumentID, r.ExchangeID, r.CloseProfitPerDay,
      r.CloseProfitPerTrade, r.PositionProfitPerDay, r.PositionProfitPerTrade, r.Margin, r.ExchangeMarginAmount,
      r.MarginRateByAmount, r.MarginRateByVolume, r.LastSettlementPrice, r.SettlementPrice, r.CloseVolume,
      r.CloseAmount);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcInvestorPositionCombineDetailField& r, F&& f)
{
    f(r.TradingDay, r.OpenDate, r.ExchangeID, r.SettlementNo, r.BrokerID, r.InvestorID, r.CombinationTradeID, r.TradeID,
      r.InstrumentID, r.HedgeFlag, r.Direction, r.TotalAmount, r.Margin, r.ExchangeMarginAmount, r.MarginRateByAmount,
      r.MarginRateByVolume, r.LegID, r.LegMultiple, r.CombInstrumentID, r.TradeGroupID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcInstrumentMarginRateField& r, F&& f)
{
    f(r.InstrumentID, r.InvestorScope, r.BrokerID, r.InvestorID, r.HedgeFlag, r.LongMarginRatioByAmount,
      r.LongMarginRatioByVolume, r.ShortMarginRatioByAmount, r.ShortMarginRatioByVolume, r.IsRelative);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcInstrumentCommissionRateField& r, F&& f)
{
    f(r.InstrumentID, r.InvestorScope, r.BrokerID, r.InvestorID, r.OpenRatioByAmount, r.OpenRatioByVolume,
      r.CloseRatioByAmount, r.CloseRatioByVolume, r.CloseTodayRatioByAmount, r.CloseTodayRatioByVolume);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcExchangeField& r, F&& f)
{
    f(r.ExchangeID, r.ExchangeName, r.ExchangeAttribute);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcProductField& r, F&& f)
{
    f(r.ProductID, r.ProductName, r.ExchangeID, r.ProductKind, r.ContractMultiplier, r.PriceTick,
      r.MaxMarketOrderVolume, r.MinMarketOrderVolume, r.MaxLimitOrderVolume, r.MinLimitOrderVolume, r.PositionType,
      r.PositionDateKind, r.CloseKind, r.TradeCurrencyID, r.MortgageUseRange, r.ExchangeProductID,
      r.UnderlyingMultiple);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcInstrumentField& r, F&& f)
{
    f(r.InstrumentID, r.ExchangeID, r.InstrumentName, r.ExchangeInstrumentID, r.ProductID, r.ProductKind,
      r.DeliveryYear, r.DeliveryMonth, r.MaxMarketOrderVolume, r.MinMarketOrderVolume, r.MaxLimitOrderVolume,
      r.MinLimitOrderVolume, r.ContractMultiplier, r.PriceTick, r.CreateDate, r.OpenDate, r.ExpireDate,
      r.DeliveryStartDate, r.DeliveryEndDate, r.LifePhase, r.TradingAllowed, r.PositionType, r.PositionDateKind,
      r.LongMarginRatio, r.ShortMarginRatio, r.LargerSideMargin, r.UnderlyingInstrumentID, r.StrikePrice, r.OptionType,
      r.UnderlyingMultiple, r.ReservedChar1);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcDepthMarketDataField& r, F&& f)
{
    f(r.TradingDay, r.InstrumentID, r.ExchangeID, r.ExchangeInstrumentID, r.LastPrice, r.PrevSettlementPrice,
      r.PrevClosePrice, r.PrevOpenInterest, r.OpenPrice, r.HighestPrice, r.LowestPrice, r.Volume, r.Turnover,
      r.OpenInterest, r.ClosePrice, r.SettlementPrice, r.UpperLimitPrice, r.LowerLimitPrice, r.PrevDelta,
      r.CurrentDelta, r.UpdateTime, r.UpdateMilliseconds, r.BidPrice1, r.BidVolume1, r.AskPrice1, r.AskVolume1,
      r.BidPrice2, r.BidVolume2, r.AskPrice2, r.AskVolume2, r.BidPrice3, r.BidVolume3, r.AskPrice3, r.AskVolume3,
      r.BidPrice4, r.BidVolume4, r.AskPrice4, r.AskVolume4, r.BidPrice5, r.BidVolume5, r.AskPrice5, r.AskVolume5,
      r.AveragePrice, r.ReservedText1);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcEWarrantOffsetField& r, F&& f)
{
    f(r.TradingDay, r.BrokerID, r.InvestorID, r.ExchangeID, r.InstrumentID, r.Direction, r.HedgeFlag, r.Volume);
}

// ov_fields_query.h
template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryOrderField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID, r.ExchangeID, r.ExchangeOrderID, r.InsertTimeStart, r.InsertTimeEnd);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryTradeField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID, r.ExchangeID, r.TradeID, r.TradeTimeStart, r.TradeTimeEnd);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryInvestorPositionField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryTradingAccountField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.CurrencyID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryInvestorField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryTradingCodeField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.ExchangeID, r.ClientCode, r.ClientCodeType);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryInstrumentMarginRateField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID, r.HedgeFlag);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryInstrumentCommissionRateField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryExchangeField& r, F&& f)
{
    f(r.ExchangeID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryProductField& r, F&& f)
{
    f(r.ProductID, r.ProductKind);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryInstrumentField& r, F&& f)
{
    f(r.InstrumentID, r.ExchangeID, r.ExchangeInstrumentID, r.ProductID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryDepthMarketDataField& r, F&& f)
{
    f(r.InstrumentID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQrySettlementInfoField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.TradingDay);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryInvestorPositionDetailField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryNoticeField& r, F&& f)
{
    f(r.BrokerID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQrySettlementInfoConfirmField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryInvestorPositionCombineDetailField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.CombInstrumentID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryCFMMCTradingAccountKeyField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryEWarrantOffsetField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.ExchangeID, r.InstrumentID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryExchangeMarginRateField& r, F&& f)
{
    f(r.BrokerID, r.InstrumentID, r.HedgeFlag);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryOptionInstrCommRateField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryExecOrderField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID, r.ExchangeID, r.ExchangeExecOrderID, r.InsertTimeStart,
      r.InsertTimeEnd);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryQuoteField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID, r.ExchangeID, r.ExchangeQuoteID, r.InsertTimeStart, r.InsertTimeEnd);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryTransferSerialField& r, F&& f)
{
    f(r.BrokerID, r.AccountID, r.BankID, r.ReservedText1);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryAccountregisterField& r, F&& f)
{
    f(r.BrokerID, r.AccountID, r.BankID, r.ReservedText1);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryContractBankField& r, F&& f)
{
    f(r.BrokerID, r.BankID, r.BankBranchNo);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryTradingNoticeField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryBrokerTradingParamsField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcQryBrokerTradingAlgosField& r, F&& f)
{
    f(r.BrokerID, r.ExchangeID, r.InstrumentID);
}

// ov_fields_bank.h
template <class F>
void Members(const OrvantisAPI::CQarelFtdcAccountregisterField& r, F&& f)
{
    f(r.TradeDay, r.BankID, r.BankBranchCode, r.BankAccount, r.BrokerID, r.BrokerBranchCode, r.AccountID,
      r.IdentityType, r.IdentityNumber, r.CustomerName, r.CurrencyID, r.OpenOrClose, r.RegDate, r.OutDate, r.TransferNo,
      r.CustomerType, r.BankAccountType);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcContractBankField& r, F&& f)
{
    f(r.BrokerID, r.BankID, r.BankBranchNo, r.BankName);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcTransferSerialField& r, F&& f)
{
    f(r.PlatformSerial, r.TradeDate, r.TradingDay, r.TradeTime, r.TransferKindCode, r.SessionID, r.BankID,
      r.BankBranchCode, r.BankAccountType, r.BankAccount, r.BankSerial, r.BrokerID, r.BrokerBranchCode,
      r.FuturesAccountType, r.AccountID, r.InvestorID, r.FuturesSerial, r.IdentityType, r.IdentityNumber, r.CurrencyID,
      r.TradeAmount, r.CustomerFee, r.BrokerFee, r.AvailabilityFlag, r.OperatorCode, r.BankNewAccount, r.ErrorID,
      r.ErrorMsg);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcReqTransferField& r, F&& f)
{
    f(r.TransferKindCode, r.BankID, r.BankBranchCode, r.BrokerID, r.BrokerBranchCode, r.TradeDate, r.TradeTime,
      r.BankSerial, r.TradingDay, r.PlatformSerial, r.IsLastFragment, r.SessionID, r.CustomerName, r.IdentityType,
      r.IdentityNumber, r.CustomerType, r.BankAccount, Masked(r.BankPassword), r.AccountID, Masked(r.Password),
      r.InstallNo, r.FuturesSerial, r.UserID, r.VerifyIdentityFlag, r.CurrencyID, r.TradeAmount,
      r.FuturesWithdrawableAmount, r.FeePayer, r.CustomerFee, r.BrokerFee, r.Message, r.Digest, r.BankAccountType,
      r.DeviceID, r.BankFundsAccountType, r.BrokerCodeAtBank, r.BankFundsAccount, r.BankPasswordFlag,
      r.FundsPasswordFlag, r.OperatorNo, r.RequestID, r.TransferNo, r.TransferStatus);
}

template <class F>
void Members(const OrvantisAPI::CQarelFtdcReqQueryAccountField& r, F&& f)
{
    f(r.TransferKindCode, r.BankID, r.BankBranchCode, r.BrokerID, r.BrokerBranchCode, r.TradeDate, r.TradeTime,
      r.BankSerial, r.TradingDay, r.PlatformSerial, r.IsLastFragment, r.SessionID, r.CustomerName, r.IdentityType,
      r.IdentityNumber, r.CustomerType, r.BankAccount, Masked(r.BankPassword), r.AccountID, Masked(r.Password),
      r.FuturesSerial, r.InstallNo, r.UserID, r.VerifyIdentityFlag, r.CurrencyID, r.Digest, r.BankAccountType,
      r.DeviceID, r.BankFundsAccountType, r.BrokerCodeAtBank, r.BankFundsAccount, r.BankPasswordFlag,
      r.FundsPasswordFlag, r.OperatorNo, r.RequestID, r.TransferNo);
}

// ov_fields_xtr.h
template <class F>
void Members(const OrvantisAPI::COVQryInvestorOpenPositionField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID);
}

template <class F>
void Members(const OrvantisAPI::COVQryInvestorOpenCombinePositionField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.InstrumentID);
}

template <class F>
void Members(const OrvantisAPI::COVInvestorOpenCombinePositionField& r, F&& f)
{
    f(r.TradingDay, r.OpenDate, r.ExchangeID, r.SettlementNo, r.BrokerID, r.InvestorID, r.CombinationTradeID, r.TradeID,
      r.InstrumentID, r.HedgeFlag, r.Direction, r.TotalAmount, r.Margin, r.ExchangeMarginAmount, r.MarginRateByAmount,
      r.MarginRateByVolume, r.LegID, r.LegMultiple, r.CombInstrumentID, r.TradeGroupID);
}

template <class F>
void Members(const OrvantisAPI::COVBulkCancelKeyField& r, F&& f)
{
    f(r.OrderRef, r.FrontID, r.SessionID, r.ExchangeID, r.ExchangeOrderID);
}

template <class F>
void Members(const OrvantisAPI::COVBulkCancelOrderField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.UserID, r.ActionFlag, r.nCount);
}

template <class F>
void Members(const OrvantisAPI::COVQryCloseStrategyField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID);
}

template <class F>
void Members(const OrvantisAPI::COVCloseStrategyField& r, F&& f)
{
    f(r.ExchangeID, r.StrategyName, r.StrategyCode);
}

template <class F>
void Members(const OrvantisAPI::COVQryCombStrategyField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.ProductKind, r.ExchangeID, r.Text1, r.Code1);
}

template <class F>
void Members(const OrvantisAPI::COVCombStrategyField& r, F&& f)
{
    f(r.ExchangeID, r.Text1, r.Code1, r.Code2, r.Text2, r.LegCount, r.Leg1Code1, r.Leg1Code2, r.Leg1Price1, r.Leg1Code3,
      r.Leg1Price2, r.Leg2Code1, r.Leg2Code2, r.Leg2Price1, r.Leg2Code3, r.Leg2Price2, r.Leg3Code1, r.Leg3Code2,
      r.Leg3Price1, r.Leg3Code3, r.Leg3Price2, r.Leg4Code1, r.Leg4Code2, r.Leg4Price1, r.Leg4Code3, r.Leg4Price2,
      r.StrategyName);
}

template <class F>
void Members(const OrvantisAPI::COVQryOptionCombStrategyField& r, F&& f)
{
    f(r.BrokerID, r.InvestorID, r.ExchangeID, r.Text1, r.Direction, r.OffsetFlags);
}

template <class F>
void Members(const OrvantisAPI::COVUserProductUrlField& r, F&& f)
{
    f(r.BrokerID, r.Text1, r.Text2, r.Text3, r.Text4, r.Number1, r.Text5, r.Text6, r.UrlText);
}

template <class F>
void Members(const OrvantisAPI::COVCrossRateField& r, F&& f)
{
    f(r.BrokerID, r.Text1, r.ExchangeID, r.InstrumentID, r.Rate1, r.Rate2);
}

}  // namespace ov::calllog
