/*
 * OVTradeAPI public headers: position, rate and reference-data records.
 *
 * Records that answer queries about holdings and reference data: positions
 * and their details, margin and commission rates, exchanges, products,
 * instruments, market data snapshots, instrument trading-status pushes and
 * warehouse-receipt offsets.  The instrument record also heads each entry of
 * the instrument list that the library loads at login.
 *
 * Every record is a plain structure of fixed layout (natural alignment, no
 * packing) and must never change, since applications are compiled against it.
 * A char[n] field holds GBK text of at most n - 1 bytes and a terminating NUL;
 * a longer text is cut.  A single char holds a one-character code.  Records
 * that the library builds start all zero, so a field the library does not
 * fill reads as 0 or "".  A code of 0xA3 (or the text of the two bytes 0xA3
 * 0xA4) marks a value from the gateway that the library could not translate.
 * A record passed to a callback lives only for the call: copy what you keep.
 *
 * OVTradeAPI.h says what the one-character codes mean.
 *
 * Plain C++98 without any system header, so that any compiler can read it.
 */
#ifndef OVTRADEAPI_OV_FIELDS_POSITION_H
#define OVTRADEAPI_OV_FIELDS_POSITION_H

namespace OrvantisAPI {

/* A position in one instrument, passed to OnRspQryInvestorPosition. */
struct CQarelFtdcInvestorPositionField
{
    char   InstrumentID[81];       // instrument code
    char   BrokerID[11];           // broker code of the login
    char   InvestorID[13];         // investor number of the login
    char   PositionDirection;      // '2' long, '3' short
    char   HedgeFlag;              // '1' speculation, '2' arbitrage, '3' hedge
    char   PositionDate;           // always '1'
    int    YesterdayPosition;      // yesterday's position
    int    Position;               // total position
    int    LongFrozen;             // left zero by the library
    int    ShortFrozen;            // left zero by the library
    double LongFrozenAmount;       // left zero by the library
    double ShortFrozenAmount;      // left zero by the library
    int    OpenVolume;             // left zero by the library
    int    CloseVolume;            // left zero by the library
    double OpenAmount;             // left zero by the library
    double CloseAmount;            // left zero by the library
    double PositionCost;           // cost of the position
    double PrevMargin;             // left zero by the library
    double UsedMargin;             // margin in use
    double FrozenMargin;           // left zero by the library
    double FrozenCash;             // left zero by the library
    double FrozenCommission;       // left zero by the library
    double CashIn;                 // left zero by the library
    double Commission;             // left zero by the library
    double CloseProfit;            // left zero by the library
    double PositionProfit;         // profit of the position
    double PrevSettlementPrice;    // left zero by the library
    double SettlementPrice;        // settlement price
    char   TradingDay[9];          // current trading day
    int    SettlementNo;           // left zero by the library
    double OpenCost;               // opening cost
    double ExchangeMargin;         // left zero by the library
    int    CombinationPosition;    // left zero by the library
    int    CombinationLongFrozen;  // left zero by the library
    int    CombinationShortFrozen; // left zero by the library
    double CloseProfitPerDay;      // left zero by the library
    double CloseProfitPerTrade;    // left zero by the library
    int    TodayPosition;          // today's position
    double MarginRateByAmount;     // left zero by the library
    double MarginRateByVolume;     // left zero by the library
    char   ReservedText1[24];      // left empty by the library
};

/* One open trade behind a position, passed to OnRspQryInvestorPositionDetail
 * and to the Xtr callback OnRspQryInvestorOpenPosition. */
struct CQarelFtdcInvestorPositionDetailField
{
    char   InstrumentID[81];       // instrument code; a combination is its two legs joined
    char   BrokerID[11];           // broker code of the login
    char   InvestorID[13];         // investor (customer) number
    char   HedgeFlag;              // '1' speculation, '2' arbitrage, '3' hedge
    char   Direction;              // buy/sell: '0' buy, '1' sell
    char   OpenDate[9];            // date the position was opened
    char   TradeID[21];            // trade number of the opening trade
    int    Volume;                 // volume
    double OpenPrice;              // opening price
    char   TradingDay[9];          // trading day
    int    SettlementNo;           // settlement number
    char   TradeType;              // trade type: '0' or '4'
    char   CombInstrumentID[81];   // combination instrument code
    char   ExchangeID[9];          // exchange of the instrument
    double CloseProfitPerDay;      // left zero by the library
    double CloseProfitPerTrade;    // left zero by the library
    double PositionProfitPerDay;   // left zero by the library
    double PositionProfitPerTrade; // left zero by the library
    double Margin;                 // margin of this detail
    double ExchangeMarginAmount;   // margin required by the exchange
    double MarginRateByAmount;     // left zero by the library
    double MarginRateByVolume;     // left zero by the library
    double LastSettlementPrice;    // previous settlement price
    double SettlementPrice;        // settlement price
    int    CloseVolume;            // left zero by the library
    double CloseAmount;            // left zero by the library
};

/* One leg of a combination position, passed to
 * OnRspQryInvestorPositionCombineDetail. */
struct CQarelFtdcInvestorPositionCombineDetailField
{
    char   TradingDay[9];          // trading day
    char   OpenDate[9];            // date the position was opened
    char   ExchangeID[9];          // exchange of the instrument
    int    SettlementNo;           // settlement number
    char   BrokerID[11];           // broker code of the login
    char   InvestorID[13];         // investor (customer) number
    char   CombinationTradeID[21]; // trade number of the combination
    char   TradeID[21];            // trade number of the leg
    char   InstrumentID[81];       // instrument code of the leg
    char   HedgeFlag;              // '1' speculation, '2' arbitrage, '3' hedge
    char   Direction;              // buy/sell: '0' buy, '1' sell
    int    TotalAmount;            // volume
    double Margin;                 // margin
    double ExchangeMarginAmount;   // margin required by the exchange
    double MarginRateByAmount;     // left zero by the library
    double MarginRateByVolume;     // left zero by the library
    int    LegID;                  // number of the leg
    int    LegMultiple;            // multiple of the leg
    char   CombInstrumentID[81];   // combination instrument code
    int    TradeGroupID;           // left zero by the library
};

/* Margin rates of an instrument for the investor, passed to
 * OnRspQryInstrumentMarginRate. */
struct CQarelFtdcInstrumentMarginRateField
{
    char   InstrumentID[81];         // instrument code; a combination is its two legs joined
    char   InvestorScope;            // whom the rates apply to; always '1'
    char   BrokerID[11];             // broker code of the login
    char   InvestorID[13];           // investor number
    char   HedgeFlag;                // '1' speculation, '2' arbitrage, '3' hedge
    double LongMarginRatioByAmount;  // long margin rate on the amount
    double LongMarginRatioByVolume;  // long margin per lot
    double ShortMarginRatioByAmount; // short margin rate on the amount
    double ShortMarginRatioByVolume; // short margin per lot
    int    IsRelative;               // left zero by the library
};

/* Commission rates of an instrument for the investor, passed to
 * OnRspQryInstrumentCommissionRate. */
struct CQarelFtdcInstrumentCommissionRateField
{
    char   InstrumentID[81];        // instrument code; a combination is its two legs joined
    char   InvestorScope;           // whom the rates apply to; always '1'
    char   BrokerID[11];            // broker code of the login
    char   InvestorID[13];          // investor number
    double OpenRatioByAmount;       // opening commission rate on the amount
    double OpenRatioByVolume;       // opening commission per lot
    double CloseRatioByAmount;      // closing commission rate on the amount
    double CloseRatioByVolume;      // closing commission per lot
    double CloseTodayRatioByAmount; // commission rate on the amount for closing today's position
    double CloseTodayRatioByVolume; // commission per lot for closing today's position
};

/* Commission rates of an option for the investor, passed to
 * OnRspQryOptionInstrCommRate. */
struct CQarelFtdcOptionInstrCommRateField
{
    char   InstrumentID[81];        // instrument code; a combination is its two legs joined
    char   InvestorScope;           // whom the rates apply to; always '1'
    char   BrokerID[11];            // broker code of the login
    char   InvestorID[13];          // investor number
    double OpenRatioByAmount;       // opening commission rate on the amount
    double OpenRatioByVolume;       // opening commission per lot
    double CloseRatioByAmount;      // closing commission rate on the amount
    double CloseRatioByVolume;      // closing commission per lot
    double CloseTodayRatioByAmount; // commission rate on the amount for closing today's position
    double CloseTodayRatioByVolume; // commission per lot for closing today's position
    double StrikeRatioByAmount;     // exercise commission rate on the amount
    double StrikeRatioByVolume;     // exercise commission per lot
};

/* The exchange's margin rates of an instrument, passed to
 * OnRspQryExchangeMarginRate. */
struct CQarelFtdcExchangeMarginRateField
{
    char   BrokerID[11];             // broker code of the login
    char   InstrumentID[81];         // instrument code of the query
    char   HedgeFlag;                // '1' speculation, '2' arbitrage, '3' hedge
    double LongMarginRatioByAmount;  // long margin rate on the amount
    double LongMarginRatioByVolume;  // long margin per lot
    double ShortMarginRatioByAmount; // short margin rate on the amount
    double ShortMarginRatioByVolume; // short margin per lot
};

/* An exchange, passed to OnRspQryExchange. */
struct CQarelFtdcExchangeField
{
    char ExchangeID[9];     // exchange code
    char ExchangeName[61];  // name of the exchange
    char ExchangeAttribute; // always '0'
};

/* A product (a class of instruments), passed to OnRspQryProduct. */
struct CQarelFtdcProductField
{
    char   ProductID[81];         // product code
    char   ProductName[21];       // name of the product
    char   ExchangeID[9];         // exchange code
    char   ProductKind;           // product class code
    int    ContractMultiplier;    // contract multiplier
    double PriceTick;             // smallest price step
    int    MaxMarketOrderVolume;  // largest market order
    int    MinMarketOrderVolume;  // smallest market order
    int    MaxLimitOrderVolume;   // largest limit order
    int    MinLimitOrderVolume;   // smallest limit order
    char   PositionType;          // always '1'
    char   PositionDateKind;      // left zero by the library
    char   CloseKind;             // left zero by the library
    char   TradeCurrencyID[4];    // currency of trading, e.g. "RMB"
    char   MortgageUseRange;      // left zero by the library
    char   ExchangeProductID[81]; // the exchange's own product code
    double UnderlyingMultiple;    // left zero by the library
};

/* An instrument, passed to OnRspQryInstrument; the library keeps one for
 * every instrument it loads at login. */
struct CQarelFtdcInstrumentField
{
    char   InstrumentID[81];           // instrument code
    char   ExchangeID[9];              // exchange code
    char   InstrumentName[21];         // name of the instrument
    char   ExchangeInstrumentID[31];   // the exchange's own instrument code
    char   ProductID[81];              // product code
    char   ProductKind;                // product class code: '1', '2', '3' or '6'
    int    DeliveryYear;               // year of delivery
    int    DeliveryMonth;              // month of delivery
    int    MaxMarketOrderVolume;       // largest market order
    int    MinMarketOrderVolume;       // smallest market order
    int    MaxLimitOrderVolume;        // largest limit order
    int    MinLimitOrderVolume;        // smallest limit order
    int    ContractMultiplier;         // contract multiplier (1 when the gateway gives none)
    double PriceTick;                  // smallest price step
    char   CreateDate[9];              // left empty by the library
    char   OpenDate[9];                // first trading date
    char   ExpireDate[9];              // expiry date
    char   DeliveryStartDate[9];       // first delivery date
    char   DeliveryEndDate[9];         // last delivery date
    char   LifePhase;                  // always '1'
    int    TradingAllowed;             // always 1
    char   PositionType;               // always '2'
    char   PositionDateKind;           // always '1'
    double LongMarginRatio;            // left zero by the library
    double ShortMarginRatio;           // left zero by the library
    char   LargerSideMargin;           // larger-side margin code
    char   UnderlyingInstrumentID[81]; // underlying instrument code
    double StrikePrice;                // strike price (options)
    char   OptionType;                 // option type: '1' call, '2' put
    double UnderlyingMultiple;         // multiple of the underlying
    char   ReservedChar1;              // left zero by the library
};

/* A market data snapshot with five price levels, passed to
 * OnRspQryDepthMarketData. */
struct CQarelFtdcDepthMarketDataField
{
    char   TradingDay[9];            // trading day
    char   InstrumentID[81];         // instrument code
    char   ExchangeID[9];            // exchange of the instrument
    char   ExchangeInstrumentID[31]; // the exchange's own instrument code
    double LastPrice;                // last price
    double PrevSettlementPrice;      // previous settlement price
    double PrevClosePrice;           // previous close
    double PrevOpenInterest;         // previous open interest
    double OpenPrice;                // opening price
    double HighestPrice;             // highest price
    double LowestPrice;              // lowest price
    int    Volume;                   // volume traded
    double Turnover;                 // turnover
    double OpenInterest;             // open interest
    double ClosePrice;               // close
    double SettlementPrice;          // settlement price; the largest finite double when there is none
    double UpperLimitPrice;          // upper price limit
    double LowerLimitPrice;          // lower price limit
    double PrevDelta;                // previous delta
    double CurrentDelta;             // current delta
    char   UpdateTime[9];            // time of the snapshot
    int    UpdateMilliseconds;       // milliseconds of the snapshot time
    double BidPrice1;                // bid price, level 1
    int    BidVolume1;               // bid volume, level 1
    double AskPrice1;                // ask price, level 1
    int    AskVolume1;               // ask volume, level 1
    double BidPrice2;                // bid price, level 2
    int    BidVolume2;               // bid volume, level 2
    double AskPrice2;                // ask price, level 2
    int    AskVolume2;               // ask volume, level 2
    double BidPrice3;                // bid price, level 3
    int    BidVolume3;               // bid volume, level 3
    double AskPrice3;                // ask price, level 3
    int    AskVolume3;               // ask volume, level 3
    double BidPrice4;                // bid price, level 4
    int    BidVolume4;               // bid volume, level 4
    double AskPrice4;                // ask price, level 4
    int    AskVolume4;               // ask volume, level 4
    double BidPrice5;                // bid price, level 5
    int    BidVolume5;               // bid volume, level 5
    double AskPrice5;                // ask price, level 5
    int    AskVolume5;               // ask volume, level 5
    double AveragePrice;             // average price
    char   ReservedText1[16];        // left empty by the library
};

/* A change of an instrument's trading status, pushed to
 * OnRtnInstrumentStatus. */
struct CQarelFtdcInstrumentStatusField
{
    char ExchangeID[9];            // exchange code
    char ExchangeInstrumentID[31]; // left empty by the library
    char SettlementGroupID[9];     // settlement group
    char InstrumentID[81];         // instrument the status applies to
    char InstrumentStatus;         // trading status, '0' to '6', from the exchange's own status code
    int  TradingSegmentNo;         // number of the trading segment
    char EntryTime[9];             // time the status began
    char EntryReason;              // always '1'
};

/* Warehouse receipts set against positions, passed to OnRspQryEWarrantOffset. */
struct CQarelFtdcEWarrantOffsetField
{
    char TradingDay[9];    // trading day
    char BrokerID[11];     // broker code of the login
    char InvestorID[13];   // investor (customer) number
    char ExchangeID[9];    // exchange code
    char InstrumentID[81]; // instrument code
    char Direction;        // buy/sell: '0' buy, '1' sell
    char HedgeFlag;        // '1' speculation, '2' arbitrage, '3' hedge
    int  Volume;           // volume offset
};

} // namespace OrvantisAPI

#endif // OVTRADEAPI_OV_FIELDS_POSITION_H
