// Records of the CTP-shaped market-data interface (md_api.h): our own
// layouts, texts in GBK in fixed-width fields, as in trader_fields.h.
#pragma once

#include "ctpapi/trader_fields.h"

typedef char TThostFtdcExchangeInstIDType[81];
typedef double TThostFtdcLargeVolumeType;

// One contract of a subscription answer.
struct CThostFtdcSpecificInstrumentField {
  TThostFtdcInstrumentIDType InstrumentID;
};

// The depth record of one contract, as the front pushes it. A price the front
// does not know is a NaN; the largest double marks "no price yet" (CTP's way).
struct CThostFtdcDepthMarketDataField {
  TThostFtdcDateType TradingDay;
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcExchangeIDType ExchangeID;
  TThostFtdcExchangeInstIDType ExchangeInstID;
  TThostFtdcPriceType LastPrice;
  TThostFtdcPriceType PreSettlementPrice;
  TThostFtdcPriceType PreClosePrice;
  TThostFtdcLargeVolumeType PreOpenInterest;
  TThostFtdcPriceType OpenPrice;
  TThostFtdcPriceType HighestPrice;
  TThostFtdcPriceType LowestPrice;
  TThostFtdcVolumeType Volume;
  TThostFtdcMoneyType Turnover;
  TThostFtdcLargeVolumeType OpenInterest;
  TThostFtdcPriceType ClosePrice;
  TThostFtdcPriceType SettlementPrice;
  TThostFtdcPriceType UpperLimitPrice;
  TThostFtdcPriceType LowerLimitPrice;
  TThostFtdcRatioType PreDelta;
  TThostFtdcRatioType CurrDelta;
  TThostFtdcTimeType UpdateTime;  // "HH:MM:SS"
  int UpdateMillisec;
  TThostFtdcPriceType BidPrice1;
  TThostFtdcVolumeType BidVolume1;
  TThostFtdcPriceType AskPrice1;
  TThostFtdcVolumeType AskVolume1;
  TThostFtdcPriceType BidPrice2;
  TThostFtdcVolumeType BidVolume2;
  TThostFtdcPriceType AskPrice2;
  TThostFtdcVolumeType AskVolume2;
  TThostFtdcPriceType BidPrice3;
  TThostFtdcVolumeType BidVolume3;
  TThostFtdcPriceType AskPrice3;
  TThostFtdcVolumeType AskVolume3;
  TThostFtdcPriceType BidPrice4;
  TThostFtdcVolumeType BidVolume4;
  TThostFtdcPriceType AskPrice4;
  TThostFtdcVolumeType AskVolume4;
  TThostFtdcPriceType BidPrice5;
  TThostFtdcVolumeType BidVolume5;
  TThostFtdcPriceType AskPrice5;
  TThostFtdcVolumeType AskVolume5;
  TThostFtdcPriceType AveragePrice;
  TThostFtdcDateType ActionDay;
};

// A request for quote (not sent by our fronts).
struct CThostFtdcForQuoteRspField {
  TThostFtdcDateType TradingDay;
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcExchangeIDType ExchangeID;
};
