#include "ticker/quote_text.h"

#include <cstdio>

#include "formula/public.h"
#include "marketdata/contracts.h"
#include "marketdata/quote_record.h"

std::string Str_FormatDecimals(int decimals, double value) {
  if (decimals < 0 || decimals > 7) decimals = 1;
  char text[512];
  std::snprintf(text, sizeof text, "%0.*f", decimals, value);
  return text;
}

std::string Quote_FormatLastPrice(const std::string& code, const QuoteRecord& quote) {
  InstrumentDetailInfo info;  // a fresh record each call: nothing of another contract stays in it
  CFuturesInstrumentInfo::GetCodeInfo(code, info);
  return Str_FormatDecimals(info.nReserveNum, quote.close);
}
